// zarn-image-gen: draws the editor skin's pictures (knob film strip, button states, keyboard,
// panel background) with the editor's own drawing context and writes them as RGBA PNG files;
// the knob's frames also one file each in "Animations/knobstrip_rot<sweep>/".
//   zarn-image-gen OUTPUT_FOLDER
// The build runs it into the plug-in's data folders, so the repository keeps the recipe only.
// Everything drawn is a function of the constants below: the same files come out on every run.
//
// The shipped skin's knobs and buttons use the value-arc strip ("Animations/knobarc/") and the
// button states. They are drawn at twice the controls' size (a 28 x 28 knob, a 26 x 12 button),
// so that 200 % shows them 1:1 and 100 % averages two by two; the arc strip's frames are drawn
// plainly (no "_rot" in its name), the nearest frame for the value, so the arc always starts at
// its track's end.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "tools/PngWriter.h"
#include "tools/TemporaryHome.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Knob film strip: frame i shows the pointer at kKnobStart + i * kKnobSweep / (frames - 1).
constexpr int kKnobFrames = 61;
constexpr int kKnobSize = 48;
constexpr int kKnobSweep = 300;
constexpr float kKnobStart = -150.f;

// The skin's knob with its value arc: frame i shows the value i / (frames - 1) over 270 degrees
// from -135 (the knob control's own sweep), in the drawn knob's colours.
constexpr int kArcFrames = 65;
constexpr int kArcSize = 56;
constexpr float kArcStart = -135.f;
constexpr float kArcSweep = 270.f;

// Twice the skin's button (26 x 12).
constexpr int kButtonWidth = 52;
constexpr int kButtonHeight = 24;

// Keyboard: 36 white keys from C (five octaves and the top C), drawn at twice a 20 x 100 key so
// that 200 % shows them 1:1. The black keys are 65 % as long as the white ones and sit where the
// keyboard control's hit test places them by default: their centres at 0.13, 0.3, 0.55, 0.71 and
// 0.87 of the octave. A felt strip runs along the back of every key.
constexpr int kWhiteKeys = 36;
constexpr int kWhiteWidth = 40;
constexpr int kWhiteHeight = 200;
constexpr int kBlackWidth = 24;
constexpr int kBlackHeight = 130;
constexpr int kFeltHeight = 8;
constexpr float kBlackCentres[5] = { 0.13f, 0.3f, 0.55f, 0.71f, 0.87f };

constexpr int kPanelSize = 512;

struct Rgba {
    float r, g, b, a;
};

Rgba mix(const Rgba& x, const Rgba& y, float t)
{
    return { x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
        x.a + (y.a - x.a) * t };
}

void paint(KT_AGG_Context& c, const Rgba& colour)
{
    c.setColourRGBA(colour.r, colour.g, colour.b, colour.a);
}

/** Half the width of a rounded rectangle's row at height y (x0, y0 its top left corner). */
float roundedHalfWidth(float w, float h, float radius, bool roundTop, bool roundBottom, float y)
{
    float inset = 0.f;
    float d = -1.f;
    if (roundTop && y < radius)
        d = radius - y;
    else if (roundBottom && y > h - radius)
        d = y - (h - radius);
    if (d > 0.f)
        inset = radius - std::sqrt(std::max(0.f, radius * radius - d * d));
    return w * 0.5f - inset;
}

/** A rounded rectangle filled with a vertical gradient, drawn in strips of whole device pixel rows
    (so that no seam is blended twice) with only the curved sides and the cut top and bottom
    anti-aliased. Strips are split finer along the corners for a smooth edge. */
void fillRoundedGradient(KT_AGG_Context& c, float x, float y, float w, float h, float radius,
    const Rgba& top, const Rgba& bottom, bool roundTop = true, bool roundBottom = true)
{
    const int first = int(std::floor(y));
    const int last = int(std::ceil(y + h));
    for (int row = first; row < last; ++row) {
        const float y0 = std::max(float(row), y) - y;
        const float y1 = std::min(float(row + 1), y + h) - y;
        if (y1 <= y0)
            continue;
        paint(c, mix(top, bottom, std::clamp((y0 + y1) * 0.5f / h, 0.f, 1.f)));
        constexpr int kSteps = 4;
        KT_Point points[2 * (kSteps + 1)];
        for (int s = 0; s <= kSteps; ++s) {
            const float yy = y0 + (y1 - y0) * float(s) / kSteps;
            const float half = roundedHalfWidth(w, h, radius, roundTop, roundBottom, yy);
            points[s] = { x + w * 0.5f + half, y + yy };
            points[2 * kSteps + 1 - s] = { x + w * 0.5f - half, y + yy };
        }
        c.fillPolygon(points, 2 * (kSteps + 1));
    }
}

/** A disc filled with a vertical gradient (rows of the circle). */
void fillDiscGradient(
    KT_AGG_Context& c, float cx, float cy, float radius, const Rgba& top, const Rgba& bottom)
{
    fillRoundedGradient(
        c, cx - radius, cy - radius, 2.f * radius, 2.f * radius, radius, top, bottom);
}

bool write(const KT_AGG_Context& c, const std::string& folder, const std::string& name)
{
    std::string error;
    if (!ZarnPng::writeBgraWithAlpha(folder + "/" + name,
            reinterpret_cast<const uint8_t*>(c.getPixels()), c.getWidth(), c.getHeight(),
            c.getStride() * 4, error)) {
        std::fprintf(stderr, "zarn-image-gen: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Knob ------------------------------------------------------------------------------------------

void drawKnobFrame(KT_AGG_Context& c, float top, float degrees)
{
    const float s = float(kKnobSize);
    const float cx = s * 0.5f;
    const float cy = top + s * 0.5f;
    // A soft shadow below, the ring, the body lit from above.
    paint(c, { 0.f, 0.f, 0.f, 0.18f });
    c.fillCircle({ cx, cy + 1.5f }, s * 0.46f);
    paint(c, { 0.f, 0.f, 0.f, 0.25f });
    c.fillCircle({ cx, cy + 1.f }, s * 0.44f);
    fillDiscGradient(
        c, cx, cy, s * 0.43f, { 0.36f, 0.37f, 0.40f, 1.f }, { 0.13f, 0.13f, 0.15f, 1.f });
    fillDiscGradient(
        c, cx, cy, s * 0.39f, { 0.10f, 0.10f, 0.11f, 1.f }, { 0.20f, 0.20f, 0.22f, 1.f });
    fillDiscGradient(
        c, cx, cy, s * 0.36f, { 0.22f, 0.22f, 0.24f, 1.f }, { 0.12f, 0.12f, 0.13f, 1.f });
    // The pointer: a bright bar from near the centre to the rim, with a faint glow beside it.
    const double a = double(degrees) * kPi / 180.0;
    const float dx = float(std::sin(a));
    const float dy = float(-std::cos(a));
    const float inner = s * 0.12f;
    const float outer = s * 0.34f;
    auto bar = [&](float halfWidth, const Rgba& colour) {
        const float nx = -dy * halfWidth;
        const float ny = dx * halfWidth;
        const KT_Point points[4] = { { cx + dx * inner + nx, cy + dy * inner + ny },
            { cx + dx * outer + nx, cy + dy * outer + ny },
            { cx + dx * outer - nx, cy + dy * outer - ny },
            { cx + dx * inner - nx, cy + dy * inner - ny } };
        paint(c, colour);
        c.fillPolygon(points, 4);
    };
    bar(s * 0.045f, { 1.f, 0.70f, 0.30f, 0.30f });
    bar(s * 0.024f, { 1.f, 0.96f, 0.90f, 1.f });
    paint(c, { 1.f, 0.96f, 0.90f, 1.f });
    c.fillCircle({ cx + dx * outer, cy + dy * outer }, s * 0.024f);
}

bool writeKnob(const std::string& folder)
{
    KT_AGG_Context c(kKnobSize, kKnobSize * kKnobFrames);
    for (int i = 0; i < kKnobFrames; ++i) {
        const float degrees = kKnobStart + float(i) * float(kKnobSweep) / float(kKnobFrames - 1);
        drawKnobFrame(c, float(i * kKnobSize), degrees);
    }
    const std::string sweep = "_rot" + std::to_string(kKnobSweep);
    if (!write(c, folder, "knob" + sweep + ".png"))
        return false;
    // The same frames one file each: the image folders' film strip of the skin
    // ("Animations/<strip>/", frames in name order).
    const std::string strip = folder + "/Animations/knobstrip" + sweep;
    std::error_code failure;
    std::filesystem::create_directories(strip, failure);
    for (int i = 0; i < kKnobFrames; ++i) {
        KT_AGG_Context frame(kKnobSize, kKnobSize);
        for (int y = 0; y < kKnobSize; ++y)
            std::copy_n(c.getPixels() + size_t(i * kKnobSize + y) * size_t(c.getStride()),
                kKnobSize, frame.getPixels() + size_t(y) * size_t(frame.getStride()));
        char name[32];
        std::snprintf(name, sizeof(name), "knob_%02d.png", i);
        if (!write(frame, strip, name))
            return false;
    }
    return true;
}

/** An 8-bit colour (0xRRGGBB) at full opacity. */
Rgba hex(uint32_t rgb, float alpha = 1.f)
{
    return { float((rgb >> 16) & 0xFF) / 255.f, float((rgb >> 8) & 0xFF) / 255.f,
        float(rgb & 0xFF) / 255.f, alpha };
}

/** One frame of the value-arc knob, `share` of the way round, in a kArcSize square. */
void drawArcKnobFrame(KT_AGG_Context& c, float share)
{
    const float u = float(kArcSize) / 28.f; // pixels per skin unit
    const KT_Point centre { kArcSize * 0.5f, kArcSize * 0.5f };
    const float outer = 13.6f * u;
    const float ring = 2.6f * u;
    const float inner = outer - ring;
    const float body = inner - 1.4f * u;
    const float end = kArcStart + kArcSweep;
    const float angle = kArcStart + share * kArcSweep;

    // The track, a hair darker at its edges, and the value's part of it in the skin's orange.
    paint(c, hex(0x1C2027));
    c.drawArc(centre, inner - 0.35f * u, outer + 0.35f * u, kArcStart, end);
    paint(c, hex(0x3A414C));
    c.drawArc(centre, inner, outer, kArcStart, end);
    if (share > 0.f) {
        paint(c, hex(0xE08A2C));
        c.drawArc(centre, inner, outer, kArcStart, angle);
        // A lighter middle line keeps the arc bright on dark panels.
        paint(c, hex(0xF4A848, 0.55f));
        c.drawArc(centre, inner + ring * 0.35f, outer - ring * 0.35f, kArcStart, angle);
    }

    // The body: a soft shadow, a rim lit from above, a face with a gentle gradient.
    paint(c, { 0.f, 0.f, 0.f, 0.35f });
    c.fillCircle({ centre.x, centre.y + 0.6f * u }, body + 0.3f * u);
    fillDiscGradient(c, centre.x, centre.y, body, hex(0x6A7588), hex(0x232830));
    fillDiscGradient(c, centre.x, centre.y, body - 0.8f * u, hex(0x3A414D), hex(0x1E2228));
    // A faint highlight on the upper face.
    paint(c, { 1.f, 1.f, 1.f, 0.05f });
    c.fillCircle({ centre.x, centre.y - body * 0.25f }, body * 0.6f);

    // The pointer: a light bar from the face's middle to near its rim, rounded at both ends.
    const double a = double(angle) * kPi / 180.0;
    const float dx = float(std::sin(a));
    const float dy = float(-std::cos(a));
    const float from = body * 0.22f;
    const float to = body - 1.3f * u;
    const float width = 1.7f * u;
    const KT_Point p0 { centre.x + dx * from, centre.y + dy * from };
    const KT_Point p1 { centre.x + dx * to, centre.y + dy * to };
    paint(c, { 0.f, 0.f, 0.f, 0.30f });
    c.drawLine({ p0.x, p0.y + 0.4f * u }, { p1.x, p1.y + 0.4f * u }, width + 0.6f * u);
    paint(c, hex(0xF2F2F2));
    c.drawLine(p0, p1, width);
    c.fillCircle(p0, width * 0.5f);
    c.fillCircle(p1, width * 0.5f);
}

bool writeArcKnob(const std::string& folder)
{
    const std::string strip = folder + "/Animations/knobarc";
    std::error_code failure;
    std::filesystem::create_directories(strip, failure);
    for (int i = 0; i < kArcFrames; ++i) {
        KT_AGG_Context frame(kArcSize, kArcSize);
        drawArcKnobFrame(frame, float(i) / float(kArcFrames - 1));
        char name[32];
        std::snprintf(name, sizeof(name), "knobarc_%03d.png", i);
        if (!write(frame, strip, name))
            return false;
    }
    return true;
}

// Buttons ---------------------------------------------------------------------------------------

/** A button state: a rounded cell with a rim lit from above; on, it glows in the skin's orange
    (the control draws its text over it, dark on the lit state). */
bool writeButton(const std::string& folder, bool on)
{
    const float w = float(kButtonWidth);
    const float h = float(kButtonHeight);
    const float u = h / 12.f; // pixels per skin unit
    KT_AGG_Context c(kButtonWidth, kButtonHeight);
    const float radius = 2.5f * u;
    if (on) {
        fillRoundedGradient(c, 0.f, 0.f, w, h, radius, hex(0xFFC060), hex(0xA85E14));
        fillRoundedGradient(
            c, u, u, w - 2.f * u, h - 2.f * u, radius - u, hex(0xF2AE4A), hex(0xD88424));
        // A soft sheen on the upper half.
        fillRoundedGradient(c, 1.5f * u, 1.2f * u, w - 3.f * u, h * 0.42f, radius - u,
            hex(0xFFFFFF, 0.22f), hex(0xFFFFFF, 0.04f), true, false);
    } else {
        fillRoundedGradient(c, 0.f, 0.f, w, h, radius, hex(0x667083), hex(0x2A2F38));
        fillRoundedGradient(
            c, u, u, w - 2.f * u, h - 2.f * u, radius - u, hex(0x272C34), hex(0x1A1E24));
    }
    return write(c, folder, on ? "button_on.png" : "button_off.png");
}

// Keyboard --------------------------------------------------------------------------------------

/** The left edge of black key b (C sharp, D sharp, F sharp, G sharp, A sharp) in its octave, on
    a whole pixel. */
float blackLeft(int b)
{
    return std::round(kBlackCentres[b] * float(7 * kWhiteWidth) - float(kBlackWidth) * 0.5f);
}

/** How far the black keys reach into white key k (0 C ... 6 B) of an octave from its left and
    from its right. */
void whiteNotches(int k, float& left, float& right)
{
    const float x0 = float(k * kWhiteWidth);
    const float x1 = x0 + float(kWhiteWidth);
    left = 0.f;
    right = 0.f;
    for (int b = 0; b < 5; ++b) {
        const float b0 = blackLeft(b);
        const float b1 = b0 + float(kBlackWidth);
        if (b0 <= x0 && b1 > x0)
            left = std::max(left, b1 - x0);
        if (b0 < x1 && b1 >= x1)
            right = std::max(right, x1 - b0);
    }
}

constexpr const char* kPressedWhiteNames[7] = { "key_cp.png", "key_dp.png", "key_ep.png",
    "key_fp.png", "key_gp.png", "key_ap.png", "key_hp.png" };
constexpr const char* kPressedBlackNames[5]
    = { "key_csp.png", "key_dsp.png", "key_fsp.png", "key_gsp.png", "key_asp.png" };

/** The felt strip along the back of a key, `w` wide at x. */
void drawFelt(KT_AGG_Context& c, float x, float w)
{
    paint(c, hex(0x0B0D10));
    c.fillRect({ x, 0.f, w, float(kFeltHeight) });
}

/** A white key at x, its top cut where black keys lie over it (`notchLeft`, `notchRight` wide);
    ivory at rest, the skin's orange when pressed (shorter, its face lower). */
void drawWhiteKey(
    KT_AGG_Context& c, float x, float notchLeft, float notchRight, bool pressed, bool board)
{
    const float w = float(kWhiteWidth);
    const float h = float(kWhiteHeight);
    // One pixel of the case shows between two keys, at the right of each.
    const float left = x;
    const float right = x + w - 1.f;
    const Rgba top = pressed ? hex(0xE89A45) : hex(0xCFCCC4);
    const Rgba bottom = pressed ? hex(0xF6BE78) : hex(0xF6F4EE);
    const float face = pressed ? h - 4.f : h - 10.f;
    const int rows = int(face);
    for (int row = kFeltHeight; row < rows; ++row) {
        const float y0 = float(row);
        const bool upper = y0 < float(kBlackHeight) + 2.f;
        // On the board the black keys cover the notches; a pressed key leaves them clear.
        const float l = upper && !board ? x + notchLeft : left;
        const float r = upper && !board ? x + w - notchRight : right;
        paint(c, mix(top, bottom, float(row - kFeltHeight) / float(rows - kFeltHeight - 1)));
        // The front corners are rounded a little.
        const float inset = row >= rows - 4 ? float(row - (rows - 4)) * 0.8f : 0.f;
        const KT_Point points[4] = { { std::max(l, left) + inset, y0 },
            { std::min(r, right) - inset, y0 }, { std::min(r, right) - inset, y0 + 1.f },
            { std::max(l, left) + inset, y0 + 1.f } };
        c.fillPolygon(points, 4);
    }
    // The front edge: a lip below the face, darker at rest, the deep orange pressed.
    fillRoundedGradient(c, left, face, right - left, h - face, 3.f,
        pressed ? hex(0xD88424) : hex(0xB4B1A9), pressed ? hex(0xA85E14) : hex(0x8E8B84), false,
        true);
    // The felt over the key's back end, where the notches leave it.
    const float feltLeft = board ? x : x + notchLeft;
    const float feltRight = board ? x + w : x + w - notchRight;
    drawFelt(c, feltLeft, feltRight - feltLeft);
}

/** A black key at x: a dark body, its top face lit from the front; pressed, the face glows in
    the skin's orange and shows less of the front bevel. The felt covers its back end. */
void drawBlackKey(KT_AGG_Context& c, float x, bool pressed)
{
    const float w = float(kBlackWidth);
    const float h = float(kBlackHeight);
    fillRoundedGradient(c, x, 0.f, w, h, 3.f, pressed ? hex(0x6A3A0E) : hex(0x0E1013),
        pressed ? hex(0x8A4A10) : hex(0x15171B), false, true);
    const float bevel = pressed ? 6.f : 14.f;
    fillRoundedGradient(c, x + 3.f, 0.f, w - 6.f, h - bevel, 2.f,
        pressed ? hex(0xC87420) : hex(0x22262D), pressed ? hex(0xF0A048) : hex(0x3C424C), false,
        true);
    drawFelt(c, x, w);
}

bool writeKeyboard(const std::string& folder)
{
    const int width = kWhiteKeys * kWhiteWidth;
    KT_AGG_Context board(width, kWhiteHeight);
    paint(board, hex(0x15181D));
    board.fillRect({ 0.f, 0.f, float(width), float(kWhiteHeight) });
    for (int i = 0; i < kWhiteKeys; ++i)
        drawWhiteKey(board, float(i * kWhiteWidth), 0.f, 0.f, false, true);
    for (int octave = 0; octave * 7 < kWhiteKeys - 1; ++octave)
        for (int b = 0; b < 5; ++b)
            drawBlackKey(board, float(octave * 7 * kWhiteWidth) + blackLeft(b), false);
    if (!write(board, folder, "KeyboardBackground.png"))
        return false;

    KT_AGG_Context plain(kWhiteWidth, kWhiteHeight);
    drawWhiteKey(plain, 0.f, 0.f, 0.f, false, false);
    if (!write(plain, folder, "key_wp.png"))
        return false;
    for (int k = 0; k < 7; ++k) {
        float left = 0.f;
        float right = 0.f;
        whiteNotches(k, left, right);
        KT_AGG_Context key(kWhiteWidth, kWhiteHeight);
        drawWhiteKey(key, 0.f, left, right, true, false);
        if (!write(key, folder, kPressedWhiteNames[k]))
            return false;
    }
    for (const char* name : kPressedBlackNames) {
        KT_AGG_Context key(kBlackWidth, kBlackHeight);
        drawBlackKey(key, 0.f, true);
        if (!write(key, folder, name))
            return false;
    }
    return true;
}

// Panel -----------------------------------------------------------------------------------------

bool writeBackground(const std::string& folder)
{
    KT_AGG_Context c(kPanelSize, kPanelSize);
    const Rgba top { 0.165f, 0.17f, 0.185f, 1.f };
    const Rgba bottom { 0.10f, 0.105f, 0.115f, 1.f };
    for (int y = 0; y < kPanelSize; ++y) {
        paint(c, mix(top, bottom, float(y) / float(kPanelSize - 1)));
        c.fillRect({ 0.f, float(y), float(kPanelSize), 1.f });
    }
    // A faint fixed grain (a fixed-seed generator) so that large areas do not band.
    uint32_t seed = 0x2545F491u;
    for (int y = 0; y < c.getHeight(); ++y) {
        auto* row = reinterpret_cast<uint8_t*>(c.getPixels() + size_t(y) * size_t(c.getStride()));
        for (int x = 0; x < c.getWidth(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int delta = int((seed >> 24) % 5u) - 2;
            for (int k = 0; k < 3; ++k) {
                const int v = int(row[x * 4 + k]) + delta;
                row[x * 4 + k] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }
    return write(c, folder, "background.png");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf("usage: zarn-image-gen OUTPUT_FOLDER\nWrites the editor's pictures into "
                    "OUTPUT_FOLDER.\n");
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: zarn-image-gen OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The framework's log goes to a home of its own, not the user's (the build runs this tool).
    ZarnTool::TemporaryHome home("zarn-image-gen");
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        std::fprintf(stderr, "zarn-image-gen: cannot make '%s': %s\n", folder.c_str(),
            failure.message().c_str());
        return 1;
    }
    const bool done = writeKnob(folder) && writeArcKnob(folder) && writeButton(folder, false)
        && writeButton(folder, true) && writeKeyboard(folder) && writeBackground(folder);
    return done ? 0 : 1;
}
