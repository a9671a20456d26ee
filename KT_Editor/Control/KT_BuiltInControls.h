#pragma once
/**
 * The built-in control types: one table (KT_BuiltInControls.cpp) of every control type in
 * registration order, each row the type's descriptor (name, default size, label placement code,
 * whether it holds children), its factory and its control's size. 69 of the 77 built-in types
 * are made as their real control; the other 8 ("LayerSelector", "PresetTagger", "Keyboard",
 * "SnapshotDial", "GenericStep", "PreferencesMenu", "TagFilter", "PresetInspector") are made as
 * a `KT_PlaceholderControl`. Each type has a factory of its own, so a copy (`clone`) is made as
 * the same type. One type came after the built-in list ("MultiKnob"): it is the table's last
 * row, registered after the others, and is no built-in type.
 *
 * A new control: `KT_CONTROL_TYPE()` in its class, `KT_DEFINE_CONTROL_TYPE` in its source file
 * (KT_ControlType.h), `KT_adoptControlType(*this)` in its constructor, and its row here.
 *
 * Thread contract: the table is constant; registration runs on the UI thread.
 */
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ControlType.h"

#include <cstdint>

/** One built-in type: its descriptor. */
using KT_BuiltInControlType = KT_ControlDescriptor;

/** The number of built-in types (77). */
int32_t KT_numBuiltInControlTypes();
/** Row `index` (0 to count - 1) in registration order, or null outside. */
const KT_BuiltInControlType* KT_builtInControlType(int32_t index);
/** The row of that exact type name, or null. */
const KT_BuiltInControlType* KT_findBuiltInControlType(const char* name);
/** The factory of row `index`, or null outside. */
KT_ControlFactory KT_builtInControlFactory(int32_t index);
/** Registers every type of the table in order, the built-in types first and then the one that
 *  came after them, so the table keeps its places (the registry refuses, with a warning, a type
 *  it knows already). */
void KT_registerBuiltInControlTypes(KT_View_ControlsRegistrar& registry);
