#include "KT_Editor/Controls/Values/KT_View_GSwitch.h"

#include "KT_Editor/Control/KT_ControlLook.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr KT_SlotName kGSwitchColourSlots[] = { "Background", "Border" };
constexpr KT_SlotName kGSwitchGraphicSlots[] = { "GSwitchBackground" };
constexpr int32_t kGSwitchFileTypes[] = { kPortComplex };
constexpr int32_t kGSwitchScaleTypes[] = { kPortDiscrete };
constexpr KT_PortDefinition kGSwitchPorts[] = {
    { 0, "File", 1, kGSwitchFileTypes },
    { 1, "Scale", 1, kGSwitchScaleTypes },
};

/** The size rows 1 to 14: whole percentages and the GUI scales the view manager takes. */
constexpr int32_t kGSwitchPercents[KT_View_GSwitch::kSizeCount]
    = { 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200 };
constexpr float kGSwitchScales[KT_View_GSwitch::kSizeCount]
    = { 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f };
constexpr const char* kGSwitchGammaNames[] = { "brighter", "bright", "neutral", "dark", "darker" };
constexpr int32_t kGSwitchGammaCount = int32_t(sizeof kGSwitchGammaNames / sizeof(const char*));
static_assert(kGSwitchGammaCount == KT_ViewMan::kGammaCount, "one gamma item per setting");
static_assert(KT_View_GSwitch::kSizeCount == KT_ViewMan::kGuiScaleCount, "one item per scale");

constexpr const char* kGSwitchSection = "AllViews";
constexpr const char* kGSwitchAntialiasing = "Text Antialiasing";
/** The "AllViews" preferences are kept under scope 0 (the view manager reads them there). */
constexpr int32_t kGSwitchScope = 0;
constexpr int32_t kGSwitchPrefKind = 1;

// The editor's own icon: the panel palette and the knob's orange accent.
constexpr uint32_t kGSwitchBody = 0x262B32FFu;
constexpr uint32_t kGSwitchRim = 0x4B5463FFu;
constexpr uint32_t kGSwitchScreen = 0xC0C6CFFFu;
constexpr uint32_t kGSwitchAccent = 0xE08A2CFFu;

int32_t gswitchCommand(int32_t index, int32_t group)
{
    return KT_MenuCommand::pack(group, index);
}

} // namespace

// ---- type record and making -----------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_GSwitch, "GSwitch", 16.f, 16.f, 17, false, "GSwitch", true)

KT_View_GSwitch::KT_View_GSwitch(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(
        0, 2, kGSwitchPorts, 0, nullptr, 2, kGSwitchColourSlots, 1, kGSwitchGraphicSlots, false);
    KT_adoptControlType(*this);
    // The skin and size the menu chooses travel with the instrument's state.
    if (KT_View_Interface* vi = viewInterface()) {
        if (const ParameterInfo* file = vi->findParameter("PCore", "GFile"))
            connectParameterPort(kFilePort, file);
        if (const ParameterInfo* scale = vi->findParameter("PCore", "GScale"))
            connectParameterPort(kScalePort, scale);
    }
}

// ---- sizes ----------------------------------------------------------------------------------

int32_t KT_View_GSwitch::sizePercent(int32_t row)
{
    return row >= 1 && row <= kSizeCount ? kGSwitchPercents[row - 1] : 0;
}

float KT_View_GSwitch::sizeScale(int32_t row)
{
    return row >= 1 && row <= kSizeCount ? kGSwitchScales[row - 1] : 0.f;
}

std::string KT_View_GSwitch::sizeItemText(int32_t row, float width, float height)
{
    const int32_t percent = sizePercent(row);
    if (percent == 0)
        return std::string();
    // From the whole percentage: 0.7 x 800 is 559.99... in binary, 70 x 800 / 100 is 560.
    const auto pixels = [percent](float size) {
        const double value = std::floor(double(percent) * double(size) / 100.0);
        return std::isfinite(value) ? int64_t(std::clamp(value, -1e9, 1e9)) : int64_t(0);
    };
    char text[64];
    std::snprintf(text, sizeof text, "%d%% - %lld x %lld", int(percent),
        static_cast<long long>(pixels(width)), static_cast<long long>(pixels(height)));
    return text;
}

// ---- the look menu --------------------------------------------------------------------------

bool KT_View_GSwitch::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    if (isInEditMode())
        return false;
    openLookMenu(point);
    // The menu ran modally: there is no drag to follow. A context click is answered as taken,
    // so that no parameter menu follows the look menu.
    return (modifiers & kContextClick) != 0;
}

bool KT_View_GSwitch::openLookMenu(const KT_Point& point)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return false;
    viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);

    // The skins, the one in use ticked.
    const std::string& skinName = viewMan->skin().getSkinName();
    int32_t skins = 0;
    for (; skins < kMaxSkinItems; ++skins) {
        const KT_SkinLoader::ThemeScript* entry = viewMan->skin().getThemeScript(skins);
        if (entry == nullptr)
            break;
        const bool inUse = entry->themeIndex != 0
            ? skinName == entry->path
            : std::strcmp(KT_SkinLoader::fileNamePart(entry->path),
                  KT_SkinLoader::fileNamePart(skinName.c_str()))
                == 0;
        viewMan->addMenuItem(0, gswitchCommand(skins, kGroupSkin), entry->name, 0,
            kMenuCopiedText | kMenuCheckable | (inUse ? uint32_t(kMenuChecked) : 0u), nullptr);
    }
    if (skins > 0) {
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        viewMan->addMenuItem(
            0, gswitchCommand(kMakeDefaultIndex, kGroupSkin), "make default", 0, 0, nullptr);
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    }

    // The sizes, with the editor's pixel size at each.
    const KT_ViewControl* root = viewMan->getRootControl();
    const KT_Rect bounds = root != nullptr ? root->getBounds() : KT_Rect {};
    const float scale = viewMan->getGuiScale();
    for (int32_t row = 1; row <= kSizeCount; ++row) {
        const std::string text = sizeItemText(row, bounds.w, bounds.h);
        const bool inUse = scale == sizeScale(row);
        viewMan->addMenuItem(0, gswitchCommand(row, kGroupSize), text.c_str(), 0,
            kMenuCopiedText | kMenuCheckable | (inUse ? uint32_t(kMenuChecked) : 0u), nullptr);
    }
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);

    const bool smooth = viewMan->getStringPreference(kGSwitchSection, kGSwitchAntialiasing,
                            kGSwitchScope, "YES", kGSwitchPrefKind)
        == "YES";
    viewMan->addMenuItem(0, gswitchCommand(0, kGroupAntialiasing), kGSwitchAntialiasing, 0,
        kMenuCheckable | (smooth ? uint32_t(kMenuChecked) : 0u), nullptr);

    const int32_t gammaMenu = viewMan->addSubMenu(0, "Gamma", 0, false);
    const int32_t gamma = viewMan->getGraphicsGamma();
    for (int32_t i = 0; i < kGSwitchGammaCount; ++i)
        viewMan->addMenuItem(gammaMenu, gswitchCommand(i, kGroupGamma), kGSwitchGammaNames[i], 0,
            kMenuCheckable | (i == gamma ? uint32_t(kMenuChecked) : 0u), nullptr);
    return viewMan->showMenu(0);
}

bool KT_View_GSwitch::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    const int32_t group = KT_MenuCommand(item->command).group();
    const int32_t argument = KT_MenuCommand(item->command).code();
    if (menuId == KT_ViewMan::kMenuEdit) {
        // The edit menu is the control base's; these two would mean nothing for a switch.
        if ((group == kGroupSize && argument == 1) || group == kGroupControlItem)
            return true;
        return KT_ViewControl::performMenu(point, menuId, index, item);
    }
    if (menuId != KT_ViewMan::kMenuOwn)
        return KT_ViewControl::performMenu(point, menuId, index, item);
    KT_ViewMan* viewMan = editorViewMan();
    switch (group) {
    case kGroupSize:
        if (argument < 1 || argument > kSizeCount)
            return false;
        chooseSize(argument);
        return true;
    case kGroupSkin:
        if (viewMan == nullptr)
            return false;
        if (argument == kMakeDefaultIndex)
            viewMan->skin().makeDefaultSkin();
        else
            chooseSkin(argument);
        return true;
    case kGroupAntialiasing:
        toggleTextAntialiasing();
        return true;
    case kGroupGamma:
        if (viewMan != nullptr)
            viewMan->setGraphicsGamma(argument);
        return true;
    default:
        return KT_ViewControl::performMenu(point, menuId, index, item);
    }
}

void KT_View_GSwitch::chooseSize(int32_t row)
{
    // "GScale" keeps the step: 0 is 100 %, -3 is 70 %, 10 is 200 %.
    const float step = float(row - kScaleStepOffset);
    changeParameterValue(kScalePort, &step);
    if (KT_ViewMan* viewMan = editorViewMan())
        viewMan->setGuiScale(sizeScale(row));
}

void KT_View_GSwitch::chooseSkin(int32_t index)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    // The editor is rebuilt on the next tick: this switch is one of the controls that go.
    viewMan->selectSkin(index);
    const KT_SkinLoader::ThemeScript* entry = viewMan->skin().getThemeScript(index);
    const KT_ParameterPort* port = getPort(kFilePort);
    if (entry == nullptr || port == nullptr || !port->isBound())
        return;
    const ParameterInfo* record = getParamInfo(kFilePort);
    // A text parameter holds its text in a block of its maximum's size.
    const size_t room = record != nullptr && record->maxValue >= 1.f && record->maxValue <= 4096.f
        ? size_t(record->maxValue)
        : sizeof(entry->name);
    std::string text(std::max(room, sizeof(entry->name)), '\0');
    std::memcpy(text.data(), entry->name, strnlen(entry->name, sizeof(entry->name) - 1));
    changeParameterValue(kFilePort, text.data());
}

void KT_View_GSwitch::toggleTextAntialiasing()
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    const char* stored
        = viewMan->getPreferenceValue(kGSwitchSection, kGSwitchAntialiasing, kGSwitchScope);
    // Missing reads as "YES"; any text but "YES" counts as off.
    const bool on = stored == nullptr || std::strcmp(stored, "YES") == 0;
    viewMan->getPreferencesStorage().setPreference(kGSwitchSection, kGSwitchAntialiasing,
        on ? "NO" : "YES", kGSwitchScope, kGSwitchPrefKind, true);
    viewMan->redrawAll();
}

// ---- drawing --------------------------------------------------------------------------------

void KT_View_GSwitch::draw(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    if (r.w <= 0.f || r.h <= 0.f)
        return;
    KT_Graphic* graphic = getSlotGraphic(kBackgroundGraphic);
    KT_NamedColour* background = getSlotColour(kBackground);
    KT_NamedColour* border = getSlotColour(kBorder);
    context.pushClip();
    context.intersectClipRect(r);
    KT_drawSkinBody(context, r, graphic, background, border);
    // Without a picture of the skin's, the editor's own icon (on the skin's colours when set).
    if (graphic == nullptr)
        drawIcon(context, background == nullptr, border == nullptr);
    context.popClip();
}

void KT_View_GSwitch::drawIcon(KT_Context& context, bool body, bool rim)
{
    const KT_Rect& r = mBounds;
    if (body) {
        context.setColour(kGSwitchBody);
        context.fillRect(r);
    }
    if (rim) {
        context.setColour(kGSwitchRim);
        context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
    }
    // The icon is drawn on a 16-unit grid, centred and scaled to the shorter side.
    const float u = std::min(r.w, r.h) / 16.f;
    if (u < 0.5f)
        return;
    const float ox = r.x + (r.w - 16.f * u) * 0.5f;
    const float oy = r.y + (r.h - 16.f * u) * 0.5f;
    const auto at = [&](float x, float y) { return KT_Point { ox + x * u, oy + y * u }; };
    const float line = std::max(1.f, u);
    // A small display on its stand...
    context.setColour(kGSwitchScreen);
    // Lines on half units: crisp on whole pixels at 100 % and 200 %.
    context.frameRect({ ox + 2.5f * u, oy + 3.5f * u, 11.f * u, 7.f * u }, line);
    context.drawLine(at(8.f, 10.5f), at(8.f, 13.f), 2.f * u);
    context.drawLine(at(5.5f, 13.5f), at(10.5f, 13.5f), line);
    // ...showing a magnifier: the size of the editor.
    context.setColour(kGSwitchAccent);
    context.frameCircle(at(7.f, 6.5f), 2.2f * u, line);
    context.drawLine(at(8.7f, 8.2f), at(11.f, 9.7f), 1.25f * line);
}
