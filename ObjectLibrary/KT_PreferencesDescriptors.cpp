#include "ObjectLibrary/KT_PreferencesDescriptors.h"

#include "KantilFrame/Math/KT_SharedTables.h"
#include "KantilFrame/Midi/KT_MidiCCNames.h"

#include <cstring>
#include <mutex>

const KT_ValueText kWireTransparencyOptions[4]
    = { { "solid" }, { "see thru" }, { "x-ray" }, { "ghosted" } };
const KT_ValueText kWireWeightOptions[5]
    = { { "thick" }, { "slim" }, { "line" }, { "hair" }, { "natural" } };

namespace {

// The controller options live in static storage so that the descriptors can point at them from
// constant data; they are filled once, before any accessor hands a descriptor out.
KT_ValueText gControllerOptions[kControllerOptionCount] {};

void fillControllerOptions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<KT_ValueText> list;
        makeControllerOptionList(list);
        for (size_t i = 0; i < list.size() && i < size_t(kControllerOptionCount); ++i)
            gControllerOptions[i] = list[i];
    });
}

constexpr int32_t kAudio = 3;
constexpr int32_t kView = 1;

#define KT_OPTIONS(list) list, int32_t(sizeof(list) / sizeof((list)[0]))

const PreferenceDescriptor kDescriptors[] = {
    { "AudioPrefs", "Auto Tag Features", "never", 0, kAudio, KT_OPTIONS(kAutoTagOptions) },
    { "AudioPrefs", "BaseLatencyBuffer16", "YES", 0, kAudio, KT_OPTIONS(kNoYesOptions) },
    { "AudioPrefs", "Control A Default", "CC 2 Breath", 0, kAudio, gControllerOptions,
        kControllerOptionCount },
    { "AudioPrefs", "Control B Default", "CC 11 Expression", 0, kAudio, gControllerOptions,
        kControllerOptionCount },
    { "AudioPrefs", "HQ Default", "NO", 0, kAudio, KT_OPTIONS(kNoYesOptions) },
    { "AudioPrefs", "NKS Auto Map", "NO", 0, kAudio, KT_OPTIONS(kNoYesOptions) },
    { "AudioPrefs", "NKS Colour Fit", "NO", 0, kAudio, KT_OPTIONS(kNoYesOptions) },
    { "AudioPrefs", "Number Of Threads", "4", 0, kAudio, KT_OPTIONS(kThreadCountOptions) },
    { "AudioPrefs", "SequencerAutoRoot", "YES", 0, kAudio, KT_OPTIONS(kNoYesOptions) },
    { "AudioPrefs", "Sleepy Default", "NO", 0, kAudio, KT_OPTIONS(kNoYesOptions) },
    { "AudioPrefs", "SmoothMidiCtrls", "LIGHT", 0, kAudio, KT_OPTIONS(kSmoothingOptions) },
    // The gamma list ends with an empty slot that is no option.
    { "AllViews", "Graphics Gamma", "neutral", 0, kView, kGraphicsGammaOptions, 5 },
    { "AllViews", "KeyControl", "NO", 0, kView, KT_OPTIONS(kNoYesOptions) },
    { "All", "MouseWheel Raster", "YES", 0, kView, KT_OPTIONS(kNoYesOptions) },
    { "AllViews", "Text Antialiasing", "YES", 0, kView, KT_OPTIONS(kNoYesOptions) },
    { "AllViews", "DefaultUISize", "100%", 0, kView, KT_OPTIONS(kUISizeOptions) },
    { "Wire In", "WireTransparency", "see thru", 1, kView, KT_OPTIONS(kWireTransparencyOptions) },
    { "Wire In", "WireWeight", "slim", 1, kView, KT_OPTIONS(kWireWeightOptions) },
    { "PresetBrowser", "Always Save Into User Folder", "YES", 0, kView, KT_OPTIONS(kNoYesOptions) },
    { "PresetBrowser", "Duplicate Names Folder", "NO", 0, kView, KT_OPTIONS(kNoYesOptions) },
    { "PresetBrowser", "Generational Save", "YES", 0, kView, KT_OPTIONS(kNoYesOptions) },
    { "PresetBrowser", "Profile Preset Scan", "NO", 0, kView, KT_OPTIONS(kNoYesOptions) },
    { "PresetBrowser", "Scan On Startup", "YES", 0, kView, KT_OPTIONS(kNoYesOptions) },
    { "PresetBrowser", "ShowEmptyFolders", "NO", 0, kView, KT_OPTIONS(kNoYesOptions) },
    { "PresetBrowser", "ShowJunk", "NO", 0, kView, KT_OPTIONS(kNoYesOptions) },
    { "PresetBrowser", "ShowPresetInspector", "YES", 0, kView, KT_OPTIONS(kNoYesOptions) },
    { "PresetBrowser", "ShowTagInspector", "YES", 0, kView, KT_OPTIONS(kNoYesOptions) },
    { "PresetBrowser", "Slow Preset Scan", "NO", 0, kView, KT_OPTIONS(kNoYesOptions) },
};

#undef KT_OPTIONS

static_assert(sizeof(kDescriptors) / sizeof(kDescriptors[0]) == 28, "28 declared preferences");
static_assert(kControllerOptionCount == 1 + kMidiCCNameCount, "none and every controller name");

} // namespace

int32_t PreferenceDescriptor::findOption(const char* text) const
{
    if (text == nullptr || options == nullptr)
        return -1;
    for (int32_t i = 0; i < optionCount; ++i)
        if (std::strcmp(options[i].text, text) == 0)
            return i;
    return -1;
}

std::span<const PreferenceDescriptor> KT_getPreferenceDescriptors()
{
    fillControllerOptions();
    return std::span<const PreferenceDescriptor>(kDescriptors);
}

const PreferenceDescriptor* KT_findPreferenceDescriptor(const char* section, const char* key)
{
    if (section == nullptr || key == nullptr)
        return nullptr;
    for (const PreferenceDescriptor& d : KT_getPreferenceDescriptors())
        if (std::strcmp(d.section, section) == 0 && std::strcmp(d.key, key) == 0)
            return &d;
    return nullptr;
}

void makeControllerOptionList(std::vector<KT_ValueText>& list)
{
    list.clear();
    KT_ValueText none {};
    KT_setValueText(none, "none");
    list.push_back(none);
    getMidiCCNameList(list);
}

const KT_ValueText* KT_getControllerOptions()
{
    fillControllerOptions();
    return gControllerOptions;
}

int32_t KT_findControllerOption(const char* text)
{
    if (text == nullptr)
        return -1;
    if (std::strcmp(text, "None") == 0)
        return 0;
    const KT_ValueText* options = KT_getControllerOptions();
    for (int32_t i = 0; i < kControllerOptionCount; ++i)
        if (std::strcmp(options[i].text, text) == 0)
            return i;
    return -1;
}
