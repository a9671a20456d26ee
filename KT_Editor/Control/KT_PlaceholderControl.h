#pragma once
/**
 * `KT_PlaceholderControl`: what each built-in control type is made as until its real control
 * exists. It has the type's default size and one port that accepts every parameter type, and
 * draws honestly what it is: a framed box with its type name, its port's value (through the
 * port's formatter) and a thin bar showing where the value sits in its range. Container types
 * ("Pane" and the like) are panels that hold children and show their text as a title; the root
 * pane paints the editor's background. A "Label" draws only its text.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>

class KT_PlaceholderControl : public KT_ViewControl {
public:
    /** A control of built-in type `typeIndex` (a row of `KT_builtInControlType`). */
    KT_PlaceholderControl(KT_ViewMan* viewMan, const KT_Rect& bounds, int32_t typeIndex);

    const KT_ControlTypeInfo* getTypeName() const override;
    int32_t getTypeIndex() const { return mTypeIndex; }
    bool isLabel() const;
    void setText(const char* text) override;
    void draw(KT_Context& context) override;
    /** A "Label" keeps its text as the property "text" (so a skin carries it); others have none. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    void propertyApplied(const char* name) override;

    /** The static record of built-in type `typeIndex` (null outside the table). */
    static const KT_ControlTypeInfo* typeInfo(int32_t typeIndex);

private:
    void drawContainer(KT_Context& context);
    void drawLabel(KT_Context& context);
    void drawBox(KT_Context& context);

    int32_t mTypeIndex;
    /** The label's text as its property reads and writes it (kept equal to the text). */
    char mTextProperty[128] {};
};
