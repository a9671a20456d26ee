#pragma once
/**
 * One control type from one descriptor: the type record the registry copies (name, default
 * size, label code), the factory that makes the type (and that a copy uses), and the name a new
 * control of it takes. A control class declares it with `KT_CONTROL_TYPE()` among its public
 * members, defines it with `KT_DEFINE_CONTROL_TYPE(Class, descriptor...)` in its source file,
 * calls `KT_adoptControlType(*this)` in its constructor, and takes a row of the built-in table
 * (KT_BuiltInControls.cpp).
 *
 * Thread contract: descriptors are constant; controls are made on the UI thread.
 */
#include "KT_Editor/Control/KT_ControlRegistry.h"

#include <cstdint>

/** What a control type is; constant-initialised, so the built-in table may read it at any time. */
struct KT_ControlDescriptor {
    const char* name;
    float width;
    float height;
    /** Where the automatic name label goes (0: none). */
    int32_t labelCode;
    /** Holds child controls (panes, racks, layouts). */
    bool container;
    /** A new control's name: "<namePrefix> <object id>", or the prefix alone when not
     *  `numbered`; null: the control names itself. */
    const char* namePrefix;
    bool numbered;
};

/** The type record of a descriptor with its factory. */
KT_ControlTypeInfo KT_makeControlTypeInfo(
    const KT_ControlDescriptor& descriptor, KT_ControlFactory factory);

/** Gives a new control the name its descriptor asks for (see `namePrefix`). */
void KT_nameNewControl(KT_ViewControl& control, const KT_ControlDescriptor& descriptor);

/** How the factory of a type makes its control: with (view manager, bounds). A type that needs
 *  more (other constructor arguments, a step after construction) specialises it in its source
 *  file before `KT_DEFINE_CONTROL_TYPE`. */
template <class Control> struct KT_ControlMaker {
    static Control* make(KT_ViewMan* viewMan, const KT_Rect& bounds)
    {
        return new Control(viewMan, bounds);
    }
};

/** From a control's constructor: its type's factory as its creator (copies are made as the same
 *  type) and the name its descriptor gives. A variant's factory does the same with its own
 *  descriptor through `KT_adoptControlVariant`. */
template <class Control> void KT_adoptControlType(Control& control)
{
    control.setCreator(&Control::create);
    KT_nameNewControl(control, Control::kDescriptor);
}

/** The creator and name of a variant type, from the variant's factory. */
void KT_adoptControlVariant(
    KT_ViewControl& control, const KT_ControlDescriptor& descriptor, KT_ControlFactory factory);

/** In a control class's public members: its descriptor, factory and type record. */
#define KT_CONTROL_TYPE_MEMBERS()                                                                  \
    static const KT_ControlDescriptor kDescriptor;                                                 \
    static KT_ViewControl* create(KT_ViewMan* viewMan, const KT_Rect& bounds);                     \
    static const KT_ControlTypeInfo& typeInfo();

/** The same, with the type record as the control's type (a class of one type). */
#define KT_CONTROL_TYPE()                                                                          \
    KT_CONTROL_TYPE_MEMBERS()                                                                      \
    const KT_ControlTypeInfo* getTypeName() const override                                         \
    {                                                                                              \
        return &typeInfo();                                                                        \
    }

/** In the class's source file: the descriptor's fields in order after the class. The factory
 *  makes the class through `KT_ControlMaker`. */
#define KT_DEFINE_CONTROL_TYPE(Class, ...)                                                         \
    const KT_ControlDescriptor Class::kDescriptor { __VA_ARGS__ };                                 \
    KT_ViewControl* Class::create(KT_ViewMan* viewMan, const KT_Rect& bounds)                      \
    {                                                                                              \
        return KT_ControlMaker<Class>::make(viewMan, bounds);                                      \
    }                                                                                              \
    const KT_ControlTypeInfo& Class::typeInfo()                                                    \
    {                                                                                              \
        static const KT_ControlTypeInfo record = KT_makeControlTypeInfo(kDescriptor, &create);     \
        return record;                                                                             \
    }

/** A further type a class makes through a factory of its own (a variant of the class's type):
 *  its descriptor and type record, named as the class declares them. */
#define KT_DEFINE_CONTROL_VARIANT(Class, descriptorName, typeInfoName, factory, ...)               \
    const KT_ControlDescriptor Class::descriptorName { __VA_ARGS__ };                              \
    const KT_ControlTypeInfo& Class::typeInfoName()                                                \
    {                                                                                              \
        static const KT_ControlTypeInfo record = KT_makeControlTypeInfo(descriptorName, factory);  \
        return record;                                                                             \
    }
