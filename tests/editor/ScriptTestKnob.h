#pragma once
// A knob of the skin-script tests: two ports (the second without a name, as a value display's),
// a listener port, the colour and graphic slots its tables name, and a property of each kind;
// "depth" starts at 0.75 although its descriptor's default is 0, so that a writer comparing
// with the descriptor's default instead of the value as made would show.

#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ScriptTest {

/** What one test file's knob type is made of (static tables). */
struct KnobTables {
    const KT_ControlTypeInfo& (*type)();
    KT_ControlFactory creator;
    /** Two ports. */
    const KT_PortDefinition* ports;
    /** One listener port. */
    const KT_PortDefinition* listeners;
    int32_t numColours;
    const KT_SlotName* colours;
    int32_t numGraphics;
    const KT_SlotName* graphics;
    /** The names of "mode"'s values. */
    const KT_ChoiceName* modes;
};

class Knob : public KT_ViewControl {
public:
    Knob(KT_ViewMan* viewMan, const KT_Rect& bounds, const KnobTables& tables)
        : KT_ViewControl(viewMan, bounds)
        , mTables(tables)
    {
        setupSlots(0, 2, tables.ports, 1, tables.listeners, tables.numColours, tables.colours,
            tables.numGraphics, tables.graphics, false);
        setCreator(tables.creator);
    }
    const KT_ControlTypeInfo* getTypeName() const override { return &mTables.type(); }
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override
    {
        using D = KT_PropertyDescriptor;
        array[0] = D::makeFloat("sensitivity", &sensitivity, 0.f, 1.f, 0.5f, 0.001f);
        array[1] = D::makeFloat("angle", &angle, -180.f, 180.f, 0.f, 1.f);
        array[2] = D::makeInt("mode", &mode, 0.f, 10.f, 1.f, mTables.modes);
        array[3] = D::makeInt("steps", &steps, 0.f, 100.f, 4.f);
        array[4] = D::makeText("caption", caption, sizeof caption);
        array[5] = D::makeBool("inverted", &inverted, 1.f);
        array[6] = D::makeFloat("depth", &depth, 0.f, 1.f, 0.f, 0.01f);
        return 7;
    }
    void propertyApplied(const char* name) override { applied.emplace_back(name); }

    float sensitivity = 0.5f;
    float angle = 0.f;
    int32_t mode = 1;
    int32_t steps = 4;
    char caption[16] = "Cut";
    bool inverted = true;
    float depth = 0.75f;
    /** The properties read, in order. */
    std::vector<std::string> applied;

private:
    const KnobTables& mTables;
};

} // namespace ScriptTest
