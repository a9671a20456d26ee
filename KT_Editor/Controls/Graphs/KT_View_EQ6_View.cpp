#include "KT_Editor/Controls/Graphs/KT_View_EQ6_View.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"

namespace {

constexpr int32_t kEQ6SetTypes[] = { kPortContinuous };
constexpr int32_t kEQ6MeterTypes[] = { kPortMeter };
constexpr int32_t kEQ6ModeTypes[] = { kPortDiscrete };

constexpr KT_PortDefinition kEQ6Ports[] = {
    { 0, "Freq LowShelf", 1, kEQ6SetTypes },
    { 1, "Freq Mid1", 1, kEQ6SetTypes },
    { 2, "Freq Mid2", 1, kEQ6SetTypes },
    { 3, "Freq Mid3", 1, kEQ6SetTypes },
    { 4, "Freq Mid4", 1, kEQ6SetTypes },
    { 5, "Freq HiShelf", 1, kEQ6SetTypes },
    { 6, "Gain LowShelf", 1, kEQ6SetTypes },
    { 7, "Gain Mid1", 1, kEQ6SetTypes },
    { 8, "Gain Mid2", 1, kEQ6SetTypes },
    { 9, "Gain Mid3", 1, kEQ6SetTypes },
    { 10, "Gain Mid4", 1, kEQ6SetTypes },
    { 11, "Gain HiShelf", 1, kEQ6SetTypes },
    { 12, "S/Q Low", 1, kEQ6SetTypes },
    { 13, "Q Mid1", 1, kEQ6SetTypes },
    { 14, "Q Mid2", 1, kEQ6SetTypes },
    { 15, "Q Mid3", 1, kEQ6SetTypes },
    { 16, "Q Mid4", 1, kEQ6SetTypes },
    { 17, "S/Q High", 1, kEQ6SetTypes },
    { 18, "Output Gain", 1, kEQ6SetTypes },
    { 19, "Freq LowShelf M", 1, kEQ6MeterTypes },
    { 20, "Freq Mid1 M", 1, kEQ6MeterTypes },
    { 21, "Freq Mid2 M", 1, kEQ6MeterTypes },
    { 22, "Freq Mid3 M", 1, kEQ6MeterTypes },
    { 23, "Freq Mid4 M", 1, kEQ6MeterTypes },
    { 24, "Freq HiShelf M", 1, kEQ6MeterTypes },
    { 25, "Gain LowShelf M", 1, kEQ6MeterTypes },
    { 26, "Gain Mid1 M", 1, kEQ6MeterTypes },
    { 27, "Gain Mid2 M", 1, kEQ6MeterTypes },
    { 28, "Gain Mid3 M", 1, kEQ6MeterTypes },
    { 29, "Gain Mid4 M", 1, kEQ6MeterTypes },
    { 30, "Gain HiShelf M", 1, kEQ6MeterTypes },
    { 31, "S/Q Low M", 1, kEQ6MeterTypes },
    { 32, "Q Mid1 M", 1, kEQ6MeterTypes },
    { 33, "Q Mid2 M", 1, kEQ6MeterTypes },
    { 34, "Q Mid3 M", 1, kEQ6MeterTypes },
    { 35, "Q Mid4 M", 1, kEQ6MeterTypes },
    { 36, "S/Q High M", 1, kEQ6MeterTypes },
    { 37, "Output Gain M", 1, kEQ6MeterTypes },
    { 38, "EQ Mode", 1, kEQ6ModeTypes },
};
constexpr int32_t kEQ6NumPorts = int32_t(sizeof(kEQ6Ports) / sizeof(kEQ6Ports[0]));
static_assert(kEQ6NumPorts == 2 * (3 * KT_View_EQ6_View::kBands + 1) + 1);

constexpr KT_SlotName kEQ6ColourSlots[] = { "Background", "Border", "Value", "Meter" };
constexpr KT_SlotName kEQ6GraphicSlots[]
    = { "EQ6_ViewBackground", "EQ6_ViewHandle1", "EQ6_ViewHandle2", "EQ6_ViewHandle3",
          "EQ6_ViewHandle4", "EQ6_ViewHandle5", "EQ6_ViewHandle6", "EQ6_ViewGainHandle" };
static_assert(
    sizeof(kEQ6GraphicSlots) / sizeof(kEQ6GraphicSlots[0]) == size_t(KT_View_EQ6_View::kBands + 2));

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_EQ6_View, "EQ6_View", 221.f, 117.f, 23, false, "EQ6_View", true)

KT_View_EQBands::CopyBuffer& KT_View_EQ6_View::sharedCopyBuffer()
{
    // Before any copy, paste brings the four-band defaults in port order; bands 5 and 6 get 0.
    static CopyBuffer buffer { {},
        { 20.f, 40.f, 60.f, 80.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 50.f, 25.f, 25.f, 50.f,
            0.f, 0.f, 0.f } };
    return buffer;
}

KT_View_EQ6_View::KT_View_EQ6_View(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_View_EQBands(viewMan, bounds, kBands)
{
    setupSlots(0, kEQ6NumPorts, kEQ6Ports, 0, nullptr, 4, kEQ6ColourSlots, kBands + 2,
        kEQ6GraphicSlots, true);
    KT_adoptControlType(*this);
    const float frequencies[kBands] = { 0.f, 20.f, 40.f, 60.f, 80.f, 100.f };
    setDefaultFrequencies(frequencies);
}

KT_View_EQBands::Shape KT_View_EQ6_View::bandShape(int32_t mode, int32_t band) const
{
    static constexpr Shape kByMode[][kBands] = {
        { kLowShelf, kPeak, kPeak, kPeak, kPeak, kHighShelf },
        { kPeak, kPeak, kPeak, kPeak, kNoShape, kNoShape },
        { kLowPass, kBandPass, kBandPass, kHighPass, kNoShape, kNoShape },
        { kBandPass, kBandPass, kBandPass, kBandPass, kNoShape, kNoShape },
        { kBandPass, kBandPass, kBandPass, kBandPass, kNoShape, kNoShape },
        // Any other mode: the four-band equaliser.
        { kLowShelf, kPeak, kPeak, kHighShelf, kNoShape, kNoShape },
    };
    if (band < 0 || band >= kBands)
        return kNoShape;
    const int32_t row = mode >= 0 && mode < 5 ? mode : 5;
    return kByMode[row][band];
}

void KT_View_EQ6_View::addModeItems(KT_ViewMan& viewMan)
{
    viewMan.addMenuItem(0, menuCommand(kItemFirstMode), "EQ", 0, 0, nullptr);
}
