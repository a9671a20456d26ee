// The target plug of a modulation wire: its source selection, the cable drags, its menus, its
// messages, the path and the drawing of its wire (the boss's parts are in KT_View_WireBoss.cpp).

#include "KT_Editor/Control/Companions/KT_ControlGesture.h"
#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Controls/Panes/KT_View_Wire.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_TextUtil.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Files/KT_SerializableDictionary.h"
#include "KT_View/KT_CustomMenus.h"
#include "KT_View/KT_VectorMath.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "ObjectLibrary/KT_PreferencesDescriptors.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr KT_SlotName kWireInColourSlots[] = { "Ring", "Inner", "Outer", "Wire" };
constexpr KT_SlotName kWireGraphicSlots[] = { "WirePlug" };
constexpr int32_t kWireSelectorTypes[] = { kPortDiscrete, kPortReference };
constexpr int32_t kWireTextTypes[] = { kPortComplex };
constexpr KT_PortDefinition kWireInPorts[] = {
    { 0, "Wire Param", 2, kWireSelectorTypes },
    { 1, "WireSeqText", 1, kWireTextTypes },
    { 2, "WireColourText", 1, kWireTextTypes },
};

constexpr const char* kWireSection = "Wire In";
constexpr const char* kWeightKey = "WireWeight";
constexpr const char* kTransparencyKey = "WireTransparency";
constexpr int32_t kWirePrefScope = 1;
constexpr int32_t kWirePrefKind = 1;
/** Options of a preference compared at most. */
constexpr int32_t kMaxPrefOptions = 10;
/** The modifier bits of a press: shift, context click. */
constexpr uint32_t kShiftFlag = 1;
constexpr uint32_t kContextFlag = 2;
/** A wire passing this close to a plug's end is raised above it. */
constexpr float kRaiseDistance = 20.f;
/** Room of the last-swapped list. */
constexpr int32_t kSwappedRoom = 127;

int32_t wireCommand(int32_t number, int32_t kind)
{
    return KT_MenuCommand::pack(kind, number);
}

/** The live plugs of the process (UI thread): who may point at whom. */
std::vector<KT_View_WireIn*>& liveTargets()
{
    static std::vector<KT_View_WireIn*> list;
    return list;
}

int64_t steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

KT_View_WireIn::Clock gClock = nullptr;

/** floor(x + 0.5) held to the int range (not a number: 0). */
int32_t roundToInt(float x)
{
    const double r = std::floor(double(x) + 0.5);
    if (!(r > double(INT_MIN)))
        return r == r ? INT_MIN : 0;
    return r < double(INT_MAX) ? int32_t(r) : INT_MAX;
}

/** The index of the first of at most ten options equal to `text`, or -1. */
int32_t optionIndex(const char* const* options, int32_t count, const char* text)
{
    if (text == nullptr)
        return -1;
    for (int32_t i = 0; i < count && i < kMaxPrefOptions; ++i)
        if (std::strcmp(options[i], text) == 0)
            return i;
    return -1;
}

/** Shortest distance from `p` to the segments 1 .. count - 2 of a path (its first and last
 *  segments do not count). */
float distanceToInnerSegments(const KT_Point& p, const KT_Point* points, int32_t count)
{
    float best = 1.0e30f;
    for (int32_t i = 1; i + 2 < count; ++i) {
        const KT_Point& a = points[i];
        const KT_Point& b = points[i + 1];
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float length = dx * dx + dy * dy;
        float t = length > 0.f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.f;
        t = std::clamp(t, 0.f, 1.f);
        const float ex = a.x + t * dx - p.x;
        const float ey = a.y + t * dy - p.y;
        best = std::min(best, std::sqrt(ex * ex + ey * ey));
    }
    return best;
}

} // namespace

// ---- shared state -------------------------------------------------------------------------------

int32_t KT_View_WireIn::sWireWeight = kWireSlim;
int32_t KT_View_WireIn::sWireTransparency = kWireSeeThru;
int32_t KT_View_WireIn::sNextWireColour = 0;
bool KT_View_WireIn::sDragging = false;
bool KT_View_WireIn::sDragFromUnconnected = false;
bool KT_View_WireIn::sDragCloning = false;
KT_View_WireIn* KT_View_WireIn::sLastMenuPlug = nullptr;
KT_WireShading KT_View_WireIn::sShading {};
int32_t KT_View_WireIn::sWriteDepth = 0;

void KT_View_WireIn::setWireWeight(int32_t weight)
{
    if (weight >= 0 && weight < kNumWireWeights)
        sWireWeight = weight;
}

void KT_View_WireIn::setWireTransparency(int32_t transparency)
{
    if (transparency >= 0 && transparency < kNumWireTransparencies)
        sWireTransparency = transparency;
}

KT_WireLook KT_View_WireIn::currentLook()
{
    KT_WireLook look;
    look.weight = sWireWeight;
    look.transparency = sWireTransparency;
    look.shading = sShading;
    return look;
}

void KT_View_WireIn::setClock(Clock clock)
{
    gClock = clock;
}

int64_t KT_View_WireIn::now()
{
    return gClock != nullptr ? gClock() : steadyMicros();
}

int32_t KT_View_WireIn::getPreferenceDescriptors(const PreferenceDescriptor** out, int32_t room)
{
    const PreferenceDescriptor* records[2] = {
        KT_findPreferenceDescriptor(kWireSection, kWeightKey),
        KT_findPreferenceDescriptor(kWireSection, kTransparencyKey),
    };
    int32_t count = 0;
    for (const PreferenceDescriptor* record : records)
        if (record != nullptr && out != nullptr && count < room)
            out[count++] = record;
    return count;
}

void KT_View_WireIn::onPreferenceChanged(const char* key, const char* value)
{
    readPreferences();
    refreshCache();
    invalidatePath();
}

void KT_View_WireIn::readPreferences()
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    const PreferenceDescriptor* records[2] {};
    getPreferenceDescriptors(records, 2);
    const std::string weight = viewMan->getStringPreference(
        kWireSection, kWeightKey, kWirePrefScope, kWireWeightNames[kWireSlim], kWirePrefKind);
    const std::string transparency = viewMan->getStringPreference(kWireSection, kTransparencyKey,
        kWirePrefScope, kWireTransparencyNames[kWireSeeThru], kWirePrefKind);
    if (records[0] != nullptr)
        viewMan->setPreferenceGUIInfo(kWireSection, kWeightKey, kWirePrefScope, records[0]);
    if (records[1] != nullptr)
        viewMan->setPreferenceGUIInfo(kWireSection, kTransparencyKey, kWirePrefScope, records[1]);
    // A text that names no option leaves the setting as it is.
    const int32_t w = optionIndex(kWireWeightNames, kNumWireWeights, weight.c_str());
    if (w >= 0)
        sWireWeight = w;
    const int32_t t
        = optionIndex(kWireTransparencyNames, kNumWireTransparencies, transparency.c_str());
    if (t >= 0)
        sWireTransparency = t;
}

// ---- type record and making ---------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_WireIn, "Wire In", 24.f, 24.f, 23, false, "WireIn", true)

KT_View_WireIn::KT_View_WireIn(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 3, kWireInPorts, 0, nullptr, 4, kWireInColourSlots, 1, kWireGraphicSlots, false);
    KT_adoptControlType(*this);
    mColourIndex = 0;
    liveTargets().push_back(this);
}

KT_View_WireIn::~KT_View_WireIn()
{
    std::vector<KT_View_WireIn*>& live = liveTargets();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    for (KT_View_WireIn* other : live)
        other->forget(this);
    if (sLastMenuPlug == this)
        sLastMenuPlug = nullptr;
    // No job may paint into this slot once it is gone; the worker stops (the next request starts
    // a new one).
    KT_WireCache::dropJobsOf(&mSlot);
    KT_WireCache::stopWorker();
    if (mViewMan != nullptr)
        mViewMan->unregisterPriorityControl(this);
}

void KT_View_WireIn::forget(const KT_View_WireIn* gone)
{
    if (mChainedTo == gone)
        mChainedTo = nullptr;
    if (mBoss == gone)
        mBoss = nullptr;
    for (KT_WirePlugEntry& entry : mPlugTable)
        if (entry.plug == gone)
            entry = KT_WirePlugEntry {};
}

void KT_View_WireIn::forgetSource(const KT_View_WireOut* gone)
{
    if (mSource != gone)
        return;
    mSource = nullptr;
    mChainedTo = nullptr;
    mPathCount = 0;
    // The value still names the source: it may come back (another skin, a later plug).
    mWaitingForSource = mValue != 0;
    if (mViewMan != nullptr)
        mViewMan->unregisterPriorityControl(this);
}

void KT_View_WireIn::forgetSourceEverywhere(const KT_View_WireOut* gone)
{
    for (KT_View_WireIn* target : liveTargets())
        target->forgetSource(gone);
}

void KT_View_WireIn::sourceMoved(const KT_View_WireOut* source)
{
    for (KT_View_WireIn* target : liveTargets()) {
        if (target->mSource != source || source == nullptr)
            continue;
        target->invalidatePath();
        target->updatePath(true);
        target->invalidatePath();
        target->refreshCache();
    }
}

void KT_View_WireIn::forEachRegistered(const std::function<void(KT_View_WireIn&)>& fn) const
{
    // A copy: what a plug does may change the table (a plug deleted meanwhile is cleared).
    const std::vector<KT_WirePlugEntry> table = mPlugTable;
    for (const KT_WirePlugEntry& entry : table) {
        if (entry.plug == nullptr)
            continue;
        const auto& live = liveTargets();
        if (std::find(live.begin(), live.end(), entry.plug) == live.end())
            continue;
        fn(*entry.plug);
    }
}

// ---- value and ports ----------------------------------------------------------------------------

const char* KT_View_WireIn::valueTextOf(int32_t value) const
{
    const int64_t position = int64_t(value) - int64_t(mMinValue);
    if (position < 0 || position >= int64_t(mValueTexts.size()))
        return nullptr;
    return mValueTexts[size_t(position)].data();
}

KT_View_WireOut* KT_View_WireIn::findSourceFor(int32_t value) const
{
    const char* text = valueTextOf(value);
    KT_ViewMan* viewMan = editorViewMan();
    if (text == nullptr || viewMan == nullptr || viewMan->getRootControl() == nullptr)
        return nullptr;
    char name[40];
    KT_STD::sprintv(name, "Wire@%s", text);
    return dynamic_cast<KT_View_WireOut*>(findControlByName(viewMan->getRootControl(), name));
}

bool KT_View_WireIn::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    const KT_PortDefinition* definition = getPortDefinition(index);
    if (record != nullptr && definition != nullptr && !definition->acceptsType(record->type))
        return KT_ViewControl::connectParameterPort(index, record);
    if (index == kSelectorPort && record != nullptr) {
        mValueTexts.clear();
        mModulationMenu = nullptr;
        if ((record->type & 0xFF) == KT_PARAM_DISCRETE) {
            mMinValue = roundToInt(record->minValue);
            mMaxValue = roundToInt(record->maxValue);
            mDefaultValue = roundToInt(record->defaultValue);
            if ((record->flags & KT_PF_ModSource) != 0 && record->maxValue > 10.f) {
                KT_ViewMan* viewMan = editorViewMan();
                mModulationMenu = KT_CustomMenus::findMenu("ModulationMenu",
                    viewMan != nullptr ? viewMan->getPluginInfo().productName : "");
            }
        } else {
            mMinValue = -1;
            mMaxValue = roundToInt(record->maxValue);
            mDefaultValue = -1;
        }
        KT_View_Interface* vi = viewInterface();
        const int64_t count = int64_t(mMaxValue) - int64_t(mMinValue) + 1;
        if (vi != nullptr && (record->type & 0xFF) == KT_PARAM_DISCRETE) {
            if (count > 0 && count <= kMaxValueTexts) {
                mValueTexts.resize(size_t(count));
                for (int64_t i = 0; i < count; ++i) {
                    const float v = float(int64_t(mMinValue) + i);
                    ValueText& text = mValueTexts[size_t(i)];
                    text.fill('\0');
                    vi->getParameterText(record->ParamID, &v, text.data(), text.size());
                    text.back() = '\0';
                }
            } else {
                KT_STD::debugPrint("%s: %d values get no value texts", getName(), int(count));
            }
        }
    } else if (index == kSequencePort && record != nullptr) {
        const float size = std::clamp(record->maxValue, 0.f, float(kMaxTextBuffer));
        mSequenceText.assign(size_t(std::isfinite(size) ? size : 0.f), '\0');
        enableTimer(true);
    } else if (index == kColourPort && record != nullptr) {
        KT_STD::debugPrint("wireColourMap initialized");
        mColourMap = std::make_unique<KT_SerializableDictionary>(kColourMapEntries);
        const float size = std::clamp(record->maxValue, 0.f, float(kMaxTextBuffer));
        mColourText.assign(size_t(std::isfinite(size) ? size : 0.f), '\0');
    }
    return KT_ViewControl::connectParameterPort(index, record);
}

void KT_View_WireIn::setParameterValue(int32_t portNumber, const void* value)
{
    KT_ViewControl::setParameterValue(portNumber, value);
    if (value == nullptr)
        return;
    if (portNumber == kSequencePort) {
        setSequenceTextFrom(value);
        return;
    }
    if (portNumber == kColourPort) {
        setColourTextFrom(value);
        return;
    }
    if (portNumber != kSelectorPort)
        return;
    const KT_ParameterPort* port = getPort(kSelectorPort);
    if (port != nullptr && port->isBound() && KT_isComplexType(port->parameterType()))
        return;
    const int32_t previous = mValue;
    mValue = roundToInt(*static_cast<const float*>(value));
    mWaitingForSource = false;
    // A cable that now comes from another source takes that source's colour, unless the boss's
    // colour map keeps one for this plug (a drag sets the colour it shows right after this).
    if (mValue != previous && mValue != 0
        && !(mColourMap != nullptr && mColourMap->hasKey(mPlugName))
        && !(mBoss != nullptr && mBoss->mColourMap != nullptr
            && mBoss->mColourMap->hasKey(mPlugName)))
        mColourIndex = colourOfValue(mValue);
    if (!mValueTexts.empty()) {
        mSource = findSourceFor(mValue);
        if (mSource == nullptr && mValue != 0)
            mWaitingForSource = true;
    } else {
        mSource = nullptr;
    }
    // A chain holds only between plugs of the same source.
    if (mChainedTo != nullptr && (mChainedTo->mValue != mValue || mChainedTo == this))
        mChainedTo = nullptr;
    invalidatePath();
    refreshCache();
    updatePath(true);
    KT_ViewMan* viewMan = editorViewMan();
    if (mValue != 0 && mSource != nullptr) {
        setWireColour(mColourIndex);
        if (viewMan != nullptr)
            viewMan->registerPriorityControl(this, true, 0);
        if (mChainedTo == nullptr)
            mSource->setWireColour(mColourIndex);
    } else {
        if (viewMan != nullptr)
            viewMan->unregisterPriorityControl(this);
        mChainedTo = nullptr;
    }
    invalidatePath();
}

void KT_View_WireIn::pushSelectorUndo()
{
    // A press of this plug already recorded its ports.
    if (isGestureActive())
        return;
    KT_ViewMan* viewMan = editorViewMan();
    KT_View_Interface* vi = viewInterface();
    const ParameterInfo* record = getParamInfo(kSelectorPort);
    if (viewMan == nullptr || vi == nullptr || record == nullptr)
        return;
    viewMan->addUndoObject(
        std::make_unique<KT_ViewControl_ParameterUndo>("Change Parameter", vi, record, this));
}

void KT_View_WireIn::changeSelector(int32_t value)
{
    const float v = float(value);
    if (!isPortBound(kSelectorPort)) {
        setParameterValue(kSelectorPort, &v);
        return;
    }
    // The same source again tells the host nothing new.
    if (value == mValue)
        return;
    // A cable dropped here ends another plug's gesture, and a menu choice has none: the host
    // sees the change framed, so that it records automation.
    const bool ownGesture = !isGestureActive();
    if (ownGesture)
        KT_ControlGesture(*this).setEditStates(true);
    changeParameterValue(kSelectorPort, &v);
    if (ownGesture)
        KT_ControlGesture(*this).setEditStates(false);
}

void KT_View_WireIn::disconnect()
{
    if (mValue != 0) {
        pushSelectorUndo();
        changeSelector(0);
    }
    setProperty("WireColor", 0, nullptr);
}

void KT_View_WireIn::setProperty(const char* name, int32_t id, const char* value)
{
    if (name != nullptr && std::strcmp(name, "WireUp!") == 0) {
        // Only "Wire@<value text>" names a source; anything else matches nothing.
        if (value != nullptr && std::strncmp(value, "Wire@", 5) == 0) {
            const char* text = value + 5;
            for (size_t i = 0; i < mValueTexts.size(); ++i) {
                if (std::strcmp(mValueTexts[i].data(), text) != 0)
                    continue;
                const auto value = int32_t(int64_t(mMinValue) + int64_t(i));
                if (value != mValue) {
                    pushSelectorUndo();
                    changeSelector(value);
                }
                break;
            }
        }
        if (mBoss != nullptr)
            mBoss->writeWireSequence(this);
        return;
    }
    if (name != nullptr && std::strcmp(name, "WireColor") == 0) {
        if (value == nullptr || value[0] == '\0') {
            if (mBoss != nullptr)
                mBoss->notifyBossAboutWireColourRemoval(this);
            else
                KT_STD::debugPrint("ALERT! %s inValue is NULL for %s", name, getName());
            return;
        }
        char* end = nullptr;
        const long read = std::strtol(value, &end, 10);
        if (end == value)
            return;
        mColourIndex = int32_t(std::clamp(read, long(INT_MIN), long(INT_MAX)));
        setWireColour(mColourIndex);
        refreshCache();
        invalidatePath();
        if (mBoss == nullptr)
            searchBoss();
        else if (mSequenced)
            mBoss->setColourMapEntry(this);
        return;
    }
    KT_ViewControl::setProperty(name, id, value);
}

int32_t KT_View_WireIn::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t n = KT_ViewControl::getPropertyDescriptors(array);
    if (array == nullptr)
        return n;
    array[n++] = KT_PropertyDescriptor::makeFloat(
        "AmbientLightOffset", &sShading.ambientLightOffset, 0.f, 1.f, 0.05f, 0.01f);
    array[n++] = KT_PropertyDescriptor::makeFloat(
        "Roundness", &sShading.roundness, 0.f, 1.f, 0.35f, 0.01f);
    array[n++] = KT_PropertyDescriptor::makeFloat(
        "LightNShadow", &sShading.lightNShadow, 0.f, 1.f, 0.35f, 0.01f);
    array[n++] = KT_PropertyDescriptor::makeFloat(
        "HighLight", &sShading.highLight, 0.f, 1.f, 0.18f, 0.01f);
    return n;
}

// ---- colours ------------------------------------------------------------------------------------

void KT_View_WireIn::setWireColour(int32_t colourIndex)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    const int32_t slot = ((colourIndex % kNumWireColours) + kNumWireColours) % kNumWireColours;
    char name[16];
    KT_STD::sprintv(name, "WireC%d", slot + 1);
    if (KT_NamedColour* colour = viewMan->findColour(name))
        setColour(colour, kWire);
}

int32_t KT_View_WireIn::sourceColour(const char* sourceName)
{
    if (sourceName == nullptr)
        return 0;
    if (std::strncmp(sourceName, "Wire@", 5) == 0)
        sourceName += 5;
    // FNV-1a: a fixed function of the name, so that it never depends on what was opened before.
    uint32_t hash = 2166136261u;
    for (const char* c = sourceName; *c != '\0'; ++c)
        hash = (hash ^ uint32_t(static_cast<unsigned char>(*c))) * 16777619u;
    return int32_t(hash % uint32_t(kNumWireColours));
}

int32_t KT_View_WireIn::colourOfValue(int32_t value) const
{
    return sourceColour(valueTextOf(value));
}

void KT_View_WireIn::nextWireColour()
{
    ++sNextWireColour;
    mColourIndex = sNextWireColour % kNumWireColours;
    // The boss keeps the colour its map holds until its first resequence.
    if (mBoss == this && !mSequenced && mColourMap != nullptr && mColourMap->hasKey(mPlugName)) {
        const std::string entry = mColourMap->get(mPlugName);
        mColourIndex = std::atoi(entry.c_str());
    }
    if (mSource != nullptr) {
        mSource->setWireColour(mColourIndex);
        char text[16];
        KT_STD::sprintv(text, "%d", mColourIndex);
        setProperty("WireColor", 0, text);
    } else {
        setWireColour(mColourIndex);
    }
}

// ---- path and cache -----------------------------------------------------------------------------

KT_Point KT_View_WireIn::centreOf(const KT_ViewControl& control)
{
    const KT_Rect& r = control.getBounds();
    return { r.x + r.w * 0.5f, r.y + r.h * 0.5f };
}

bool KT_View_WireIn::chainReaches(const KT_View_WireIn* start, const KT_View_WireIn* target)
{
    const size_t limit = liveTargets().size() + 1;
    size_t steps = 0;
    for (const KT_View_WireIn* p = start; p != nullptr && steps <= limit;
         p = p->mChainedTo, ++steps)
        if (p == target)
            return true;
    // A longer walk than there are plugs is a loop.
    return steps > limit;
}

void KT_View_WireIn::updatePath(bool recompute)
{
    const bool dragged = mMouseIsDown && !sDragCloning;
    if (dragged || mSource == nullptr) {
        if (!dragged) {
            mPathCount = 0;
            return;
        }
        invalidatePath();
        mPathCount = KT_WirePaint::computeWirePath(mDragStart, mDragEnd, mPath.data());
        invalidatePath();
        return;
    }
    if (!recompute)
        return;
    const KT_ViewControl& from = mChainedTo != nullptr ? static_cast<KT_ViewControl&>(*mChainedTo)
                                                       : static_cast<KT_ViewControl&>(*mSource);
    mPathCount = KT_WirePaint::computeWirePath(centreOf(from), centreOf(*this), mPath.data());
}

void KT_View_WireIn::invalidatePath()
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    if (mPathCount < 2) {
        const KT_Rect area = getEffectBounds();
        viewMan->invalidateRect(&area);
        return;
    }
    // Bands along the cable, not its bounding box: a long diagonal cable would dirty (and redraw)
    // a large part of the editor. The margin is the effect bounds' own.
    KT_Rect bands[KT_WirePaint::kMaxPathBands];
    const int32_t n = KT_WirePaint::getPathBands(
        mPath.data(), mPathCount, KT_WirePaint::kPathMargin, bands, KT_WirePaint::kMaxPathBands);
    for (int32_t i = 0; i < n; ++i)
        viewMan->invalidateRect(&bands[i]);
}

void KT_View_WireIn::redrawSelf()
{
    if (isInEditMode() || mPathCount < 2) {
        KT_ViewControl::redrawSelf();
        return;
    }
    if (!isVisible(false) || mViewMan == nullptr)
        return;
    // The plug's face and its cable's bands (the effect bounds hold the cable's whole box).
    mViewMan->invalidateRect(&mBounds);
    invalidatePath();
}

void KT_View_WireIn::getPath(const KT_Point** points, int32_t* count) const
{
    if (points != nullptr)
        *points = mPath.data();
    if (count != nullptr)
        *count = mPathCount;
}

KT_Rect KT_View_WireIn::getEffectBounds() const
{
    if (mPathCount <= 0)
        return mBounds;
    const KT_Rect r = KT_WirePaint::getPathBounds(mPath.data(), mPathCount);
    return { r.x - KT_WirePaint::kPathMargin, r.y - KT_WirePaint::kPathMargin,
        r.w + 2.f * KT_WirePaint::kPathMargin, r.h + 2.f * KT_WirePaint::kPathMargin };
}

void KT_View_WireIn::boundsChanged()
{
    invalidatePath();
    updatePath(true);
    invalidatePath();
    refreshCache();
    for (KT_View_WireIn* other : liveTargets()) {
        if (other != this && other->mChainedTo == this) {
            other->invalidatePath();
            other->updatePath(true);
            other->invalidatePath();
            other->refreshCache();
        }
    }
}

void KT_View_WireIn::setCacheBusy(bool busy)
{
    mSlot.setCacheBusy(busy);
}

bool KT_View_WireIn::isCacheBusy()
{
    return mSlot.isCacheBusy();
}

void KT_View_WireIn::refreshCache()
{
    if (sWireWeight == kWireNatural && mSequenced)
        requestCacheUpdate();
}

void KT_View_WireIn::requestCacheUpdate()
{
    KT_NamedColour* colour = getSlotColour(kWire);
    KT_ViewMan* viewMan = editorViewMan();
    if (colour == nullptr || mSource == nullptr || viewMan == nullptr || mPathCount < 2)
        return;
    auto job = std::make_unique<PaintWireJob>();
    job->owner = viewMan;
    job->slot = &mSlot;
    job->count = std::min(mPathCount, int32_t(KT_WirePaint::kMaxPathPoints));
    std::copy_n(mPath.begin(), job->count, job->points);
    job->colour = colour->colour();
    job->bounds = getEffectBounds();
    job->scale = viewMan->getScale();
    job->width = KT_WirePaint::widthOfWeight(sWireWeight);
    job->look = currentLook();
    mCacheShown = false;
    KT_WireCache::request(*job);
}

void KT_View_WireIn::paintShaded(KT_Context& context)
{
    KT_NamedColour* colour = getSlotColour(kWire);
    if (colour == nullptr || mPathCount < 2)
        return;
    KT_WirePaint::paintWireUsingFillPath(context, mPath.data(), mPathCount, colour->colour(), true,
        KT_WirePaint::widthOfWeight(sWireWeight), currentLook());
}

// ---- drawing ------------------------------------------------------------------------------------

void KT_View_WireIn::draw(KT_Context& context)
{
    KT_drawWirePlugFace(*this, context);
}

void KT_View_WireIn::drawAsPriority(KT_Context& context, const KT_Rect& area)
{
    drawWire(context, area);
}

namespace {

/** The context cached images are blitted through, shared by every plug (UI thread). */
std::unique_ptr<KT_AGG_Context>& blitContext()
{
    static std::unique_ptr<KT_AGG_Context> context;
    return context;
}

} // namespace

void KT_View_WireIn::drawWire(KT_Context& context, const KT_Rect& area)
{
    if (mPathCount < 2)
        return;
    int32_t a = 0;
    int32_t e = 0;
    if (!KT_WirePaint::findVisibleSegments(mPath.data(), mPathCount, area, a, e))
        return;
    KT_NamedColour* colour = getSlotColour(kWire);
    if (colour == nullptr)
        return;
    const KT_WireLook look = currentLook();
    if (mSource == nullptr) {
        // An unconnected plug shows only the cable being pulled out of it.
        if (sDragging && sDragFromUnconnected && mMouseIsDown)
            KT_WirePaint::paintWire(
                context, mPath.data(), mPathCount, colour->colour(), area, look);
        return;
    }
    if (!isVisible() || !mSource->isVisible())
        return;
    KT_ViewMan* viewMan = editorViewMan();
    if (sWireWeight == kWireNatural && mSequenced && !mMouseIsDown && viewMan != nullptr) {
        const KT_Rect bounds = getEffectBounds();
        const float scale = viewMan->getScale();
        const int width = int(std::ceil(bounds.w * scale - 1e-3f));
        const int height = int(std::ceil(bounds.h * scale - 1e-3f));
        std::unique_ptr<KT_AGG_Context>& shared = blitContext();
        if (shared != nullptr && (shared->getWidth() != width || shared->getHeight() != height))
            shared.reset();
        bool filled = false;
        bool busy = false;
        {
            boost::lock_guard<boost::mutex> guard(mSlot.mLock);
            filled = mSlot.mCachedImage.isFilled();
            busy = mSlot.mCacheBusy;
        }
        if (!filled || busy) {
            KT_WirePaint::paintWire(
                context, mPath.data(), mPathCount, colour->colour(), area, look);
            // One job at a time: a busy cache is being painted already.
            if (!busy)
                requestCacheUpdate();
            return;
        }
        if (shared == nullptr)
            shared = viewMan->createOffscreenContext(bounds);
        if (shared == nullptr) {
            KT_WirePaint::paintWire(
                context, mPath.data(), mPathCount, colour->colour(), area, look);
            return;
        }
        {
            boost::lock_guard<boost::mutex> guard(mSlot.mLock);
            shared->clear();
            mSlot.mCachedImage.draw(shared.get(), 0, 0);
        }
        const float s = context.getScale();
        shared->drawInto(&context, { bounds.x * s, bounds.y * s, bounds.w * s, bounds.h * s }, 0);
        return;
    }
    KT_WirePaint::paintWire(context, mPath.data(), mPathCount, colour->colour(), area, look);
}

// ---- priority lists -----------------------------------------------------------------------------

void KT_View_WireIn::setPriorityLists(
    KT_ViewControl** first, KT_ViewControl** second, bool keep, int32_t recheck)
{
    if (first == nullptr || second == nullptr)
        return;
    auto clearSwapped = [second]() {
        for (int32_t i = 0; i < KT_ViewMan::kPriorityCapacity; ++i)
            second[i] = nullptr;
    };
    if (!keep)
        clearSwapped();
    int32_t used = 0;
    while (used < KT_ViewMan::kPriorityCapacity && second[used] != nullptr)
        ++used;
    if (recheck != 0) {
        for (int32_t i = 0; i < used; ++i) {
            if (second[i] == this) {
                clearSwapped();
                return;
            }
        }
    }
    if (mPathCount <= 0) {
        KT_STD::debugPrint("path is NULL. can't be right");
        return;
    }
    const KT_Point ends[2] = { mPath[0], mPath[size_t(mPathCount - 1)] };
    for (int32_t i = 0; i < KT_ViewMan::kPriorityCapacity && first[i] != nullptr; ++i) {
        auto* other = dynamic_cast<KT_View_WireIn*>(first[i]);
        if (other == nullptr || other == this || other->mSource == nullptr || other->mPathCount < 3)
            continue;
        const float d
            = std::min(distanceToInnerSegments(ends[0], other->mPath.data(), other->mPathCount),
                distanceToInnerSegments(ends[1], other->mPath.data(), other->mPathCount));
        if (!(d < kRaiseDistance))
            continue;
        if (used >= kSwappedRoom) {
            KT_STD::debugPrint("last-swapped-list is full. will clear it and return");
            clearSwapped();
            return;
        }
        second[used] = other;
        KT_ViewMan* viewMan = editorViewMan();
        if (viewMan != nullptr)
            viewMan->registerPriorityControl(other, true, 1);
        return;
    }
}

// ---- input --------------------------------------------------------------------------------------

bool KT_View_WireIn::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    mMouseDownTime = now();
    const ParameterInfo* record = getParamInfo(kSelectorPort);
    if (record == nullptr || (record->type & 0xFF) != KT_PARAM_DISCRETE)
        return false;
    KT_ViewMan* viewMan = editorViewMan();
    if ((modifiers & kContextFlag) != 0) {
        if (viewMan == nullptr)
            return false;
        viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
        const int32_t checked = buildSourceMenu(0);
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        for (int32_t i = 0; i < kNumWireWeights; ++i)
            viewMan->addMenuItem(0, wireCommand(kWeightItems + i, kOptionKind), kWireWeightNames[i],
                0, kMenuCheckable | (i == sWireWeight ? uint32_t(kMenuChecked) : 0u), nullptr);
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        for (int32_t i = 0; i < kNumWireTransparencies; ++i)
            viewMan->addMenuItem(0, wireCommand(kTransparencyItems + i, kOptionKind),
                kWireTransparencyNames[i], 0,
                kMenuCheckable | (i == sWireTransparency ? uint32_t(kMenuChecked) : 0u), nullptr);
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        buildParameterMenu(0);
        viewMan->showMenu(checked);
        // Taken: the view manager would open its parameter menu for a press left alone. The
        // release finds no drag.
        return true;
    }
    sDragging = true;
    mMouseIsDown = true;
    const bool connected = mSource != nullptr;
    sDragFromUnconnected = !connected;
    sDragCloning = false;
    if (connected && (modifiers & kShiftFlag) != 0) {
        KT_STD::debugPrint("cloning Wire form source");
        sDragCloning = true;
        nextWireColour();
        return mSource->mouseDown(point, 0);
    }
    if (connected) {
        mSource->setWireColour(mColourIndex);
        mDragStart = centreOf(mChainedTo != nullptr ? static_cast<KT_ViewControl&>(*mChainedTo)
                                                    : static_cast<KT_ViewControl&>(*mSource));
        mDraggingFarEnd = true;
    } else {
        mDragStart = centreOf(*this);
        mChainedTo = nullptr;
        nextWireColour();
        if (viewMan != nullptr)
            viewMan->registerPriorityControl(this, true, 0);
    }
    mDragEnd = point;
    return true;
}

void KT_View_WireIn::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (sDragCloning) {
        if (mSource != nullptr)
            mSource->mouseDrag(point, modifiers);
        return;
    }
    if (!mMouseIsDown)
        return;
    invalidatePath();
    mDragEnd = point;
    updatePath(true);
    invalidatePath();
}

void KT_View_WireIn::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    KT_ViewMan* viewMan = editorViewMan();
    KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
    const bool cloning = sDragCloning;
    const bool fromUnconnected = sDragFromUnconnected;
    mDraggingFarEnd = false;
    const bool inside = mBounds.contains(point);
    auto endDrag = [this]() {
        mMouseIsDown = false;
        sDragging = false;
        sDragCloning = false;
        sDragFromUnconnected = false;
    };
    if (!mMouseIsDown) {
        endDrag();
        return;
    }
    if (mSource != nullptr && !fromUnconnected) {
        KT_ViewControl* under
            = root != nullptr ? root->getControlInPoint(point, false, nullptr) : nullptr;
        auto* target = dynamic_cast<KT_View_WireIn*>(under);
        bool refused = false;
        if (target != nullptr && target != this && target->mSource == mSource) {
            KT_STD::debugPrint("circular, eh?");
            refused = true;
            target = nullptr;
            under = nullptr;
        }
        if (!refused) {
            KT_View_WireOut* source = mSource;
            source->mouseUp(point, modifiers);
        }
        if (cloning) {
            endDrag();
            if (mBoss != nullptr)
                mBoss->writeWireSequence(this);
            return;
        }
        mMouseIsDown = false;
        if (inside) {
            const int64_t held = now() - mMouseDownTime;
            if (mMouseDownTime >= 0 && held >= 0 && held < kClickMicros && mSource != nullptr
                && mChainedTo == nullptr) {
                const int32_t before = mColourIndex;
                for (int32_t i = 0; i < kNumWireColours && mColourIndex == before; ++i)
                    nextWireColour();
            }
            invalidatePath();
            updatePath(true);
            invalidatePath();
        } else {
            if (target != nullptr && target != this) {
                sendMessage(0, kMsgRechain, 0, target);
                char text[16];
                KT_STD::sprintv(text, "%d", mColourIndex);
                target->setProperty("WireColor", 0, text);
            } else {
                sendMessage(0, kMsgRechain, 0, nullptr);
            }
            invalidatePath();
            mSource = nullptr;
            mChainedTo = nullptr;
            pushSelectorUndo();
            changeSelector(0);
            setProperty("WireColor", 0, nullptr);
        }
    } else if (fromUnconnected) {
        mMouseIsDown = false;
        invalidatePath();
        updatePath(true);
        KT_ViewControl* under
            = root != nullptr ? root->getControlInPoint(point, false, nullptr) : nullptr;
        char colourText[16];
        if (auto* out = dynamic_cast<KT_View_WireOut*>(under)) {
            KT_STD::sprintv(colourText, "%d", int(sourceColour(out->getName())));
            setProperty("WireUp!", 0, out->getName());
            setProperty("WireColor", 0, colourText);
        } else if (auto* other = dynamic_cast<KT_View_WireIn*>(under); other != nullptr
                   && other != this && other->mSource != nullptr && !chainReaches(other, this)) {
            mChainedTo = other;
            KT_STD::sprintv(colourText, "%d", other->mColourIndex);
            setProperty("WireUp!", 0, other->mSource->getName());
            setProperty("WireColor", 0, colourText);
        }
        if (mSource == nullptr) {
            mChainedTo = nullptr;
            if (viewMan != nullptr)
                viewMan->unregisterPriorityControl(this);
        }
        updatePath(true);
        invalidatePath();
    } else if (!inside) {
        mMouseIsDown = false;
        KT_STD::debugPrint("we dragged the cable somewhere else... disconnecting");
        invalidatePath();
        mSource = nullptr;
        pushSelectorUndo();
        changeSelector(0);
        setProperty("WireColor", 0, nullptr);
    }
    endDrag();
    if (mBoss != nullptr)
        mBoss->writeWireSequence(this);
}

void KT_View_WireIn::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    if (mSource == nullptr || getParamInfo(kSelectorPort) == nullptr)
        return;
    invalidatePath();
    if (KT_ViewMan* viewMan = editorViewMan())
        viewMan->unregisterPriorityControl(this);
    pushSelectorUndo();
    changeSelector(0);
    setProperty("WireColor", 0, nullptr);
    if (mBoss != nullptr)
        mBoss->writeWireSequence(this);
}

// ---- menus --------------------------------------------------------------------------------------

int32_t KT_View_WireIn::buildSourceMenu(int32_t menu)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return 0;
    sLastMenuPlug = this;
    int32_t checked = 0;
    auto addSource = [&](int32_t value, const char* text) {
        const bool on = value == mValue;
        const int32_t number = viewMan->addMenuItem(menu,
            wireCommand(int32_t(int64_t(value) - int64_t(mMinValue)), kSourceKind), text, 0,
            kMenuCopiedText | kMenuCheckable | (on ? uint32_t(kMenuChecked) : 0u), nullptr);
        if (on)
            checked = number;
    };
    if (mModulationMenu != nullptr) {
        for (const KT_CustomMenuEntry& entry : mModulationMenu->entries) {
            if (entry.text == "-") {
                viewMan->addMenuItem(menu, 0, "-", 0, kMenuSeparator, nullptr);
                continue;
            }
            addSource(entry.text == "default" ? mDefaultValue : entry.number, entry.text.c_str());
        }
        return checked;
    }
    if (int32_t(mValueTexts.size()) >= kMaxListedSources)
        return 0;
    for (size_t i = 0; i < mValueTexts.size(); ++i)
        addSource(int32_t(int64_t(mMinValue) + int64_t(i)), mValueTexts[i].data());
    return checked;
}

bool KT_View_WireIn::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    const int32_t kind = KT_MenuCommand(item->command).group();
    const int32_t number = KT_MenuCommand(item->command).code();
    KT_ViewMan* viewMan = editorViewMan();
    if (menuId == KT_ViewMan::kMenuOwn && kind == kOptionKind && viewMan != nullptr) {
        if (number >= kWeightItems && number < kWeightItems + kNumWireWeights) {
            sWireWeight = number - kWeightItems;
            viewMan->setPreference(kWireSection, kWeightKey, kWireWeightNames[sWireWeight],
                kWirePrefScope, kWirePrefKind, true);
        } else if (number >= kTransparencyItems
            && number < kTransparencyItems + kNumWireTransparencies) {
            sWireTransparency = number - kTransparencyItems;
            viewMan->setPreference(kWireSection, kTransparencyKey,
                kWireTransparencyNames[sWireTransparency], kWirePrefScope, kWirePrefKind, true);
            refreshCache();
        } else {
            return KT_ViewControl::performMenu(point, menuId, index, item);
        }
        sendMessage(0, kMsgLookChanged, number, nullptr);
        invalidatePath();
        return true;
    }
    if (menuId == KT_ViewMan::kMenuOwn && kind == kSourceKind) {
        const ParameterInfo* record = getParamInfo(kSelectorPort);
        if (record == nullptr)
            return false;
        int64_t value = number;
        if ((record->type & 0xFF) == KT_PARAM_DISCRETE)
            value += mMinValue;
        else if ((record->type & 0xFF) == KT_PARAM_TARGET && number == 0xFFFF)
            value = -1;
        value = std::clamp(value, int64_t(INT_MIN), int64_t(INT_MAX));
        if (int32_t(value) == mValue)
            return true;
        pushSelectorUndo();
        changeSelector(int32_t(value));
        if (mBoss != nullptr)
            mBoss->writeWireSequence(this);
        return true;
    }
    if (menuId == KT_ViewMan::kMenuEdit && kind == kOptionKind && number == 1) {
        KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
        if (mSource == nullptr || root == nullptr)
            return true;
        float dy = 0.f;
        for (const ValueText& text : mValueTexts) {
            char name[40];
            KT_STD::sprintv(name, "Wire@%s", text.data());
            if (findControlByName(root, name) != nullptr)
                continue;
            dy += mSource->getBounds().h + 4.f;
            KT_ViewControl* copy = mSource->clone(false, nullptr, 0.f, dy);
            if (copy == nullptr)
                continue;
            copy->setName(name);
            // The copy shows its source's name, in a label of its own when it has none.
            if (KT_ControlLabel(*copy).labelControl() == nullptr && copy->getTypeName() != nullptr)
                KT_ControlLabel(*copy).createLabel(copy->getTypeName()->labelCode());
            KT_ControlLabel(*copy).setLabelText(text.data());
        }
        return true;
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

bool KT_View_WireIn::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    if (mSource != nullptr)
        viewMan->addMenuItem(
            0, wireCommand(1, kOptionKind), "Create WireSource clones", 0, 0, nullptr);
    return show ? viewMan->showMenu(0) : true;
}

// ---- messages -----------------------------------------------------------------------------------

void KT_View_WireIn::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    switch (code) {
    case kMsgSkinLoaded:
        handleSkinLoaded();
        break;
    case kMsgCountWires:
        if (pointer != nullptr
            && (argument == kCountAll || (sender != nullptr && sender == mSource)))
            ++*static_cast<int32_t*>(pointer);
        break;
    case kMsgWhoIsBoss:
        if (pointer != nullptr && (isPortBound(kSequencePort) || isPortBound(kColourPort))) {
            auto** slot = static_cast<KT_View_WireIn**>(pointer);
            if (*slot != nullptr && *slot != this)
                KT_STD::debugPrint("ALERT: Multiple Wirebosses!");
            else
                *slot = this;
        }
        break;
    case kMsgRegisterPlug:
        if (auto* boss = dynamic_cast<KT_View_WireIn*>(sender); boss != nullptr && boss != this)
            registerInTable(boss, static_cast<KT_WirePlugEntry*>(pointer), argument);
        break;
    case kMsgMoveCables:
        if (sender != nullptr && sender == mSource) {
            const char* name = static_cast<const char*>(pointer);
            if (name != nullptr && name[0] != '\0') {
                setProperty("WireUp!", 0, name);
                if (mSource != nullptr && mSource != sender)
                    mSource->setWireColour(mColourIndex);
            } else {
                disconnect();
                if (mBoss != nullptr)
                    mBoss->writeWireSequence(this);
            }
        }
        break;
    case kMsgRechain:
        handleRechain(dynamic_cast<KT_View_WireIn*>(sender), static_cast<KT_View_WireIn*>(pointer));
        break;
    case kMsgLookChanged:
        readPreferences();
        refreshCache();
        invalidatePath();
        break;
    default:
        break;
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

void KT_View_WireIn::handleRechain(KT_View_WireIn* sender, KT_View_WireIn* pointed)
{
    if (sender == nullptr || sender == this)
        return;
    // The pointer is only trusted as a plug that still lives.
    const auto& live = liveTargets();
    if (pointed != nullptr && std::find(live.begin(), live.end(), pointed) == live.end())
        pointed = nullptr;
    if (mChainedTo == sender && pointed != this) {
        if (pointed != nullptr && pointed->mSource != nullptr && !chainReaches(pointed, this)) {
            KT_STD::debugPrint("from %s", sender->getName());
            KT_STD::debugPrint("to %s", pointed->getName());
            if (mValue != pointed->mValue)
                KT_STD::debugPrint("Proxy error!?! %s %d <-> %s %d", getName(), int(mValue),
                    pointed->getName(), int(pointed->mValue));
            mChainedTo = pointed;
            mSource = pointed->mSource;
            setProperty("WireUp!", 0, pointed->mSource->getName());
        } else {
            mChainedTo = nullptr;
            disconnect();
        }
        return;
    }
    if (pointed == this) {
        KT_View_WireIn* next = sender->mChainedTo;
        // A chain joins plugs of one source and never loops.
        if (next != nullptr && (next == this || chainReaches(next, this) || next->mValue != mValue))
            next = nullptr;
        if (mValue != sender->mValue)
            KT_STD::debugPrint("Proxy error? %s %d <-> %s %d", getName(), int(mValue),
                sender->getName(), int(sender->mValue));
        invalidatePath();
        mChainedTo = next;
        updatePath(true);
        invalidatePath();
    }
}
