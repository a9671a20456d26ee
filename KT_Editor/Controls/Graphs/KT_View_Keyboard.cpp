#include "KT_Editor/Controls/Graphs/KT_View_Keyboard.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_TypedValueEntry.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr KT_SlotName kKbdColourSlots[] = { "Background", "Border", "Value" };
constexpr KT_SlotName kKbdGraphicSlots[KT_View_KeyboardV2::kNumGraphicSlots]
    = { "KeyboardBackground", "KeyboardValue", "KeyboardHandle", "key_wp", "key_cp", "key_csp",
          "key_dp", "key_dsp", "key_ep", "key_fp", "key_fsp", "key_gp", "key_gsp", "key_ap",
          "key_asp", "key_hp" };
constexpr int32_t kKbdMeterTypes[] = { kPortMeter };
constexpr int32_t kKbdDiscreteTypes[] = { kPortDiscrete };
constexpr int32_t kKbdArrayTypes[] = { kPortComplex };
constexpr KT_PortDefinition kKbdPorts[] = {
    { 0, "KeyMeter", 1, kKbdMeterTypes },
    { 1, "VelMeter", 1, kKbdMeterTypes },
    { 2, "InternalKey", 1, kKbdDiscreteTypes },
    { 3, "InternalVel", 1, kKbdDiscreteTypes },
    { 4, "KeyPressed", 1, kKbdArrayTypes },
};

/** Pitch classes C to B: black or white. */
constexpr bool kKbdBlack[12]
    = { false, true, false, true, false, false, true, false, true, false, true, false };
/** White key k of an octave (0 to 6): its pitch class. */
constexpr int32_t kKbdWhiteClass[7] = { 0, 2, 4, 5, 7, 9, 11 };
/** The black pitch classes in the order of the position properties. */
constexpr int32_t kKbdBlackClass[5] = { 1, 3, 6, 8, 10 };
constexpr const char* kKbdPositionNames[5]
    = { "cs_pos_norm", "ds_pos_norm", "fs_pos_norm", "gs_pos_norm", "as_pos_norm" };
constexpr float kKbdDefaultPositions[5] = { 0.13f, 0.3f, 0.55f, 0.71f, 0.87f };
/** Octaves a point may lie beyond the first: more would pass note 127 anyway. */
constexpr int32_t kKbdMaxOctaves = 12;
/** The most white keys a background may give (beyond them no note is below 128). */
constexpr int32_t kKbdMaxWhiteKeys = 128;
/** In the vector look a black key is this share of a white key wide. */
constexpr float kKbdBlackShare = 0.6f;

// The editor's palette (the knob's): case, ivory, black keys, the orange accent.
constexpr uint32_t kKbdCase = 0x15181DFF;
constexpr uint32_t kKbdFelt = 0x0B0D10FF;
constexpr uint32_t kKbdAccent = 0xE08A2CFF;
constexpr uint32_t kKbdIvoryBack = 0xCFCCC4FF;
constexpr uint32_t kKbdIvoryFront = 0xF6F4EEFF;
constexpr uint32_t kKbdIvoryLip = 0xB4B1A9FF;
constexpr uint32_t kKbdLitBack = 0xE89A45FF;
constexpr uint32_t kKbdLitFront = 0xF6BE78FF;
constexpr uint32_t kKbdBlackBody = 0x101216FF;
constexpr uint32_t kKbdBlackFaceBack = 0x262A31FF;
constexpr uint32_t kKbdBlackFaceFront = 0x3C424CFF;
constexpr uint32_t kKbdLitBlackBody = 0x8A4A10FF;
constexpr uint32_t kKbdLitBlackFaceBack = 0xC87420FF;
constexpr uint32_t kKbdLitBlackFaceFront = 0xF0A048FF;

/** The colour between a and b (0xRRGGBBAA) at t (0 to 1). */
uint32_t kbdMix(uint32_t a, uint32_t b, float t)
{
    t = std::clamp(t, 0.f, 1.f);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float x = float((a >> shift) & 0xFF);
        const float y = float((b >> shift) & 0xFF);
        out |= uint32_t(std::lround(x + (y - x) * t)) << shift;
    }
    return out;
}

/** A rectangle filled with a vertical gradient in whole bands of about two units. */
void kbdFillGradient(KT_Context& context, const KT_Rect& r, uint32_t top, uint32_t bottom)
{
    if (r.w <= 0.f || r.h <= 0.f)
        return;
    const int bands = std::clamp(int(r.h / 2.f), 1, 64);
    const float step = r.h / float(bands);
    for (int i = 0; i < bands; ++i) {
        context.setColour(kbdMix(top, bottom, bands > 1 ? float(i) / float(bands - 1) : 0.f));
        context.fillRect({ r.x, r.y + step * float(i), r.w, step + (i + 1 < bands ? 0.05f : 0.f) });
    }
}

bool kbdReadFloat(const char* text, float& out)
{
    float value = 0.f;
    if (text == nullptr || std::sscanf(text, "%f", &value) != 1 || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

} // namespace

KT_DEFINE_CONTROL_TYPE(
    KT_View_KeyboardV2, "KeyboardV2", 720.f, 108.f, 23, false, "KeyboardV2", true)

KT_View_KeyboardV2::KT_View_KeyboardV2(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(
        0, 5, kKbdPorts, 0, nullptr, 3, kKbdColourSlots, kNumGraphicSlots, kKbdGraphicSlots, true);
    KT_adoptControlType(*this);
    mAllKeys.fill(0xFF);
    computeLayout();
}

// ---- layout and hit test ------------------------------------------------------------------------

float KT_View_KeyboardV2::separation() const
{
    const float s = mRelHeightSeparation;
    return s > 0.f && s < 1.f ? s : kDefaultSeparation;
}

void KT_View_KeyboardV2::computeLayout()
{
    const KT_Graphic* background = getSlotGraphic(kGraphicBackground);
    const KT_Graphic* white = getSlotGraphic(kGraphicWhiteKey);
    const float height = mBounds.h;
    const bool pictures = background != nullptr && white != nullptr && white->getWidth() > 0.f
        && white->getHeight() > 0.f && background->getWidth() > 0.f && height > 0.f;
    // Widths are taken only when they are usable numbers: the hit test divides by them.
    auto usable = [](float width) { return std::isfinite(width) && width > 0.f; };
    if (pictures) {
        const float scale = height / white->getHeight();
        const float whites = background->getWidth() / white->getWidth();
        const float whiteWidth = white->getWidth() * scale;
        if (usable(scale) && std::isfinite(whites) && usable(7.f * whiteWidth)) {
            mKeyScale = scale;
            mWhiteKeyCount = int32_t(std::clamp(whites, 0.f, float(kKbdMaxWhiteKeys)));
            mKeyCount = (mWhiteKeyCount / 7) * 12 + 1;
            mWhiteKeyWidth = whiteWidth;
            mOctaveWidth = 7.f * mWhiteKeyWidth;
            mHasLayout = true;
        }
    } else if (!mHasLayout) {
        // The vector look: five octaves and the top C over the bounds.
        mKeyScale = 1.f;
        mWhiteKeyCount = kFallbackWhiteKeys;
        mKeyCount = (mWhiteKeyCount / 7) * 12 + 1;
        mWhiteKeyWidth = usable(mBounds.w) ? mBounds.w / float(kFallbackWhiteKeys) : 20.f;
        mOctaveWidth = 7.f * mWhiteKeyWidth;
    }
    const KT_Graphic* blackKey = getSlotGraphic(kGraphicPressedCSharp);
    if (mHasLayout && blackKey != nullptr && usable(blackKey->getWidth() * mKeyScale)) {
        mBlackKeyWidth = blackKey->getWidth() * mKeyScale;
        mBlackFromPicture = true;
    } else if (!mBlackFromPicture) {
        mBlackKeyWidth = mWhiteKeyWidth * kKbdBlackShare;
    }
    for (int32_t k = 0; k < 7; ++k)
        mKeyOffsets[size_t(kKbdWhiteClass[k])] = float(k) * mWhiteKeyWidth;
    for (int32_t b = 0; b < 5; ++b)
        mKeyOffsets[size_t(kKbdBlackClass[b])]
            = mBlackKeyPositions[size_t(b)] * mOctaveWidth - mBlackKeyWidth * 0.5f;
    mBlackKeyBottom = std::floor(separation() * std::max(height, 0.f));
}

int32_t KT_View_KeyboardV2::getHighestNote() const
{
    return std::min(kLowestNote - 1 + mKeyCount, kHighestMidiNote);
}

bool KT_View_KeyboardV2::isBlackKey(int32_t note)
{
    return note >= 0 && kKbdBlack[note % 12];
}

int32_t KT_View_KeyboardV2::noteFromPoint(const KT_Point& point) const
{
    if (!(mOctaveWidth > 0.f) || !(mWhiteKeyWidth > 0.f) || !std::isfinite(mOctaveWidth)
        || !std::isfinite(point.x) || !std::isfinite(point.y))
        return -1;
    // Left of the first key counts as its left edge.
    float x = std::max(point.x - mBounds.x, 0.f);
    const float y = point.y - mBounds.y;
    const int32_t octaves = int32_t(std::min(x / mOctaveWidth, float(kKbdMaxOctaves)));
    x = std::clamp(x - float(octaves) * mOctaveWidth, 0.f, mOctaveWidth);
    const int32_t octave = 3 + octaves;
    int32_t pitchClass = 11;
    if ((x < mWhiteKeyWidth && octaves == mWhiteKeyCount / 7) || y > mBlackKeyBottom) {
        pitchClass = kKbdWhiteClass[std::clamp(int32_t(x / mWhiteKeyWidth), 0, 6)];
    } else {
        for (int32_t i = 0; i < 11; ++i) {
            const bool black = kKbdBlack[i];
            const float left = mKeyOffsets[size_t(i)];
            const float width = black ? mBlackKeyWidth : mWhiteKeyWidth;
            if (left <= x && x <= left + width && (black || x < mKeyOffsets[size_t(i + 1)])) {
                pitchClass = i;
                break;
            }
        }
    }
    const int32_t note = octave * 12 + pitchClass;
    return note >= kLowestNote && note <= getHighestNote() ? note : -1;
}

float KT_View_KeyboardV2::velocityFromPoint(int32_t note, float y) const
{
    const float depth = isBlackKey(note) ? mBlackKeyBottom : mBounds.h;
    if (!(depth > 0.f) || !std::isfinite(y))
        return 127.f;
    const float v = std::trunc((y - mBounds.y) * 127.f / depth);
    return std::clamp(std::isfinite(v) ? v : 127.f, 1.f, 127.f);
}

KT_Rect KT_View_KeyboardV2::keyRect(int32_t note) const
{
    if (note < kLowestNote || note > getHighestNote())
        return {};
    const float octaveLeft = mBounds.x + float(note / 12 - 3) * mOctaveWidth;
    if (note == kLowestNote - 1 + mKeyCount)
        return { octaveLeft, mBounds.y, mWhiteKeyWidth, mBounds.h };
    const int32_t pitchClass = note % 12;
    const bool black = kKbdBlack[pitchClass];
    return { octaveLeft + mKeyOffsets[size_t(pitchClass)], mBounds.y,
        black ? mBlackKeyWidth : mWhiteKeyWidth, black ? mBlackKeyBottom : mBounds.h };
}

// ---- state --------------------------------------------------------------------------------------

bool KT_View_KeyboardV2::isLit(int32_t note) const
{
    return note >= 0 && note <= kHighestMidiNote
        && (mLitKeys[size_t(note / 8)] & (1u << (note % 8))) != 0;
}

void KT_View_KeyboardV2::setLit(int32_t note, bool on)
{
    if (note < 0 || note > kHighestMidiNote)
        return;
    const auto bit = uint8_t(1u << (note % 8));
    mLitKeys[size_t(note / 8)]
        = uint8_t(on ? mLitKeys[size_t(note / 8)] | bit : mLitKeys[size_t(note / 8)] & ~bit);
}

float KT_View_KeyboardV2::getKeyVelocity(int32_t note) const
{
    return note >= 0 && note <= kHighestMidiNote ? mKeyVelocities[size_t(note)] : 0.f;
}

float KT_View_KeyboardV2::keyOpacity(int32_t note) const
{
    const float e = std::clamp(mVelocityEffectOnAlpha, 0.f, 1.f);
    return std::clamp((1.f - e) + e * getKeyVelocity(note), 0.f, 1.f);
}

void KT_View_KeyboardV2::storeNoteSet(const void* bytes)
{
    const ParameterInfo* record = getParamInfo(kPortKeyPressed);
    if (bytes == nullptr || record == nullptr)
        return;
    // The engine's set may be shorter than ours; the rest reads as not held.
    const float size = record->maxValue;
    const int32_t count
        = std::isfinite(size) ? int32_t(std::clamp(size, 0.f, float(kNoteSetBytes))) : 0;
    // The render stores the bits while it plays (atomically): each byte is read the same way.
    std::array<uint8_t, kNoteSetBytes> keys {};
    const auto* from = static_cast<const uint8_t*>(bytes);
    for (int32_t i = 0; i < count; ++i)
        keys[size_t(i)] = KT_Relaxed::load(from[i]);
    if (keys != mLitKeys) {
        mLitKeys = keys;
        redrawSelf();
    }
}

void KT_View_KeyboardV2::setParameterValue(int32_t portNumber, const void* value)
{
    if (value == nullptr)
        return;
    if (portNumber == kPortKeyPressed) {
        const KT_ParameterPort* port = getPort(portNumber);
        if (port != nullptr && port->isBound() && KT_isComplexType(port->parameterType()))
            storeNoteSet(value);
        KT_ViewControl::setParameterValue(portNumber, value);
        return;
    }
    if (portNumber >= kPortKeyMeter && portNumber <= kPortInternalVel) {
        const float v = *static_cast<const float*>(value);
        // A key outside 0 to 127 names no velocity slot.
        auto velocityOf = [this, v](float key) {
            if (std::isfinite(key) && key >= 0.f && key <= float(kHighestMidiNote)
                && std::isfinite(v))
                mKeyVelocities[size_t(key)] = std::clamp(v / 127.f, 0.f, 1.f);
        };
        switch (portNumber) {
        case kPortKeyMeter:
            mMeterKey = v;
            break;
        case kPortVelMeter:
            mMeterVelocity = v;
            velocityOf(mMeterKey);
            break;
        case kPortInternalKey:
            mInternalKey = v;
            break;
        default:
            mInternalVelocity = v;
            velocityOf(mInternalKey);
            break;
        }
    }
    KT_ViewControl::setParameterValue(portNumber, value);
}

void KT_View_KeyboardV2::timer()
{
    if (!isVisible())
        return;
    KT_View_Interface* vi = viewInterface();
    if (vi == nullptr)
        return;
    bool changed = false;
    const int32_t meters[2] = { kPortKeyMeter, kPortVelMeter };
    for (const int32_t portNumber : meters) {
        const KT_ParameterPort* port = getPort(portNumber);
        if (port == nullptr || !port->isBound())
            continue;
        const auto* value
            = static_cast<const float*>(vi->getParameterValuePointer(*port->parameter));
        if (value == nullptr)
            continue;
        // The render writes the meters while the editor reads them (atomically, as here).
        const float now = KT_Relaxed::load(*value);
        float& held = portNumber == kPortKeyMeter ? mMeterKey : mMeterVelocity;
        if (now != held) {
            setParameterValue(portNumber, &now);
            changed = true;
        }
    }
    const KT_ParameterPort* keys = getPort(kPortKeyPressed);
    if (keys != nullptr && keys->isBound() && KT_isComplexType(keys->parameterType())) {
        const std::array<uint8_t, kNoteSetBytes> before = mLitKeys;
        storeNoteSet(vi->getParameterValuePointer(*keys->parameter));
        changed = changed || before != mLitKeys;
    }
    if (changed)
        redrawSelf();
}

// ---- playing ------------------------------------------------------------------------------------

bool KT_View_KeyboardV2::playPortsBound() const
{
    const KT_ParameterPort* key = getPort(kPortInternalKey);
    const KT_ParameterPort* velocity = getPort(kPortInternalVel);
    return key != nullptr && key->isBound() && velocity != nullptr && velocity->isBound();
}

void KT_View_KeyboardV2::play(int32_t port, float value)
{
    changeParameterValue(port, &value);
    // The base keeps the port's value; the keyboard keeps the key and its velocity.
    if (port == kPortInternalKey) {
        mInternalKey = value;
    } else {
        mInternalVelocity = value;
        if (mInternalKey >= 0.f && mInternalKey <= float(kHighestMidiNote))
            mKeyVelocities[size_t(mInternalKey)] = value / 127.f;
    }
}

void KT_View_KeyboardV2::releaseCurrent()
{
    mInternalVelocity = 0.f;
    play(kPortInternalKey, mInternalKey);
    play(kPortInternalVel, 0.f);
}

bool KT_View_KeyboardV2::handleMouseDown(const KT_Point& point, uint32_t modifiers)
{
    if (isInEditMode() || editorViewMan() == nullptr)
        return KT_ViewControl::handleMouseDown(point, modifiers);
    KT_TypedValueEntry::end();
    mPressPoint = point;
    mPressModifiers = modifiers;
    return mEnabled && mouseDown(point, modifiers);
}

void KT_View_KeyboardV2::handleDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    if (isInEditMode()) {
        KT_ViewControl::handleDoubleClick(point, modifiers);
        return;
    }
    if (mEnabled)
        mouseDoubleClick(point, modifiers);
}

bool KT_View_KeyboardV2::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    if ((modifiers & kContextModifier) != 0)
        return false;
    computeLayout();
    // Without the pictures there is no layout to play from.
    if (!mHasLayout)
        return false;
    const int32_t note = noteFromPoint(point);
    if (note < 0)
        return false;
    if (!playPortsBound())
        return true;
    float velocity = velocityFromPoint(note, point.y);
    if (isLit(note))
        velocity = 0.f;
    else
        releaseCurrent();
    play(kPortInternalKey, float(note));
    play(kPortInternalVel, velocity);
    return true;
}

void KT_View_KeyboardV2::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (!mHasLayout || !playPortsBound() || !(point.x > mBounds.x)
        || !(point.x < mBounds.x + mBounds.w))
        return;
    const int32_t note = noteFromPoint(point);
    if (note < 0 || float(note) == mInternalKey)
        return;
    releaseCurrent();
    const float velocity = velocityFromPoint(note, point.y);
    play(kPortInternalKey, float(note));
    play(kPortInternalVel, velocity);
}

void KT_View_KeyboardV2::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    if (!mHasLayout || !playPortsBound())
        return;
    // Released on mouse up: nothing new starts here (it would sound on after the release).
    if (mControlMode == 1) {
        releaseCurrent();
        return;
    }
    mouseDrag(point, modifiers);
}

void KT_View_KeyboardV2::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    mouseDown(point, modifiers);
}

// ---- drawing ------------------------------------------------------------------------------------

void KT_View_KeyboardV2::setBounds(const KT_Rect& bounds)
{
    KT_ViewControl::setBounds(bounds);
    computeLayout();
}

void KT_View_KeyboardV2::boundsChanged()
{
    computeLayout();
}

void KT_View_KeyboardV2::setGraphic(KT_Graphic* graphic, int32_t n)
{
    KT_ViewControl::setGraphic(graphic, n);
    computeLayout();
}

void KT_View_KeyboardV2::draw(KT_Context& context)
{
    if (mBounds.w <= 0.f || mBounds.h <= 0.f)
        return;
    computeLayout();
    const bool pictures = getSlotGraphic(kGraphicBackground) != nullptr
        && getSlotGraphic(kGraphicWhiteKey) != nullptr && mHasLayout;
    context.pushClip();
    context.intersectClipRect(mBounds);
    if (pictures)
        drawPictures(context, isInEditMode() ? mAllKeys : mLitKeys);
    else
        drawVectors(context, mLitKeys);
    context.popClip();
}

void KT_View_KeyboardV2::drawPictures(
    KT_Context& context, const std::array<uint8_t, kNoteSetBytes>& keys)
{
    getSlotGraphic(kGraphicBackground)->draw(&context, mBounds, 0.f, 0.f, 1.f, nullptr, nullptr);
    auto lit = [&keys](int32_t n) { return (keys[size_t(n / 8)] & (1u << (n % 8))) != 0; };
    const int32_t top = kLowestNote - 1 + mKeyCount;
    for (int32_t n = kLowestNote; n < top && n <= kHighestMidiNote; ++n) {
        KT_Graphic* key = getSlotGraphic(kGraphicPressedC + n % 12);
        if (key == nullptr || !lit(n))
            continue;
        KT_Rect r = keyRect(n);
        r.h = key->getHeight() * mKeyScale;
        key->draw(&context, r, 0.f, 0.f, keyOpacity(n), nullptr, nullptr);
    }
    KT_Graphic* white = getSlotGraphic(kGraphicWhiteKey);
    if (top <= kHighestMidiNote && lit(top) && white != nullptr) {
        const KT_Rect r { mBounds.x + float(top / 12 - 3) * mOctaveWidth, mBounds.y,
            white->getWidth() * mKeyScale, white->getHeight() * mKeyScale };
        white->draw(&context, r, 0.f, 0.f, keyOpacity(top), nullptr, nullptr);
    }
}

void KT_View_KeyboardV2::drawVectors(
    KT_Context& context, const std::array<uint8_t, kNoteSetBytes>& keys)
{
    const KT_Rect& b = mBounds;
    auto lit = [&keys](int32_t n) { return (keys[size_t(n / 8)] & (1u << (n % 8))) != 0; };
    context.setColour(kKbdCase);
    context.fillRect(b);
    const int32_t highest = getHighestNote();
    const float gap = std::max(0.5f, mWhiteKeyWidth * 0.05f);
    const float lip = std::max(2.f, b.h * 0.05f);
    for (int32_t n = kLowestNote; n <= highest; ++n) {
        if (isBlackKey(n))
            continue;
        const KT_Rect r = keyRect(n);
        const float t = lit(n) ? keyOpacity(n) : 0.f;
        const KT_Rect face { r.x + gap * 0.5f, r.y, r.w - gap, r.h - lip };
        kbdFillGradient(context, face, kbdMix(kKbdIvoryBack, kKbdLitBack, t),
            kbdMix(kKbdIvoryFront, kKbdLitFront, t));
        context.setColour(kbdMix(kKbdIvoryLip, kKbdAccent, t));
        context.fillRect({ face.x, face.y + face.h, face.w, lip - 1.f });
    }
    for (int32_t n = kLowestNote; n <= highest; ++n) {
        if (!isBlackKey(n))
            continue;
        const KT_Rect r = keyRect(n);
        const float t = lit(n) ? keyOpacity(n) : 0.f;
        context.setColour(kbdMix(kKbdBlackBody, kKbdLitBlackBody, t));
        context.fillRect(r);
        const float side = std::max(1.f, r.w * 0.12f);
        const float front = std::max(2.f, r.h * (t > 0.f ? 0.05f : 0.1f));
        kbdFillGradient(context, { r.x + side, r.y, r.w - 2.f * side, r.h - front },
            kbdMix(kKbdBlackFaceBack, kKbdLitBlackFaceBack, t),
            kbdMix(kKbdBlackFaceFront, kKbdLitBlackFaceFront, t));
    }
    // The felt strip along the back of the keys, as the skin's pictures have it.
    context.setColour(kKbdFelt);
    context.fillRect({ b.x, b.y, b.w, std::max(2.f, b.h * 0.04f) });
}

// ---- menus, script lines, properties, copies
// -----------------------------------------------------

bool KT_View_KeyboardV2::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, kMenuVertical, "vertical", 0, 0, nullptr);
    viewMan->addMenuItem(0, kMenuNoteOffOnMouseUp, "NoteOffOnMouseUp", 0,
        kMenuCheckable | (mControlMode == 1 ? uint32_t(kMenuChecked) : 0u), nullptr);
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_KeyboardV2::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    if (menuId == KT_ViewMan::kMenuEdit && KT_MenuCommand(item->command).group() == kMenuKind) {
        if (item->command == kMenuNoteOffOnMouseUp) {
            mControlMode = mControlMode == 0 ? 1 : 0;
            KT_STD::debugPrint("controlMode = %d", int(mControlMode));
        }
        return true;
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

void KT_View_KeyboardV2::appendPropertyLines(std::string& out)
{
    KT_ViewControl::appendPropertyLines(out);
    char text[32];
    for (int32_t b = 0; b < 5; ++b) {
        std::snprintf(text, sizeof text, "%f", double(mBlackKeyPositions[size_t(b)]));
        KT_appendPropertyLine(out, getName(), kKbdPositionNames[b], 0, text);
    }
    std::snprintf(text, sizeof text, "%d", int(mControlMode));
    KT_appendPropertyLine(out, getName(), "controlMode", 0, text);
    if (mRelHeightSeparation > 0.f && mRelHeightSeparation < 1.f) {
        std::snprintf(text, sizeof text, "%f", double(mRelHeightSeparation));
        KT_appendPropertyLine(out, getName(), "RelHeightSeparation", 0, text);
    }
}

void KT_View_KeyboardV2::setProperty(const char* name, int32_t id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    float number = 0.f;
    for (int32_t b = 0; b < 5; ++b) {
        if (std::strcmp(name, kKbdPositionNames[b]) != 0)
            continue;
        float& position = mBlackKeyPositions[size_t(b)];
        if (kbdReadFloat(value, number))
            position = number;
        // A position outside the octave (or not a number) is the default's.
        if (!std::isfinite(position) || position < 0.f || position > 1.f) {
            KT_STD::debugPrint("%s: %s '%s' is outside 0..1", getName(), name, value);
            position = kKbdDefaultPositions[b];
        }
    }
    if (std::strcmp(name, "velocityEffectOnAlpha") == 0) {
        if (kbdReadFloat(value, number))
            mVelocityEffectOnAlpha = number;
        if (!std::isfinite(mVelocityEffectOnAlpha))
            mVelocityEffectOnAlpha = 0.f;
        mVelocityEffectOnAlpha = std::clamp(mVelocityEffectOnAlpha, 0.f, 1.f);
    } else if (std::strcmp(name, "RelHeightSeparation") == 0) {
        if (kbdReadFloat(value, number))
            mRelHeightSeparation = number;
    } else if (std::strcmp(name, "controlMode") == 0) {
        int mode = 0;
        if (std::sscanf(value, "%d", &mode) == 1)
            mControlMode = mode == 0 ? 0 : 1;
        else
            KT_STD::debugPrint("%s: controlMode '%s' is no number", getName(), value);
    }
    computeLayout();
    redrawSelf();
}

int32_t KT_View_KeyboardV2::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    for (int32_t b = 0; b < 5; ++b)
        array[count++] = KT_PropertyDescriptor::makeFloat(kKbdPositionNames[b],
            &mBlackKeyPositions[size_t(b)], 0.f, 1.f, kKbdDefaultPositions[b], 0.001f);
    array[count++] = KT_PropertyDescriptor::makeFloat(
        "velocityEffectOnAlpha", &mVelocityEffectOnAlpha, 0.f, 1.f, 0.f, 0.01f);
    return count;
}

KT_ViewControl* KT_View_KeyboardV2::clone(
    bool siblingsToo, KT_ViewControl* newParent, float dx, float dy)
{
    KT_ViewControl* copy = KT_ViewControl::clone(siblingsToo, newParent, dx, dy);
    if (auto* keyboard = dynamic_cast<KT_View_KeyboardV2*>(copy)) {
        keyboard->mControlMode = mControlMode;
        keyboard->mRelHeightSeparation = mRelHeightSeparation;
        keyboard->computeLayout();
    }
    return copy;
}
