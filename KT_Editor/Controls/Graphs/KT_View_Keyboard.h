#pragma once
/**
 * `KT_View_KeyboardV2`: the on-screen piano keyboard, skin type "KeyboardV2" (720 x 108).
 *
 * Look: the skin's pictures draw it, one of the whole keyboard at rest ("KeyboardBackground",
 * stretched over the bounds) and, per pitch class, one of that key pressed ("key_cp" ...
 * "key_hp"; "key_wp" is a plain white key and draws the top C). The plain white key fixes the
 * scale (control height / its height), the white-key width and so the octave; the background's
 * width in white keys fixes how many keys there are: (white keys div 7) x 12 + 1, from note 36
 * up. "key_csp" gives the black-key width. The keys are laid out at the height's scale while the
 * background is stretched over the bounds, so a skin gives the control the background's
 * proportions (7.2 : 1 for the shipped pictures: 36 keys of 40 x 200). Five properties
 * ("cs_pos_norm" ... "as_pos_norm") place the black keys' centres as fractions of the octave, so
 * that the hit test matches the picture. Without the pictures the keyboard draws itself in vectors
 * over its bounds (five octaves and a top C), one look with the editor's knobs: ivory keys, dark
 * case, pressed keys in the orange accent.
 *
 * Playing: a press or a drag plays the key under the pointer by writing the key to port
 * "InternalKey" and then the velocity to "InternalVel" (the voice circuit's "RNote" and "RVel":
 * a change of the velocity is a note event, 0 a release). Near the front edge of a key it is
 * loud, near the back soft. Before a new key the previous one is released; a press on a sounding
 * key releases it. With "controlMode" 1 (the default) the key is released on mouse up. Playing is
 * no edit: it opens no host gesture and leaves no undo step. Without the pictures there is no
 * layout to play from, and presses are ignored.
 *
 * Showing: on its timer the keyboard reads "KeyPressed" (the 128-bit set of notes the engine
 * holds, whoever played them) and the key meters, and lights those keys, faded by their velocity
 * as much as "velocityEffectOnAlpha" asks.
 *
 * Bounds: every layout width starts safe and stays positive, the note answered by a point lies
 * within the keys drawn and within 0 to 127 (-1 for none), and only notes 0 to 127 are lit,
 * drawn or sent, whatever the pictures' sizes.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <array>
#include <cstdint>

class KT_View_KeyboardV2 : public KT_ViewControl {
public:
    /** Ports. */
    enum : int32_t {
        kPortKeyMeter = 0,
        kPortVelMeter = 1,
        kPortInternalKey = 2,
        kPortInternalVel = 3,
        kPortKeyPressed = 4,
    };
    /** Graphic slots: the background, two unused, the plain white key, then the pressed keys
     *  C to B from `kGraphicPressedC` on. */
    enum : int32_t {
        kGraphicBackground = 0,
        kGraphicWhiteKey = 3,
        kGraphicPressedC = 4,
        kGraphicPressedCSharp = 5,
    };
    static constexpr int32_t kNumGraphicSlots = 16;
    /** The lowest key's note. */
    static constexpr int32_t kLowestNote = 36;
    static constexpr int32_t kHighestMidiNote = 127;
    /** The bytes of a set of notes: note n is bit n mod 8 of byte n div 8. */
    static constexpr int32_t kNoteSetBytes = 16;
    /** The white keys the vector look shows (five octaves and the top C). */
    static constexpr int32_t kFallbackWhiteKeys = 36;
    /** Where black keys end, as a share of the height, unless "RelHeightSeparation" says. */
    static constexpr float kDefaultSeparation = 0.65f;
    /** The modifier of a context click (declined: the parameter menu opens instead). */
    static constexpr uint32_t kContextModifier = 2;
    /** The low word of this control's edit-menu commands; items 1 "vertical" and 2
     *  "NoteOffOnMouseUp" in the high word. */
    static constexpr int32_t kMenuKind = 5;
    static constexpr int32_t kMenuVertical = 0x10005;
    static constexpr int32_t kMenuNoteOffOnMouseUp = 0x20005;

    KT_CONTROL_TYPE()

    /** Named "KeyboardV2 %d" by its id. */
    KT_View_KeyboardV2(KT_ViewMan* viewMan, const KT_Rect& bounds);

    // ---- layout and hit test ----------------------------------------------------------------
    /** The layout from the pictures (and the properties); without the plain white key or the
     *  background the keyboard fits the vector look into its bounds and has no playable layout
     *  (a layout the pictures gave once is kept). */
    void computeLayout();
    /** Whether the pictures gave a layout, so that presses play. */
    bool hasLayout() const { return mHasLayout; }
    /** The note of the key under `point` (view units), or -1 where no key of this keyboard is. */
    int32_t noteFromPoint(const KT_Point& point) const;
    /** The velocity a press on `note` at height `y` plays: 1 at the back edge (a press never
     *  plays 0, which releases) up to 127 at the front. */
    float velocityFromPoint(int32_t note, float y) const;
    /** The keys shown: from `kLowestNote`, (white keys div 7) x 12 + 1 of them. */
    int32_t getKeyCount() const { return mKeyCount; }
    int32_t getWhiteKeyCount() const { return mWhiteKeyCount; }
    /** The highest note drawn and played: the top key, at most 127. */
    int32_t getHighestNote() const;
    float getWhiteKeyWidth() const { return mWhiteKeyWidth; }
    float getBlackKeyWidth() const { return mBlackKeyWidth; }
    float getOctaveWidth() const { return mOctaveWidth; }
    float getBlackKeyBottom() const { return mBlackKeyBottom; }
    /** Where note `note`'s key is drawn (view units); empty for a note outside the keys. */
    KT_Rect keyRect(int32_t note) const;
    static bool isBlackKey(int32_t note);

    // ---- state ------------------------------------------------------------------------------
    /** Whether the engine holds `note` (as the last timer tick or value read it). */
    bool isLit(int32_t note) const;
    int32_t getControlMode() const { return mControlMode; }
    float getInternalKey() const { return mInternalKey; }
    float getInternalVelocity() const { return mInternalVelocity; }
    /** The last velocity of `note`, 0 to 1 (0 outside 0 to 127). */
    float getKeyVelocity(int32_t note) const;
    float getVelocityEffectOnAlpha() const { return mVelocityEffectOnAlpha; }
    /** The opacity a lit key is drawn with. */
    float keyOpacity(int32_t note) const;

    // ---- control overrides ------------------------------------------------------------------
    /** Ports 0 to 3 keep their values (and the velocity of the key they name); port 4 takes
     *  the set of held notes. Then the base. */
    void setParameterValue(int32_t portNumber, const void* value) override;
    /** Play mode: the press goes to `mouseDown` without a host gesture or undo record (playing
     *  notes is no edit). Edit mode: as every control. */
    bool handleMouseDown(const KT_Point& point, uint32_t modifiers) override;
    void handleDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    /** The keyboard ignores the wheel. */
    void mouseWheel(int32_t delta, uint32_t modifiers) override { }
    /** While shown: the key meters and the held notes from the engine; a change redraws. */
    void timer() override;
    void draw(KT_Context& context) override;
    void setBounds(const KT_Rect& bounds) override;
    void boundsChanged() override;
    void setGraphic(KT_Graphic* graphic, int32_t n) override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    /** The base's lines, then the five positions, "controlMode" and, when it is used,
     *  "RelHeightSeparation". */
    void appendPropertyLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    KT_ViewControl* clone(bool siblingsToo, KT_ViewControl* newParent, float dx, float dy) override;

private:
    /** Sends `value` to a key port (a gesture through the control base) and keeps it. */
    void play(int32_t port, float value);
    /** Releases the key last played (key, then velocity 0). */
    void releaseCurrent();
    bool playPortsBound() const;
    void storeNoteSet(const void* bytes);
    void setLit(int32_t note, bool on);
    float separation() const;
    void drawPictures(KT_Context& context, const std::array<uint8_t, kNoteSetBytes>& keys);
    void drawVectors(KT_Context& context, const std::array<uint8_t, kNoteSetBytes>& keys);

    float mMeterKey = 60.f;
    float mMeterVelocity = 64.f;
    float mInternalKey = 0.f;
    float mInternalVelocity = 0.f;
    float mRelHeightSeparation = 0.f;
    std::array<uint8_t, kNoteSetBytes> mLitKeys {};
    std::array<uint8_t, kNoteSetBytes> mAllKeys {};
    float mKeyScale = 1.f;
    int32_t mWhiteKeyCount = kFallbackWhiteKeys;
    int32_t mKeyCount = 61;
    float mWhiteKeyWidth = 20.f;
    float mBlackKeyWidth = 12.f;
    float mOctaveWidth = 140.f;
    std::array<float, 12> mKeyOffsets {};
    float mBlackKeyBottom = 70.f;
    std::array<float, 5> mBlackKeyPositions { 0.13f, 0.3f, 0.55f, 0.71f, 0.87f };
    int32_t mControlMode = 1;
    std::array<float, 128> mKeyVelocities {};
    float mVelocityEffectOnAlpha = 0.f;
    bool mHasLayout = false;
    /** Whether the black-key width came from a picture. */
    bool mBlackFromPicture = false;
};
