#include "KT_Editor/Controls/Graphs/KT_GraphTrails.h"

#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "ObjectLibrary/KT_PreferencesDescriptors.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace KT_GraphTrails {
namespace {

constexpr const char* kModeNames[kModeCount] = { "eco", "fast", "glow", "fire", "wind" };
constexpr int32_t kFamilyCount = 2;
/** Stored values compared with the mode names at most. */
constexpr int32_t kMaxComparedNames = 10;

std::atomic<int32_t> gModes[kFamilyCount] = { kInitialMode, kInitialMode };

struct FamilyRecord {
    KT_ValueText options[kModeCount] {};
    PreferenceDescriptor record {};
    bool made = false;
};

// Lives until the process ends: preference lists of every editor may point at it.
FamilyRecord gRecords[kFamilyCount];
std::mutex gRecordsMutex;

int32_t familyIndex(KT_GraphFamily family)
{
    return family == KT_GraphFamily::kMultiDataGraph ? 1 : 0;
}

void copyField(char (&field)[32], const char* text)
{
    std::memset(field, 0, sizeof(field));
    std::strncpy(field, text, sizeof(field) - 1);
}

/** Byte b of a pixel (memory order blue, green, red, alpha). */
inline uint32_t byteOf(uint32_t pixel, int b)
{
    return (pixel >> (8 * b)) & 0xFFu;
}

inline uint32_t pixelOf(uint32_t blue, uint32_t green, uint32_t red, uint32_t alpha)
{
    return blue | (green << 8) | (red << 16) | (alpha << 24);
}

/** "glow" and "fire": the alpha decays by `alphaFactor`/256 and becomes red, green decays by
 *  `greenFactor`/256, blue is an eighth of the new alpha. */
void decayWarm(KT_Context& layer, uint32_t alphaFactor, uint32_t greenFactor)
{
    uint32_t* pixels = layer.getPixels();
    const int stride = layer.getStride();
    for (int y = 0; y < layer.getHeight(); ++y) {
        uint32_t* row = pixels + ptrdiff_t(y) * stride;
        for (int x = 0; x < layer.getWidth(); ++x) {
            const uint32_t p = row[x];
            const uint32_t a = (byteOf(p, 3) * alphaFactor) >> 8;
            row[x] = pixelOf(a >> 3, (byteOf(p, 1) * greenFactor) >> 8, a, a);
        }
    }
}

/** "wind": each pixel takes the decayed pixel two columns left and two rows down, so the trail
 *  drifts right and up; the left column and the bottom row then start empty. */
void drift(KT_Context& layer)
{
    uint32_t* pixels = layer.getPixels();
    const int stride = layer.getStride();
    const int w = layer.getWidth();
    const int h = layer.getHeight();
    // Right to left and top to bottom: every source is read before it is overwritten.
    for (int x = w - 2; x >= 1; --x)
        for (int y = 0; y <= h - 3; ++y) {
            const uint32_t p = x >= 2 ? pixels[ptrdiff_t(y + 2) * stride + (x - 2)] : 0u;
            pixels[ptrdiff_t(y) * stride + x] = pixelOf(
                0, (byteOf(p, 1) * 200) >> 8, (byteOf(p, 2) * 230) >> 8, (byteOf(p, 3) * 230) >> 8);
        }
    if (h > 0)
        std::fill_n(pixels + ptrdiff_t(h - 1) * stride, w, 0u);
    for (int y = 0; y < h; ++y)
        pixels[ptrdiff_t(y) * stride] = 0u;
}

} // namespace

const char* modeName(int32_t mode)
{
    return mode >= 0 && mode < kModeCount ? kModeNames[mode] : nullptr;
}

int32_t findMode(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int32_t i = 0; i < kModeCount && i < kMaxComparedNames; ++i)
        if (std::strcmp(name, kModeNames[i]) == 0)
            return i;
    return -1;
}

const char* sectionName(KT_GraphFamily family)
{
    return family == KT_GraphFamily::kMultiDataGraph ? "MultiDataGraph" : "DataGraph";
}

int32_t currentMode(KT_GraphFamily family)
{
    return gModes[familyIndex(family)].load(std::memory_order_relaxed);
}

void setCurrentMode(KT_GraphFamily family, int32_t mode)
{
    if (mode >= 0 && mode < kModeCount)
        gModes[familyIndex(family)].store(mode, std::memory_order_relaxed);
}

const PreferenceDescriptor& preferenceRecord(KT_GraphFamily family, int32_t optionCount)
{
    std::lock_guard<std::mutex> lock(gRecordsMutex);
    FamilyRecord& slot = gRecords[familyIndex(family)];
    if (!slot.made) {
        for (int32_t i = 0; i < kModeCount; ++i)
            KT_setValueText(slot.options[i], kModeNames[i]);
        copyField(slot.record.section, sectionName(family));
        copyField(slot.record.key, kPreferenceKey);
        copyField(slot.record.defaultValue, kModeNames[kInitialMode]);
        slot.record.id = kPreferenceId;
        slot.record.kind = kPreferenceKind;
        slot.record.options = slot.options;
        slot.record.optionCount = std::clamp(optionCount, kPlainModeCount, kModeCount);
        slot.made = true;
    }
    return slot.record;
}

void registerPreference(KT_ViewMan* viewMan, KT_GraphFamily family, int32_t optionCount)
{
    const PreferenceDescriptor& record = preferenceRecord(family, optionCount);
    if (viewMan == nullptr)
        return;
    const char* section = sectionName(family);
    viewMan->getStringPreference(
        section, kPreferenceKey, kPreferenceId, record.defaultValue, kPreferenceKind);
    viewMan->setPreferenceGUIInfo(section, kPreferenceKey, kPreferenceId, &record);
}

int32_t readModePreference(KT_ViewMan* viewMan, KT_GraphFamily family)
{
    if (viewMan != nullptr) {
        const char* value
            = viewMan->getPreferenceValue(sectionName(family), kPreferenceKey, kPreferenceId);
        setCurrentMode(family, findMode(value));
    }
    return currentMode(family);
}

void chooseMode(KT_ViewMan* viewMan, KT_GraphFamily family, int32_t mode)
{
    if (mode < 0 || mode >= kModeCount)
        return;
    setCurrentMode(family, mode);
    if (viewMan != nullptr)
        viewMan->storePreference(sectionName(family), kPreferenceKey, kModeNames[mode],
            kPreferenceId, kPreferenceKind, true);
}

void showModeMenu(KT_ViewMan& viewMan, KT_ViewControl* owner, const KT_Point& point,
    KT_GraphFamily family, int32_t itemCount)
{
    const int32_t count = std::clamp(itemCount, kPlainModeCount, kModeCount);
    const int32_t mode = currentMode(family);
    viewMan.beginMenu(owner, point, KT_ViewMan::kMenuOwn);
    for (int32_t i = 0; i < count; ++i)
        viewMan.addMenuItem(0, modeCommand(i), kModeNames[i], 0,
            kMenuCheckable | (i == mode ? kMenuChecked : 0u), nullptr);
    viewMan.showMenu();
}

MenuChoice performModeMenu(KT_ViewMan* viewMan, KT_GraphFamily family, int32_t menuId,
    int32_t index, const KT_MenuItem* item)
{
    if (index == 0)
        return MenuChoice::kHandled;
    if (menuId != kMenuGroup || item == nullptr
        || KT_MenuCommand(item->command).group() != kMenuCommand)
        return MenuChoice::kNotMine;
    // Numbers beyond the five modes would name no mode: they are taken and ignored.
    chooseMode(viewMan, family, KT_MenuCommand(item->command).signedCode() - kMenuFirstNumber);
    return MenuChoice::kHandled;
}

void ageTrail(KT_Context& layer, int32_t mode, bool colouredTrails)
{
    if (layer.getPixels() == nullptr || layer.getWidth() <= 0 || layer.getHeight() <= 0)
        return;
    if (mode < kGlow || mode >= kModeCount) {
        layer.clear();
        return;
    }
    if (!colouredTrails) {
        layer.fade(0.75f);
        layer.directionalBlur(0.5f, 0.5f, 0.5f, 0.5f);
        return;
    }
    switch (mode) {
    case kGlow:
        decayWarm(layer, 225, 160);
        layer.gradedBlur(0.2f, 0.2f, 0.8f, 0.8f, 0.2f, 0.2f, 0.1f, 0.1f);
        break;
    case kFire:
        decayWarm(layer, 230, 180);
        layer.gradedBlur(0.1f, 0.1f, 0.2f, 0.2f, 0.2f, 0.2f, 0.8f, 0.8f);
        break;
    default:
        drift(layer);
        layer.gradedBlur(0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f);
        break;
    }
}

} // namespace KT_GraphTrails
