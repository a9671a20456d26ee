// The view manager's construction and lifecycle, the instance records, the set-up of the
// built-in colours, control types and formatters, the registry calls, and the letting go of
// controls that leave the tree.
// The redraw and the tick are in KT_ViewManRedraw.cpp, the pages in KT_PageBuilder.cpp, the
// live skin in KT_ViewManSkin.cpp, the skin's files that `initialize` builds the editor from are
// read by the skin loader (KT_SkinLoader.cpp), and the window's input goes to the event router
// (KT_EventRouter.cpp).

#include "KT_Editor/ViewMan/KT_ViewMan.h"

#include "KT_Editor/Control/KT_BuiltInControls.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Controls/Panes/KT_WirePaint.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ControlWalk.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_PageBuilder.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_FileObject.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "ObjectLibrary/KT_IPreferencesStorage.h"
#include "ObjectLibrary/KT_Preferences.h"
#include "ObjectLibrary/KT_PreferencesView.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

namespace {

/** Objects the view's own host takes before it grows. */
constexpr int32_t kViewHostCapacity = 10000;

// Editors are made on the host's UI thread; two constructions at once mean a host that opens
// editors from several threads, which the records below are not made for.
std::atomic<int32_t> gConstructionsRunning { 0 };
std::atomic<int32_t> gLiveViewMans { 0 };
/** One record per product, UI thread only. */
KT_ViewInstanceRecord* gInstanceRecords = nullptr;

struct ConstructionScope {
    ConstructionScope()
    {
        if (gConstructionsRunning.fetch_add(1) > 0)
            KT_STD::debugPrint("ALERT: MultiThreaded UI constrcution");
    }
    ~ConstructionScope() { gConstructionsRunning.fetch_sub(1); }
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;
};

struct BuiltInColour {
    const char* name;
    uint32_t rgba;
};

// The first twenty are the system's own (listed, immutable); the wire and controller colours
// after them may be changed by a skin.
constexpr BuiltInColour kSystemColours[] = {
    { "black", 0x000000FF },
    { "white", 0xFFFFFFFF },
    { "grey", 0x7F7F7FFF },
    { "red", 0xFF0000FF },
    { "green", 0x00FF00FF },
    { "blue", 0x0000FFFF },
    { "yellow", 0xFFFF00FF },
    { "orange", 0xFF8800FF },
    { "trans white", 0xFFFFFF80 },
    { "trans black", 0x00000080 },
    { "trans red", 0xFF000080 },
    { "trans green", 0x00FF0080 },
    { "trans blue", 0x0000FF80 },
    { "trans grey", 0x7F7F7F80 },
    { "invisible", 0x00000000 },
    { "grey20", 0x202020FF },
    { "grey40", 0x404040FF },
    { "grey60", 0x606060FF },
    { "greyA0", 0xA0A0A0FF },
    { "greyC0", 0xC0C0C0FF },
};

constexpr BuiltInColour kSkinColours[] = {
    { "WireC1", 0xFF8800FF },
    { "WireC2", 0x8080FFFF },
    { "WireC3", 0xFF0000FF },
    { "WireC4", 0xFFFF00FF },
    { "WireC5", 0x60FF60FF },
    { "WireC6", 0xAFAFAFFF },
    { "CC unset", 0x00FF003F },
    { "CC set", 0x00FF005F },
    { "CC select", 0x00FF00FF },
};

void copyName(char* target, size_t size, const char* name)
{
    std::memset(target, 0, size);
    if (name != nullptr)
        std::memcpy(target, name, strnlen(name, size - 1));
}

/** The preferences file read into the product's view preferences. */
class ViewPreferencesStorage : public KT_IPreferencesStorage {
public:
    explicit ViewPreferencesStorage(KT_PreferencesView& view)
        : mView(view)
    {
    }
    void setPreference(const char* section, const char* key, const char* value, int32_t id,
        int32_t kind, bool save) override
    {
        mView.setPreferenceValue(section, key, value, id, kind, nullptr, false, false);
    }
    const char* getPreference(const char* section, const char* key, int32_t id) override
    {
        return mView.getPreferenceValue(section, key, id);
    }
    void setAuthor(const char* text) override { KT_PreferencesView::setAuthor(text); }

private:
    KT_PreferencesView& mView;
};

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
/** Sent from the edit root once the skin is loaded: to every object with the count of earlier
 *  editor openings, then to the controls with a zero. */
constexpr int32_t kMsgViewInitialized = 67;
constexpr int32_t kMsgControlsReady = 95;

/** Pixels of a length in view units at a scale: whole pixels, rounding error aside (400 units
 *  at 1.2 are 480 pixels, not 481). */
float pixelExtent(float units, float scale)
{
    return float(std::ceil(double(units) * double(scale) - 1e-3));
}

/** Whether the plug-in information names a product (the framework's default names none). */
bool namesProduct(const KT_PluginInfo& info)
{
    return info.productName[0] != 0
        && std::strncmp(info.productName, "KT_Plugin", sizeof(info.productName)) != 0;
}

} // namespace

// ---- construction and lifecycle -----------------------------------------------------------------

KT_ViewMan::KT_ViewMan(KT_View_Interface* viewInterface)
    : mViewInterface(viewInterface)
    , mUndoHistory(std::make_unique<KT_UndoHistory>(*this))
    , mGraphicStore(std::make_unique<KT_GraphicStore>(*this))
    , mMessageBoxes(std::make_unique<KT_MessageBoxes>(*this))
    , mPageBuilder(std::make_unique<KT_PageBuilder>(*this))
    , mMenus(std::make_unique<KT_ViewMenus>(*this))
    , mSkinLoader(std::make_unique<KT_SkinLoader>(*this))
    , mEventRouter(std::make_unique<KT_EventRouter>(*this))
    , mConstructedAt(std::chrono::steady_clock::now())
{
    ConstructionScope construction;
    const int32_t live = gLiveViewMans.fetch_add(1) + 1;
    mFlags |= KT_TYPE_ViewMan;
    mObjectHost = std::make_unique<KT_ObjectHost>(kViewHostCapacity);
    mObjectHost->setName("ViewHost");
    setHost(mObjectHost.get());
    mRegistry = KT_View_ControlsRegistrar::getInstance();

    if (mViewInterface != nullptr)
        mViewInterface->initializeConnections(this);

    // The view keeps a plain audio manager of its own (no product, no timer, no thread).
    try {
        mViewAudioMan.reset(new KT_AudioMan(mObjectHost.get(), 2, 0));
        mViewAudioMan->engage();
    } catch (const std::exception& e) {
        KT_STD::debugPrint("KT_ViewMan: the view's audio manager failed: %s", e.what());
        mViewAudioMan.reset();
    } catch (const char* message) {
        KT_STD::debugPrint("KT_ViewMan: the view's audio manager failed: %s", message);
        mViewAudioMan.reset();
    }

    if (mViewInterface != nullptr) {
        // Counts how often the instance's editor was opened (saved with the patch).
        if (const ParameterInfo* uiOp = mViewInterface->findParameter("PCore", "UI_op")) {
            const void* value = mViewInterface->getParameterValuePointer(uiOp->ParamID);
            mUiOpCount = value != nullptr
                ? KT_View_Interface::wholeOf(*static_cast<const float*>(value))
                : 0;
            const float next = float(mUiOpCount + 1);
            mViewInterface->setParameterFromEditor(uiOp->ParamID, &next);
        }
        const ParameterInfo* updCplx = mViewInterface->findParameter("PCore", "updCplx");
        mUpdCplxIndex = updCplx != nullptr ? updCplx->ParamID : 0;
    }
    KT_STD::debugPrint("create viewMan %d", live);
}

KT_ViewMan::~KT_ViewMan()
{
    if (!mShutDown)
        shutdown();
}

int32_t KT_ViewMan::getInstanceCount()
{
    return gLiveViewMans.load();
}

void KT_ViewMan::setPluginInfo(const KT_PluginInfo& info)
{
    mPluginInfo = info;
    mProductName.assign(info.productName, strnlen(info.productName, sizeof(info.productName)));
}

void KT_ViewMan::setPluginInfo(const char* productName, const char* versionText)
{
    mProductName = productName != nullptr ? productName : "";
    mVersionText = versionText != nullptr ? versionText : "";
    copyName(mPluginInfo.productName, sizeof(mPluginInfo.productName), mProductName.c_str());
}

void KT_ViewMan::setFolder(FolderKind kind, const char* path)
{
    if (kind < kScripts || kind > kFonts) {
        KT_STD::debugPrint("KT_ViewMan::setFolder: unknown folder kind %d", int(kind));
        return;
    }
    mFolders[kind - kScripts] = path != nullptr ? path : "";
    if (kind == kFonts && mContext != nullptr)
        mContext->setFontFolder(mFolders[kind - kScripts].c_str());
}

void KT_ViewMan::setProductFolders(const char* product)
{
    KT_Directory folder;
    int error = 0;
    KT_DirectoryManager::getFolder(error, folder, KT_DirectoryManager::kFolderData, 2,
        KT_DirectoryManager::kMakerName, product, nullptr);
    std::string data = error == 0 ? folder.getPathRef().toUtf8() : std::string();
    if (data.empty() || data.size() > 255)
        return;
    if (data.back() != '/')
        data += '/';
    setFolder(kScripts, (data + "Scripts/").c_str());
    setFolder(kImages, (data + "Images/").c_str());
    setFolder(kFonts, (data + "Fonts/").c_str());
}

const std::string& KT_ViewMan::getFolder(FolderKind kind) const
{
    static const std::string none;
    return kind >= kScripts && kind <= kFonts ? mFolders[kind - kScripts] : none;
}

void KT_ViewMan::setEditorSize(float width, float height)
{
    if (!(width >= 1.f && height >= 1.f && width <= 16384.f && height <= 16384.f)) {
        KT_STD::debugPrint(
            "KT_ViewMan::setEditorSize: %f x %f refused", double(width), double(height));
        return;
    }
    mRootBounds = { 0.f, 0.f, width, height };
}

bool KT_ViewMan::initialize(KT_Rect& area)
{
    if (mShutDown) {
        KT_STD::debugPrint("KT_ViewMan::initialize after shutdown");
        return false;
    }
    if (!mInitialized) {
        KT_STD::debugPrint("KT_ViewMan::initialize");
        KT_ViewInstanceRecord* record = getInstanceRecord();
        if (record != nullptr) {
            ++record->useCount;
            mHoldsInstanceRecord = true;
            KT_STD::debugPrint("numInstances %d", record->useCount);
        }
        registerBuiltIns();
        if (record != nullptr && record->useCount == 1)
            loadViewPreferences();
        if (mViewInterface != nullptr)
            mViewInterface->createModulePresetList("Presets", 0);
        chooseGraphicsGamma();
        chooseGuiScale();
        mGraphicStore->loadStickerFolders(nullptr, 0);
        mSkinLoader->collectThemes();

        makeEditRoot({ 0.f, 0.f, mRootBounds.w, mRootBounds.h });
        mSkinLoader->makeScriptPaths();
        if (mPluginInfo.mSkinEditing && mEditRoot != nullptr) {
            mSkinEditingAvailable = true;
            mEditMode = true;
            // The edit tools of the script folder, when it has them.
            std::error_code error;
            const std::string setup = mSkinLoader->getEditorSetupPath();
            if (!setup.empty() && std::filesystem::is_regular_file(setup, error))
                mSkinLoader->loadScript(setup.c_str(), 0, nullptr);
            mEditRoot->setLayerVisible(true, kAllLayers, false);
            if (auto* first = dynamic_cast<KT_ViewControl*>(mEditRoot->getFirstChild()))
                first->setLayerVisible(false, kAllLayers, false);
        }
        clearControls();

        const std::string skin = mSkinLoader->getSkinPath();
        if (!mSkinEditingAvailable) {
            KT_STD::debugPrint("KT_ViewMan::initialize before loadSetup %f", secondsSinceMade());
            mSkinLoader->loadScript(skin.c_str(), 0, nullptr);
            fitToContent();
            KT_STD::debugPrint("KT_ViewMan::initialize after loadSetup %f", secondsSinceMade());
            if (mEditRoot != nullptr)
                mEditRoot->setLayerVisible(true, kAllLayers, false);
        } else {
            // The skin is being edited: it keeps its place and the editor its size.
            mSkinLoader->loadScript(skin.c_str(), 1, nullptr);
        }
        if (getInstanceCount() == 1)
            loadViewPreferences();
        KT_STD::debugPrint(
            "KT_ViewMan::initialize before KT_Message_ViewInitialized %f", secondsSinceMade());
        if (mEditRoot != nullptr) {
            int32_t openings = mUiOpCount;
            mEditRoot->sendMessage(0, kMsgViewInitialized, 0, &openings);
            int32_t zero = 0;
            mEditRoot->sendMessage(kObjControl, kMsgControlsReady, 0, &zero);
        }
        scheduleModulatorActivityUpdate();
        rebuildTimerChain();
        if (mViewInterface != nullptr)
            mViewInterface->warnUnconnectedAutomatables();
        KT_STD::debugPrint("KT_ViewMan::initialize ended %f", secondsSinceMade());

        createContext();
        mInitialized = true;
        mImagePassStart = std::chrono::steady_clock::now();
        mImagePassCounter = 10; // a first pass is wanted
        requestFullRedraw();
    }
    area = { 0.f, 0.f, pixelExtent(mRootBounds.w, mScale), pixelExtent(mRootBounds.h, mScale) };
    return true;
}

double KT_ViewMan::secondsSinceMade() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - mConstructedAt).count();
}

void KT_ViewMan::createContext()
{
    const int width = int(pixelExtent(mRootBounds.w, mScale));
    const int height = int(pixelExtent(mRootBounds.h, mScale));
    mContext = std::make_unique<KT_AGG_Context>(width, height);
    mContext->setScale(mScale, 0.f, 0.f);
    const std::string& fonts = getFolder(kFonts);
    if (!fonts.empty())
        mContext->setFontFolder(fonts.c_str());
}

std::unique_ptr<KT_AGG_Context> KT_ViewMan::createOffscreenContext(const KT_Rect& bounds) const
{
    const float scale = mScale > 0.f ? mScale : 1.f;
    const float width = pixelExtent(bounds.w, scale);
    const float height = pixelExtent(bounds.h, scale);
    constexpr float kMaxSide = 16384.f;
    if (!(width >= 1.f && width <= kMaxSide) || !(height >= 1.f && height <= kMaxSide)
        || !std::isfinite(bounds.x) || !std::isfinite(bounds.y)) {
        KT_STD::debugPrint("KT_ViewMan::createOffscreenContext: %f x %f refused", double(bounds.w),
            double(bounds.h));
        return nullptr;
    }
    auto context = std::make_unique<KT_AGG_Context>(int(width), int(height));
    context->setScale(scale, 0.f, 0.f);
    context->setOrigin(-bounds.x * scale, -bounds.y * scale);
    context->beginDraw();
    const std::string& fonts = getFolder(kFonts);
    if (!fonts.empty())
        context->setFontFolder(fonts.c_str());
    return context;
}

void KT_ViewMan::setScale(float scale)
{
    if (!(scale >= 0.25f && scale <= 4.f)) {
        KT_STD::debugPrint("KT_ViewMan::setScale: %f refused", double(scale));
        return;
    }
    mScale = scale;
    if (mContext != nullptr)
        mContext->setScale(
            scale, pixelExtent(mRootBounds.w, scale), pixelExtent(mRootBounds.h, scale));
    requestFullRedraw();
}

void KT_ViewMan::shutdown()
{
    if (mShutDown)
        return;
    mShutDown = true;
    mInitialized = false;
    // The records outlive this editor; its controls, which listen to them, do not.
    unregisterAllPreferenceListeners();

    if (mViewAudioMan != nullptr) {
        mViewAudioMan->shutdown();
        mViewAudioMan.reset();
    }
    releaseInstanceRecord();

    // No queued wire painting may outlive this editor's plugs.
    KT_WireCache::dropJobsOfOwner(this);
    // Nothing may point into the tree once it is gone.
    mTimerChain = nullptr;
    mEventRouter->setFocusControl(nullptr);
    closeTextInputs();
    mMessageBoxes->clear();
    forgetControls(nullptr);
    mPriorityControls.reset();
    mPriorityControls2.reset();
    for (KT_InfoLine& line : mInfoLines)
        line.owner = nullptr;
    mSkinLoader->clear();
    // The tree and the colours leave the object host before it goes (deleting a node deletes
    // its subtree and its later siblings).
    KT_ViewControl* root = mRootControl;
    mRootControl = nullptr;
    mEditRoot = nullptr;
    mRootPane = nullptr;
    delete root;
    mGraphicStore->deleteAll();
    KT_NamedColour* colours = mColours;
    mColours = nullptr;
    delete colours;
    mContext.reset();
    mHasDirty = false;
    for (KT_Rect& slot : mDirtyRects)
        slot = {};
    setHost(nullptr);

    mRegistry = nullptr;
    if (gLiveViewMans.fetch_sub(1) - 1 == 0) {
        KT_View_ControlsRegistrar::destroyInstance();
        while (KT_ViewInstanceRecord* record = gInstanceRecords) {
            gInstanceRecords = record->next;
            KT_STD::debugPrint("~KT_ViewInstanceRecord for %s", record->productName);
            if (record->preferences != nullptr)
                KT_PreferencesView::destroy(record->preferences);
            delete record;
        }
    }
}

// ---- instance records ---------------------------------------------------------------------------

KT_ViewInstanceRecord* KT_ViewMan::getInstanceRecord()
{
    char name[sizeof(KT_ViewInstanceRecord::productName)];
    copyName(name, sizeof(name), mPluginInfo.productName);
    KT_ViewInstanceRecord* last = nullptr;
    for (KT_ViewInstanceRecord* record = gInstanceRecords; record != nullptr;
         record = record->next) {
        if (std::strcmp(record->productName, name) == 0)
            return record;
        last = record;
    }
    auto* record = new KT_ViewInstanceRecord;
    std::memcpy(record->productName, name, sizeof(name));
    record->preferences = KT_PreferencesView::getInstance(name);
    // The file holds more than the editors change (the audio preferences among them): it is
    // read in before the last editor writes it back.
    if (record->preferences != nullptr && namesProduct(mPluginInfo)) {
        ViewPreferencesStorage storage(*record->preferences);
        KT_Preferences::loadPreferences(
            KT_PreferencesProduct(mPluginInfo.vendor, mPluginInfo.productName), storage);
    }
    if (last != nullptr)
        last->next = record;
    else
        gInstanceRecords = record;
    return record;
}

int32_t KT_ViewMan::getInstanceUseCount()
{
    KT_ViewInstanceRecord* record = getInstanceRecord();
    return record != nullptr ? record->useCount : 0;
}

void KT_ViewMan::releaseInstanceRecord()
{
    char name[sizeof(KT_ViewInstanceRecord::productName)];
    copyName(name, sizeof(name), mPluginInfo.productName);
    KT_ViewInstanceRecord* record = gInstanceRecords;
    while (record != nullptr && std::strcmp(record->productName, name) != 0)
        record = record->next;
    if (record == nullptr) {
        KT_STD::debugPrint("NO RECORD");
        mHoldsInstanceRecord = false;
        return;
    }
    if (!mHoldsInstanceRecord)
        return;
    mHoldsInstanceRecord = false;
    if (record->useCount > 0)
        --record->useCount;
    if (record->useCount > 0) {
        KT_STD::debugPrint("Records Still existing: %d", record->useCount);
        return;
    }
    // The last editor of the product in this process keeps what the editors changed.
    if (record->preferences != nullptr && namesProduct(mPluginInfo)) {
        const KT_PreferencesProduct product(mPluginInfo.vendor, mPluginInfo.productName);
        record->preferences->savePreferences(product, KT_PreferencesView::getAuthor().c_str());
    }
}

// ---- built-ins, controls, colours ---------------------------------------------------------------

void KT_ViewMan::registerBuiltIns()
{
    if (mColours == nullptr) {
        for (const BuiltInColour& c : kSystemColours)
            addColour(new KT_NamedColour(this, c.name, c.rgba));
        mColours->setObjectFlags(true, true, true);
        for (const BuiltInColour& c : kSkinColours)
            addColour(new KT_NamedColour(this, c.name, c.rgba));
    }
    if (mRegistry == nullptr)
        return;
    KT_registerBuiltInControlTypes(*mRegistry);
    KT_registerBuiltInValueFormatters(*mRegistry);
}

void KT_ViewMan::addColour(KT_NamedColour* colour)
{
    if (colour == nullptr)
        return;
    if (mColours == nullptr) {
        mColours = colour;
        colour->setHost(mObjectHost.get());
    } else {
        mColours->appendSibling(colour);
    }
}

KT_NamedColour* KT_ViewMan::findColour(const char* name) const
{
    if (name == nullptr)
        return mColours;
    if (std::strlen(name) < 3) {
        KT_STD::debugPrint("KT_ViewMan::findColour: name '%s' too short", name);
        return nullptr;
    }
    if (mColours == nullptr)
        return nullptr;
    return dynamic_cast<KT_NamedColour*>(findGuiObjectByName(mColours, name, kObjColour));
}

KT_ViewControl* KT_ViewMan::createControl(const char* typeName, const KT_Rect* bounds)
{
    if (mRegistry == nullptr || typeName == nullptr)
        return nullptr;
    const KT_ControlTypeInfo* type = mRegistry->findControlType(typeName);
    if (type == nullptr || type->factory == nullptr)
        return nullptr;
    const KT_Rect rect = bounds != nullptr
        ? *bounds
        : KT_Rect { 0.f, 0.f, type->defaultWidth, type->defaultHeight };
    return type->factory(this, rect);
}

KT_ControlTypeInfo* KT_ViewMan::getControlTypes() const
{
    return mRegistry != nullptr ? mRegistry->getControlTypes() : nullptr;
}

int32_t KT_ViewMan::getControlInstanceSize(KT_ControlFactory factory) const
{
    for (const KT_ControlTypeInfo* type = getControlTypes(); type != nullptr; type = type->next)
        if (type->factory == factory)
            return type->instanceSize;
    return 0;
}

KT_ValueToStringObject* KT_ViewMan::registerValueToString(KT_ValueToStringObject* formatter)
{
    if (mRegistry == nullptr) {
        delete formatter;
        return nullptr;
    }
    return mRegistry->registerValueToString(formatter);
}

KT_ValueToStringObject* KT_ViewMan::findValueToString(const char* name) const
{
    return mRegistry != nullptr ? mRegistry->findValueToString(name) : nullptr;
}

void KT_ViewMan::addControl(KT_ViewControl* control, KT_ViewControl* parent)
{
    if (control == nullptr)
        return;
    control->setHost(mObjectHost.get());
    if (parent == nullptr) {
        if (mRootControl == nullptr)
            mRootControl = control;
        else if (control != mRootControl && control->getParent() == nullptr
            && control->getPrevSibling() == nullptr)
            mRootControl->appendSibling(control);
    }
    if ((control->getFlags() & kObjTimer) != 0)
        rebuildTimerChain();
    if ((control->getFlags() & kObjDisplay) != 0)
        ++mDisplayControlCount;
}

// ---- info lines ---------------------------------------------------------------------------------

KT_InfoLine* KT_ViewMan::getInfoLine(int32_t n)
{
    return n >= 0 && n < kInfoLines ? &mInfoLines[n] : nullptr;
}

void KT_ViewMan::postInfoLine(int32_t n, bool flag)
{
    KT_InfoLine* line = getInfoLine(n);
    if (line == nullptr)
        return;
    line->changed = 1;
    if (mObjectHost != nullptr)
        mObjectHost->broadcast(this, kObjDisplay, 56, n, line);
}

// ---- controls that go ---------------------------------------------------------------------------

void KT_ViewMan::forgetControls(const KT_ViewControl* subtree, bool dropRecords)
{
    auto gone = [subtree](const KT_ViewControl* c) {
        return c != nullptr && (subtree == nullptr || KT_ControlWalk::isInside(c, subtree));
    };
    mEventRouter->forget(subtree);
    // A menu waiting for its answer for a control that goes closes without a word to it (one
    // being answered now is ended by its delivery, which still uses the table's texts).
    if (mMenus->isPending() && gone(mMenus->getOwner()))
        mMenus->dropPending();
    if (gone(mSelectionHead))
        mSelectionHead = nullptr;
    // Records must not outlive the controls they name.
    if (!dropRecords)
        return;
    mUndoHistory->forget(subtree);
}

void KT_ViewMan::addUndoObject(std::unique_ptr<KT_UndoObject> record)
{
    mUndoHistory->add(std::move(record));
}

void KT_ViewMan::commitUndo()
{
    mUndoHistory->commit();
}
