#include "KT_Editor/Controls/Text/KT_View_InfoDisplay.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_TextUtil.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr KT_SlotName kInfoColourSlots[] = { "Background", "Border", "Text" };
constexpr KT_SlotName kInfoGraphicSlots[] = { "Background" };
constexpr int32_t kInfoIntegerTypes[] = { kPortDiscrete };
constexpr KT_PortDefinition kInfoPorts[] = {
    { 0, "integer", 1, kInfoIntegerTypes },
    { 1, "MIDILearnMode", 1, kInfoIntegerTypes },
    { 2, "MIDILearnType", 1, kInfoIntegerTypes },
    { 3, "Display PAGES", 1, kInfoIntegerTypes },
};
/** Opaque black: the text colour without a "Text" colour. */
constexpr uint32_t kInfoBlack = 0x000000FFu;
/** The watermark's share of the text colour's alpha. */
constexpr float kWatermarkAlpha = 0.1f;
/** The medium name size (of the large one) and the small one (of the font size). */
constexpr float kMediumNameScale = 2.f / 3.f;
constexpr float kSmallNameScale = 1.15f;
/** Names up to these lengths try the large and the medium size. */
constexpr size_t kLargeNameLength = 16;
constexpr size_t kMediumNameLength = 26;
/** Preset names that stand for the init state: the product's name shows instead. */
constexpr const char* kInitNames[] = { "initialize", "-- INIT --" };

struct ChannelItem {
    int32_t value;
    const char* text;
};
constexpr ChannelItem kLayoutItems[] = {
    { 0, "auto/surround" },
    { 1, "multichannel" },
    { 2, "stereo 1+2" },
    { 3, "stereo 3+4" },
    { 4, "stereo 5+6" },
    { 5, "stereo 7+8" },
    { 6, "mono" },
    { 7, "stereo-surround" },
    { 8, "mono-surround" },
};
constexpr ChannelItem kSurroundItems[] = {
    { 0, "all channels" },
    { 1, "no lfe" },
    { 2, "dry c + lfe" },
};
/** Numbers of the own group that set "ChLay" and "SurrO" (number - base). */
constexpr int32_t kChannelNumbersPerGroup = 10;

int32_t infoCommand(int32_t number, int32_t group)
{
    return KT_MenuCommand::pack(group, number);
}

uint32_t checkedFlags(bool checked)
{
    return kMenuCheckable | (checked ? uint32_t(kMenuChecked) : 0u);
}

/** The range of a discrete record as whole numbers, when it is finite and small enough to list. */
bool listableRange(const ParameterInfo& record, int32_t& minimum, int32_t& count)
{
    const double lo = double(record.minValue);
    const double hi = double(record.maxValue);
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo || std::fabs(lo) > 1.0e6
        || hi - lo >= double(KT_View_InfoDisplay::kMaxValueNames))
        return false;
    minimum = int32_t(lo);
    count = int32_t(hi - lo) + 1;
    return true;
}

class InitPluginStateAction : public View_ButtonAction {
public:
    explicit InitPluginStateAction(KT_View_InfoDisplay* display)
        : View_ButtonAction(display, "init plugin state", 0)
        , mDisplay(display)
    {
    }
    void perform() override { mDisplay->loadInitPreset(); }

private:
    KT_View_InfoDisplay* mDisplay;
};

class InitPluginStateActionWithConfirm : public View_ButtonAction {
public:
    explicit InitPluginStateActionWithConfirm(KT_View_InfoDisplay* display)
        : View_ButtonAction(display, "init plugin state confirm", 0)
        , mDisplay(display)
    {
    }
    void perform() override
    {
        KT_ViewMan* viewMan = mDisplay->getViewMan();
        if (viewMan == nullptr) {
            KT_STD::debugPrint("%s: no editor to ask in", mDisplay->getName());
            return;
        }
        viewMan->messageBoxes().showModal(
            std::make_unique<KT_View_InitPlugiStateMessageBox>(viewMan));
    }

private:
    KT_View_InfoDisplay* mDisplay;
};

} // namespace

// ---- type record and making ---------------------------------------------------------------------

// A display made for a skin takes its button actions (the preset list's clicks).
template <> struct KT_ControlMaker<KT_View_InfoDisplay> {
    static KT_View_InfoDisplay* make(KT_ViewMan* viewMan, const KT_Rect& bounds)
    {
        auto* display = new KT_View_InfoDisplay(viewMan, bounds);
        display->createButtonActions();
        return display;
    }
};

KT_DEFINE_CONTROL_TYPE(
    KT_View_InfoDisplay, "InfoDisplay", 200.f, 24.f, 0, false, "InfoDisplay", true)

KT_View_InfoDisplay::KT_View_InfoDisplay(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_FontControl(viewMan, bounds)
{
    setupSlots(
        kObjDisplay, 4, kInfoPorts, 0, nullptr, 3, kInfoColourSlots, 1, kInfoGraphicSlots, true);
    KT_adoptControlType(*this);
    updateVersionText();
}

KT_View_InfoDisplay::~KT_View_InfoDisplay()
{
    // Buttons holding the init actions let go of them while this is still their provider (the
    // base's own notice comes when the display no longer answers as one).
    if (mActionsMade)
        sendMessage(kObjControl, kMsgControlGone, 0, nullptr);
}

void KT_View_InfoDisplay::createButtonActions()
{
    if (mActionsMade)
        return;
    mActionsMade = true;
    addProvidedAction(std::make_unique<InitPluginStateAction>(this));
    addProvidedAction(std::make_unique<InitPluginStateActionWithConfirm>(this));
}

void KT_View_InfoDisplay::updateVersionText()
{
    mVersionText.fill('\0');
    KT_ViewMan* viewMan = getViewMan();
    if (viewMan == nullptr)
        return;
    const std::string& version = viewMan->getVersionText();
    const std::string line = version.empty()
        ? std::string(viewMan->getPluginInfo().productName)
        : std::string(viewMan->getPluginInfo().productName) + " " + version;
    KT_copyBounded(mVersionText.data(), mVersionText.size(), line.c_str());
}

// ---- ports --------------------------------------------------------------------------------------

void KT_View_InfoDisplay::buildValueNames(std::vector<NameText>& names, const ParameterInfo& record,
    const char* suffix, const char* lastSuffix) const
{
    names.clear();
    int32_t minimum = 0;
    int32_t count = 0;
    if (!listableRange(record, minimum, count)) {
        KT_STD::debugPrint("%s: %s has a range of %f..%f that gets no value names", getName(),
            record.shortName, double(record.minValue), double(record.maxValue));
        return;
    }
    KT_View_Interface* vi = viewInterface();
    names.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        char text[32] = {};
        const float value = float(minimum + i);
        if (vi != nullptr)
            vi->getParameterText(record.ParamID, &value, text, sizeof text);
        else
            std::snprintf(text, sizeof text, "%d", int(minimum + i));
        NameText& name = names[size_t(i)];
        name.fill('\0');
        std::snprintf(name.data(), name.size(), "%s%s", text, i + 1 == count ? lastSuffix : suffix);
    }
}

bool KT_View_InfoDisplay::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    const KT_PortDefinition* definition = getPortDefinition(index);
    if (record != nullptr && definition != nullptr && !definition->acceptsType(record->type))
        return KT_ViewControl::connectParameterPort(index, record);
    if (index == kModePort) {
        mModeNames.clear();
        mModeCount = 0;
        mModeMinimum = 0;
        if (record != nullptr) {
            buildValueNames(mModeNames, *record, " mode", " mode (native)");
            mModeCount = KT_View_Interface::wholeOf(record->maxValue);
            mModeMinimum = KT_View_Interface::wholeOf(record->minValue);
        }
    } else if (index == kMidiModePort || index == kMidiTypePort) {
        std::vector<NameText>& names = index == kMidiModePort ? mMidiModeNames : mMidiTypeNames;
        names.clear();
        if (record != nullptr)
            buildValueNames(names, *record, "", "");
    }
    return KT_ViewControl::connectParameterPort(index, record);
}

void KT_View_InfoDisplay::setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo)
{
    KT_FontControl::setLayerVisible(visible, layerMask, siblingsToo);
    if (!isVisible(false))
        return;
    KT_View_Interface* vi = viewInterface();
    if (vi == nullptr)
        return;
    if (!isPortBound(kMidiModePort)) {
        if (const ParameterInfo* mode = vi->findParameter("PCore", "MidiL"))
            connectParameterPort(kMidiModePort, mode);
        if (const ParameterInfo* type = vi->findParameter("PCore", "MidiT"))
            connectParameterPort(kMidiTypePort, type);
    }
    if (!isPortBound(kPagesPort)) {
        if (const ParameterInfo* pages = vi->findParameter("PCore", "PagesOn"))
            connectParameterPort(kPagesPort, pages);
    }
}

void KT_View_InfoDisplay::refreshMode()
{
    if (!isVisible() || !isPortBound(kModePort))
        return;
    if (const float* value = KT_PortValues(*this).getParameterValue(kModePort))
        mMode = KT_View_Interface::wholeOf(*value);
}

// ---- messages, timer ----------------------------------------------------------------------------

void KT_View_InfoDisplay::noteInfoOwner(int32_t index)
{
    KT_ViewMan* viewMan = editorViewMan();
    const KT_InfoLine* line = viewMan != nullptr ? viewMan->getInfoLine(index) : nullptr;
    mInfoOwner[index] = line != nullptr ? line->owner : nullptr;
    mInfoOwnerName[index].clear();
    if (mInfoOwner[index] == nullptr)
        return;
    if (index == 1) {
        // Edit reports name the GUI object that posts them, alive while it posts.
        const auto* object = static_cast<const KT_GuiObject*>(mInfoOwner[index]);
        mInfoOwnerName[index] = object->getName();
        return;
    }
    // Parameter reports name a module record; others post here too (the grid switch posts
    // itself), so only a record of the view interface is read as one.
    KT_View_Interface* vi = viewInterface();
    const int32_t modules = vi != nullptr ? vi->getNumModules() : 0;
    for (int32_t m = 0; m < modules; ++m) {
        const KT_ObjectInfoRow* row = vi->getModuleInfo(m);
        if (row != nullptr && static_cast<const void*>(row) == mInfoOwner[index]) {
            mInfoOwnerName[index].assign(
                row->displayName, strnlen(row->displayName, sizeof(row->displayName)));
            return;
        }
    }
}

void KT_View_InfoDisplay::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    switch (code) {
    case kMsgInfoLinePosted:
        if (argument >= 0 && argument < KT_ViewMan::kInfoLines && (mHoldOff == 0 || argument == 1)
            && (mInfoTypes & (1u << argument)) != 0) {
            mInfoLine = argument;
            mViewCountdown = kInfoTicks;
            noteInfoOwner(argument);
            redrawSelf();
        }
        return;
    case kMsgPresetName: {
        const char* text = static_cast<const char*>(pointer);
        const std::string name
            = text != nullptr ? std::string(text, strnlen(text, kMaxPresetNameBytes)) : "";
        if (name != mPresetName)
            mNameChanged = true;
        mPresetName = name;
        mViewCountdown = 0;
        redrawSelf();
        refreshMode();
        mHoldOff = kHoldOffTicks;
        return;
    }
    case kMsgModulePresetChanged:
        mHoldOff = kHoldOffTicks;
        break;
    default:
        break;
    }
    KT_FontControl::receiveMessage(sender, code, argument, pointer);
}

void KT_View_InfoDisplay::timer()
{
    if (mHoldOff > 0)
        --mHoldOff;
    if (mViewCountdown != 0) {
        mViewCountdown = std::max(mViewCountdown - 1, 0);
        if (mViewCountdown == 0)
            redrawSelf();
    }
    if (!isPortBound(kModePort)) {
        mModePoll = std::max(mModePoll - 1, -1);
        return;
    }
    if (--mModePoll < 0) {
        const int32_t before = mMode;
        refreshMode();
        if (mMode != before)
            redrawSelf();
        mModePoll = kModePollTicks;
    }
}

bool KT_View_InfoDisplay::mouseEnter(const KT_Point& point)
{
    if (mViewCountdown != 0) {
        mViewCountdown = 0;
        redrawSelf();
    }
    return false;
}

KT_ViewControl* KT_View_InfoDisplay::hitTest(
    const KT_Point& point, bool relative, KT_ViewControl* candidate)
{
    const KT_Rect& r = mBounds;
    if (!isInEditMode() && isVisible() && mChannelInfo && point.x >= r.x && point.x <= r.x + r.w
        && point.y >= r.y && point.y <= r.y + r.h + kChannelZone)
        return this;
    return KT_FontControl::hitTest(point, relative, candidate);
}

// ---- the info menu ------------------------------------------------------------------------------

int32_t KT_View_InfoDisplay::coreValue(const char* name, int32_t fallback) const
{
    KT_View_Interface* vi = viewInterface();
    const ParameterInfo* record = vi != nullptr ? vi->findParameter("PCore", name) : nullptr;
    const auto* value = record != nullptr && !KT_isComplexType(record->type)
        ? static_cast<const float*>(vi->getParameterValuePointer(record->ParamID))
        : nullptr;
    return value != nullptr ? KT_View_Interface::wholeOf(*value) : fallback;
}

void KT_View_InfoDisplay::setCoreValue(const char* name, float value)
{
    KT_View_Interface* vi = viewInterface();
    const ParameterInfo* record = vi != nullptr ? vi->findParameter("PCore", name) : nullptr;
    if (record != nullptr && !KT_isComplexType(record->type))
        vi->setParameterFromEditor(record->ParamID, &value);
}

bool KT_View_InfoDisplay::addMidiItems(KT_ViewMan& viewMan, bool context)
{
    if (viewMan.hasMidiLearnPane())
        return false;
    const ParameterInfo* mode = getParamInfo(kMidiModePort);
    const ParameterInfo* type = getParamInfo(kMidiTypePort);
    if (!context || mode == nullptr || type == nullptr) {
        KT_STD::debugPrint("( inModifiers & KT_ctrl && ports[ 1 ].ParamInfo != NULL && ports[ 2 "
                           "].ParamInfo != NULL ) false");
        return false;
    }
    const int32_t menu = viewMan.addSubMenu(0, "MIDI Controllers", 0, false);
    const auto addValues = [&](const ParameterInfo& record, const std::vector<NameText>& names) {
        int32_t minimum = 0;
        int32_t count = 0;
        if (!listableRange(record, minimum, count))
            return;
        const float* current = viewInterface() != nullptr
            ? static_cast<const float*>(viewInterface()->getParameterValuePointer(record.ParamID))
            : nullptr;
        const int32_t now = current != nullptr ? KT_View_Interface::wholeOf(*current) : minimum - 1;
        for (int32_t i = 0; i < count; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "%d", int(minimum + i));
            const char* text = size_t(i) < names.size() ? names[size_t(i)].data() : number;
            viewMan.addMenuItem(menu, infoCommand(minimum + i, kSetValueGroup), text,
                int64_t(reinterpret_cast<intptr_t>(&record)),
                checkedFlags(minimum + i == now) | kMenuCopiedText, nullptr);
        }
    };
    addValues(*mode, mMidiModeNames);
    viewMan.addMenuItem(menu, 0, "-", 0, kMenuSeparator, nullptr);
    addValues(*type, mMidiTypeNames);
    viewMan.addMenuItem(menu, 0, "-", 0, kMenuSeparator, nullptr);
    if (const ParameterInfo* pages = getParamInfo(kPagesPort)) {
        const float* value = KT_PortValues(*this).getParameterValue(kPagesPort);
        const int32_t shown = value != nullptr ? KT_View_Interface::wholeOf(*value) : 0;
        viewMan.addMenuItem(menu, infoCommand(1 - shown, kSetValueGroup), "Show Midi pages",
            int64_t(reinterpret_cast<intptr_t>(pages)), checkedFlags(shown == 1), nullptr);
    }
    viewMan.addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    return true;
}

bool KT_View_InfoDisplay::addPresetItems(KT_ViewMan& viewMan, int32_t& checked)
{
    KT_View_Interface* vi = viewInterface();
    ModulePresetList* list
        = vi != nullptr ? vi->findModulePresetList(kDefaultPresetsModuleName) : nullptr;
    if (list == nullptr || list->getPresetCount() == 0)
        return false;
    const PresetListItem* current = list->findCurrentPreset().first;
    for (size_t i = 0; i < list->getPresetCount(); ++i) {
        const PresetListItem* item = list->getPreset(i);
        if (item == nullptr)
            continue;
        // The texts are copied: the list may be refreshed while the menu is open.
        const int32_t number = viewMan.addMenuItem(0, infoCommand(kPresetNumber, kOwnGroup),
            item->getDisplayName().c_str(), int64_t(i),
            checkedFlags(item == current) | kMenuCopiedText, item);
        if (item == current)
            checked = number;
    }
    return true;
}

bool KT_View_InfoDisplay::addChannelItems(KT_ViewMan& viewMan)
{
    KT_View_Interface* vi = viewInterface();
    if (vi == nullptr || vi->findParameter("PCore", "ChLay") == nullptr)
        return false;
    viewMan.addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const int32_t layout = coreValue("ChLay", -1);
    for (const ChannelItem& item : kLayoutItems)
        viewMan.addMenuItem(0, infoCommand(kLayoutNumber + item.value, kOwnGroup), item.text, 0,
            checkedFlags(item.value == layout), nullptr);
    if (vi->findParameter("PCore", "SurrO") != nullptr) {
        const int32_t surround = coreValue("SurrO", -1);
        viewMan.addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        for (const ChannelItem& item : kSurroundItems)
            viewMan.addMenuItem(0, infoCommand(kSurroundNumber + item.value, kOwnGroup), item.text,
                0, checkedFlags(item.value == surround), nullptr);
    }
    return true;
}

int32_t KT_View_InfoDisplay::addModeItems(KT_ViewMan& viewMan, bool separatorFirst)
{
    const ParameterInfo* record = getParamInfo(kModePort);
    int32_t minimum = 0;
    int32_t count = 0;
    if (record == nullptr || !listableRange(*record, minimum, count))
        return 0;
    if (separatorFirst)
        viewMan.addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    refreshMode();
    int32_t checked = 0;
    for (int32_t i = 0; i < count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", int(minimum + i));
        const char* text = size_t(i) < mModeNames.size() ? mModeNames[size_t(i)].data() : number;
        const bool on = minimum + i == mMode;
        const int32_t item = viewMan.addMenuItem(
            0, infoCommand(i, kModeGroup), text, 0, checkedFlags(on) | kMenuCopiedText, nullptr);
        if (on)
            checked = item;
    }
    return checked;
}

bool KT_View_InfoDisplay::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (isInEditMode() || viewMan == nullptr)
        return false;
    const bool context = (modifiers & 2u) != 0;
    viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    const bool midi = addMidiItems(*viewMan, context);
    int32_t checkedPreset = 0;
    bool presets = false;
    if (!context || (!mChannelInfo && !isPortBound(kModePort)))
        presets = addPresetItems(*viewMan, checkedPreset);
    const bool separator = midi || presets;
    if (separator)
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, infoCommand(kInitNumber, kOwnGroup), "init", 0, 0, nullptr);
    bool channel = false;
    if (context && mChannelInfo)
        channel = addChannelItems(*viewMan);
    int32_t checkedMode = 0;
    if (context && isPortBound(kModePort))
        checkedMode = addModeItems(*viewMan, channel || separator);
    return viewMan->showMenu(checkedPreset != 0 ? checkedPreset : checkedMode);
}

bool KT_View_InfoDisplay::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    const int32_t group = KT_MenuCommand(item->command).group();
    const int32_t number = KT_MenuCommand(item->command).signedCode();
    if (group == kModeGroup) {
        float value = float(number);
        if (const ParameterInfo* record = getParamInfo(kModePort))
            value += float(KT_View_Interface::wholeOf(record->minValue));
        changeParameterValue(kModePort, &value);
        mModePoll = std::min(mModePoll, kModeChosenPollTicks);
        return true;
    }
    if (menuId == KT_ViewMan::kMenuOwn && group == kOwnGroup) {
        if (number == kPresetNumber) {
            KT_View_Interface* vi = viewInterface();
            ModulePresetList* list
                = vi != nullptr ? vi->findModulePresetList(kDefaultPresetsModuleName) : nullptr;
            const size_t at = size_t(item->data);
            PresetListItem* chosen
                = list != nullptr && item->data >= 0 && at < list->getPresetCount()
                ? list->getPreset(at)
                : nullptr;
            // A list refreshed while the menu was open holds other items now.
            if (chosen == nullptr || chosen != item->object) {
                KT_STD::debugPrint("%s: the chosen preset is no longer listed", getName());
                return true;
            }
            list->selectPreset(chosen);
            return true;
        }
        if (number >= kLayoutNumber && number < kLayoutNumber + kChannelNumbersPerGroup) {
            setCoreValue("ChLay", float(number - kLayoutNumber));
            return true;
        }
        if (number >= kSurroundNumber && number < kSurroundNumber + kChannelNumbersPerGroup) {
            setCoreValue("SurrO", float(number - kSurroundNumber));
            return true;
        }
        if (number == kInitNumber) {
            loadInitPreset();
            return true;
        }
    }
    if (menuId == KT_ViewMan::kMenuEdit && group == kOwnGroup) {
        if (number >= 0 && number < kChannelInfoNumber) {
            mInfoTypes ^= uint32_t(number);
            return true;
        }
        if (number == kChannelInfoNumber) {
            mChannelInfo = !mChannelInfo;
            return true;
        }
    }
    return KT_FontControl::performMenu(point, menuId, index, item);
}

bool KT_View_InfoDisplay::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_FontControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, infoCommand(1, kOwnGroup), "parameter info", 0,
        checkedFlags((mInfoTypes & kParameterInfo) != 0), nullptr);
    viewMan->addMenuItem(0, infoCommand(2, kOwnGroup), "edit info", 0,
        checkedFlags((mInfoTypes & kEditInfo) != 0), nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, infoCommand(kChannelInfoNumber, kOwnGroup), "channel info", 0,
        checkedFlags(mChannelInfo), nullptr);
    return show ? viewMan->showMenu(0) : true;
}

// ---- the init state -----------------------------------------------------------------------------

std::string KT_View_InfoDisplay::initStateText(const std::string& author)
{
    std::string text = "\n";
    if (!author.empty()) {
        // The name is a quoted meta value: escaped, it can neither end the value nor the block.
        text += "/*@meta\nAuthor:\n'";
        text += KT_PresetText::escapeMetaText(author.c_str(), author.size());
        text += "'\n*/\n";
    }
    text += "#cm=main\nCcOp=100.00\n \n";
    return text;
}

void KT_View_InfoDisplay::loadInitPreset(KT_View_Interface& vi, const std::string& author)
{
    if (const ParameterInfo* file = vi.findParameter("PCore", "PFile")) {
        vi.setParameterFromText(file, kInitPresetFile);
        vi.presentPresetChanged();
    }
    if (const ParameterInfo* folder = vi.findParameter("PCore", "PFold"))
        vi.setParameterFromText(folder, "/");
    vi.presentPresetChanged();
    const std::string text = initStateText(author);
    // The size counts the terminator, which the string keeps after its bytes.
    vi.setStateInfo(text.c_str(), int32_t(text.size() + 1), kDefaultPresetsModuleName);
    vi.refreshAllParameters();
}

void KT_View_InfoDisplay::loadInitPreset()
{
    KT_View_Interface* vi = viewInterface();
    if (vi == nullptr) {
        KT_STD::debugPrint("%s: no instance to load the init state into", getName());
        return;
    }
    KT_ViewMan* viewMan = editorViewMan();
    loadInitPreset(*vi, viewMan != nullptr ? viewMan->getAuthor() : std::string());
}

KT_View_InitPlugiStateMessageBox::KT_View_InitPlugiStateMessageBox(KT_ViewMan* viewMan)
    : KT_View_BaseModalMessageBox(kTitle, kMessage, "OK", kModalTwoButtons, viewMan)
{
}

void KT_View_InitPlugiStateMessageBox::onConfirmButtonClicked()
{
    mClosed = true;
    KT_View_Interface* vi = mViewMan != nullptr ? mViewMan->getViewInterface() : nullptr;
    if (vi == nullptr) {
        KT_STD::debugPrint("Load Init Preset: no instance");
        return;
    }
    KT_View_InfoDisplay::loadInitPreset(*vi, mViewMan->getAuthor());
}

void KT_View_InitPlugiStateMessageBox::onAbortButtonClicked()
{
    mClosed = true;
    KT_STD::debugPrint("onAbortButtonClicked");
}

void KT_View_InitPlugiStateMessageBox::onDisagreeButtonClicked()
{
    mClosed = true;
    KT_STD::debugPrint("onDisagreeButtonClicked");
}

// ---- drawing ------------------------------------------------------------------------------------

std::string KT_View_InfoDisplay::watermarkText() const
{
    // The table runs from the parameter's minimum; its last entry, the native mode, has none.
    const int64_t at = int64_t(mMode) - int64_t(mModeMinimum);
    if (mModeCount <= mModeMinimum || mModeNames.size() < 2 || at < 0
        || at >= int64_t(mModeNames.size()) - 1)
        return {};
    std::string name(mModeNames[size_t(at)].data());
    const size_t blank = name.find(' ', 1);
    if (blank != std::string::npos && blank <= 31)
        name.resize(blank);
    return name;
}

const char* KT_View_InfoDisplay::shownPresetName() const
{
    if (mPresetName.empty())
        return nullptr;
    for (const char* init : kInitNames)
        if (mPresetName == init)
            return nullptr;
    return mPresetName.c_str();
}

void KT_View_InfoDisplay::fitNameSize(KT_Context& context, const char* name)
{
    const float scale = context.getScale() > 0.f ? context.getScale() : 1.f;
    const float room = mBounds.w;
    const size_t length = std::strlen(name);
    const auto fits = [&](float size) {
        context.setFontSize(size);
        return context.getTextWidthDevice(name) / scale < room;
    };
    const float large = mBigFontScale * mFontSize;
    // A size that does not hold the name goes on to the next, smaller step.
    if (length < kLargeNameLength && fits(large)) {
        mNameFontSize = large;
        mNameCentred = 0;
    } else if (length <= kMediumNameLength && fits(kMediumNameScale * large)) {
        mNameFontSize = kMediumNameScale * large;
        mNameCentred = 1;
    } else {
        mNameFontSize = kSmallNameScale * mFontSize;
        mNameCentred = 1;
    }
    context.setFontSize(mFontSize);
}

void KT_View_InfoDisplay::draw(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    if (!(r.w > 0.f) || !(r.h > 0.f))
        return;
    KT_ViewMan* viewMan = editorViewMan();
    const KT_InfoLine* line = viewMan != nullptr ? viewMan->getInfoLine(mInfoLine) : nullptr;
    context.pushClip();
    context.intersectClipRect(r);
    if (KT_Graphic* graphic = getSlotGraphic(kBackgroundGraphic))
        graphic->draw(&context, r, 0.f, 0.f, 1.f, nullptr, nullptr);
    if (KT_NamedColour* background = getSlotColour(kBackground)) {
        context.setColourAt(background, 0.f);
        context.fillRect(r);
    }
    context.setFont(mFont);
    context.setFontSize(mFontSize);
    if (KT_NamedColour* border = getSlotColour(kBorder)) {
        context.setColourAt(border, 0.f);
        context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
    }
    const KT_Rect textRect { r.x + 2.f, r.y + 1.f, r.w - 4.f, r.h };
    KT_NamedColour* textColour = getSlotColour(kText);
    const auto setTextColour = [&]() {
        if (textColour != nullptr)
            context.setColourAt(textColour, 0.f);
        else
            context.setColour(kInfoBlack);
    };
    setTextColour();
    const auto at = [&](float offset) { return KT_Rect { r.x, r.y + offset * r.h, r.w, r.h }; };

    if (mViewCountdown >= 1) {
        if (line != nullptr) {
            if (line->owner != nullptr && line->owner == mInfoOwner[mInfoLine]
                && !mInfoOwnerName[mInfoLine].empty())
                context.drawText(mInfoOwnerName[mInfoLine].c_str(), at(mTopOffset), 0, 0);
            char label[sizeof(line->label) + 1] = {};
            std::memcpy(label, line->label, sizeof(line->label));
            char value[sizeof(line->text) + 1] = {};
            std::memcpy(value, line->text, sizeof(line->text));
            context.drawText(label, at(mBottomOffset), 0, 0);
            if (std::strlen(value) < kBigValueLength) {
                context.setFontSize(mBigFontScale * mFontSize);
                context.drawText(value, at(mBigOffset), 2, 0);
                context.setFontSize(mFontSize);
            } else {
                context.drawText(value, at(mBottomOffset), 2, 0);
            }
        }
    } else {
        const std::string watermark = watermarkText();
        if (!watermark.empty()) {
            if (textColour != nullptr) {
                KT_Colour faint;
                faint.copyColour(*textColour);
                context.setColourRGBA(faint.getRed(), faint.getGreen(), faint.getBlue(),
                    faint.getAlpha() * kWatermarkAlpha);
            } else {
                context.setColour(kInfoBlack);
            }
            context.setFontSize(mBigFontScale * mFontSize);
            context.drawText(watermark.c_str(), textRect, 2, 0);
            context.setFontSize(mFontSize);
            setTextColour();
        }
        if (const char* name = shownPresetName()) {
            if (mNameChanged || mNameFontSize <= 0.f) {
                mNameChanged = false;
                fitNameSize(context, name);
            }
            context.setFontSize(mNameFontSize);
            context.drawText(name, at(mBigOffset), 1, mNameCentred);
            context.setFontSize(mFontSize);
        } else {
            context.drawText(mVersionText.data(), at(mTopOffset), 0, 0);
        }
    }
    context.popClip();
}

// ---- properties ---------------------------------------------------------------------------------

int32_t KT_View_InfoDisplay::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_FontControl::getPropertyDescriptors(array);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("bigFontScale", &mBigFontScale, 1.f, 5.f, 3.f, 0.1f);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("topOffset", &mTopOffset, -1.f, 1.f, 0.05f, 0.01f);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("bottomOffset", &mBottomOffset, -1.f, 1.f, 0.52f, 0.01f);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("bigOffset", &mBigOffset, -1.f, 1.f, -0.1f, 0.01f);
    return count;
}

void KT_View_InfoDisplay::setProperty(const char* name, int32_t id, const char* value)
{
    KT_FontControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "infodisplaytype") == 0) {
        errno = 0;
        char* end = nullptr;
        const unsigned long types = std::strtoul(value, &end, 16);
        if (end == value || errno != 0 || types > 0xFFFFFFFFul)
            KT_STD::debugPrint("%s: infodisplaytype '%s' is no hexadecimal word", getName(), value);
        else
            mInfoTypes = uint32_t(types);
    } else if (std::strcmp(name, "channel") == 0) {
        mChannelInfo = true;
    }
}

void KT_View_InfoDisplay::propertyApplied(const char* name)
{
    KT_FontControl::propertyApplied(name);
    struct Bounded {
        float* value;
        float fallback;
        float min;
        float max;
    };
    const Bounded sizes[] = {
        { &mBigFontScale, kBigFontScale, 1.f, 5.f },
        { &mTopOffset, kTopOffset, -1.f, 1.f },
        { &mBottomOffset, kBottomOffset, -1.f, 1.f },
        { &mBigOffset, kBigOffset, -1.f, 1.f },
    };
    for (const Bounded& b : sizes) {
        if (!std::isfinite(*b.value))
            *b.value = b.fallback;
        *b.value = std::clamp(*b.value, b.min, b.max);
    }
    mNameChanged = true;
}

void KT_View_InfoDisplay::appendPropertyLines(std::string& out)
{
    KT_FontControl::appendPropertyLines(out);
    // The base writes what differs from a new display. The large scale and the bottom offset of
    // a new display differ from their descriptors' defaults, and a skin states them as well.
    KT_PropertyDescriptor descriptors[kMaxPropertyDescriptors];
    const int32_t count = getPropertyDescriptors(descriptors);
    const struct {
        const char* name;
        float made;
    } stated[] = { { "bigFontScale", kBigFontScale }, { "bottomOffset", kBottomOffset } };
    for (const auto& s : stated)
        for (int32_t i = 0; i < count; ++i) {
            const KT_PropertyDescriptor& d = descriptors[i];
            if (std::strcmp(d.name, s.name) != 0 || d.value == nullptr)
                continue;
            const float v = *static_cast<const float*>(d.value);
            if (v != s.made || v == d.defaultValue)
                continue;
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", double(v));
            KT_appendPropertyLine(out, getName(), s.name, 0, text);
        }
    char types[16];
    std::snprintf(types, sizeof types, "%X", unsigned(mInfoTypes));
    KT_appendPropertyLine(out, getName(), "infodisplaytype", 0, types);
    if (mChannelInfo)
        KT_appendPropertyLine(out, getName(), "channel", 0, "YES");
}
