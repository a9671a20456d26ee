#pragma once
/**
 * The built-in control types: their names in registration order, default sizes, label placement
 * codes and whether they hold children. A type whose real control exists ("Label", "Pane",
 * "RoundedPane", "CollPane", "Surface", "Knob", "Button On-Off", "Radio/Buttongroup") is made as
 * that control; every other type is made as a `KT_PlaceholderControl`; each type has a factory
 * of its own, so a copy (`clone`) is made as the same type.
 *
 * Thread contract: the table is constant; registration runs on the UI thread.
 */
#include "KT_Editor/KT_ControlRegistry.h"

#include <cstdint>

/** One built-in type. */
struct KT_BuiltInControlType {
    const char* name;
    float width;
    float height;
    /** Where the automatic name label goes (0: none). */
    int32_t labelCode;
    /** Holds child controls (panes, racks, layouts). */
    bool container;
};

/** The number of built-in types (77). */
int32_t KT_numBuiltInControlTypes();
/** Row `index` (0 to count - 1) in registration order, or null outside. */
const KT_BuiltInControlType* KT_builtInControlType(int32_t index);
/** The row of that exact type name, or null. */
const KT_BuiltInControlType* KT_findBuiltInControlType(const char* name);
/** The factory of row `index`, or null outside. */
KT_ControlFactory KT_builtInControlFactory(int32_t index);
/** Registers every built-in type in order, then the types that came after the table
 *  ("MultiKnob"), so the table keeps its places (the registry refuses, with a warning, a type
 *  it knows already). */
void KT_registerBuiltInControlTypes(KT_View_ControlsRegistrar& registry);
