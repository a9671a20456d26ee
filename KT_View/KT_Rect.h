#pragma once
/** A rectangle of the drawing code: control bounds, clip and dirty rectangles. */
struct KT_Rect {
    float x = 0.f;
    float y = 0.f;
    float w = 0.f;
    float h = 0.f;
};
