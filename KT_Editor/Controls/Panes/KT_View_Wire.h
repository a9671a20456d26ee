#pragma once
/**
 * Modulation wires: patch cables between modulation sources and the parameters that select them.
 *
 * `KT_View_WireOut` (skin type "Wire Out") stands for one modulation source; its name is
 * "Wire@<value text>". `KT_View_WireIn` (skin type "Wire In") is bound on port 0 ("Wire Param")
 * to an integer parameter whose value selects a source: its cable runs to the source plug named
 * after the text of the value. Dragging a cable from a source onto a target sets the target's
 * parameter; pulling it off sets 0. A target may take its cable from another target with the
 * same source (a chained wire), so cables run plug to plug.
 *
 * The wire boss is the one target whose ports 1 ("WireSeqText") and 2 ("WireColourText") are
 * bound to the text parameters "WireSequence" and "WireColorMap": it names every target with
 * three characters and keeps the chains ("<plug>><plug>:" records) and the cable colours (a
 * dictionary text) in those parameters, so they are saved with the patch and come back with
 * undo (the boss parts are in KT_View_WireBoss.cpp).
 *
 * Shared state (one copy for the process): the weight and transparency of all wires (backed by
 * the preferences "Wire In"/"WireWeight" and "Wire In"/"WireTransparency"), the colour counter,
 * the drag flags, the target that built a source menu last, and the four shader settings every
 * target shows as properties.
 *
 * Wires are drawn by the view manager through the priority list (`drawAsPriority`); natural
 * wires are painted by the wire cache worker (KT_WirePaint.h) into a compressed image per plug.
 *
 * Lifetime: the editor deletes controls in any order (skin change, editor close). Every plug is
 * kept in a process-wide list of live plugs, and a plug being deleted clears the pointers other
 * plugs hold to it (source, chain, boss, the boss's table) and drops its own paint jobs, so no
 * plug is left pointing at a deleted one and no job outlives its plug.
 *
 * Thread contract: UI thread only, except the cache slot (`KT_WireCacheSlot`), which the paint
 * worker fills under the slot's own lock.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Controls/Panes/KT_WirePaint.h"
#include "ObjectLibrary/KT_PreferencesEntry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct KT_CustomMenu;
struct PreferenceDescriptor;
class KT_SerializableDictionary;
class KT_View_WireIn;

/** A plug's face, the same for both kinds: its graphic, filled with colour slot 0 ("Ring") and
 *  framed with slot 1 ("Inner"). */
void KT_drawWirePlugFace(KT_ViewControl& plug, KT_Context& context);

/** One entry of the boss's plug table: a three-character name and its plug. */
struct KT_WirePlugEntry {
    char name[8] {};
    KT_View_WireIn* plug = nullptr;
};

/** The source plug of one modulation source. */
class KT_View_WireOut : public KT_ViewControl {
public:
    /** Colour slots. */
    enum : int32_t { kRing = 0, kInner, kWire };
    static constexpr int32_t kMaxPath = KT_WirePaint::kMaxPathPoints / 2;

    KT_CONTROL_TYPE()

    KT_View_WireOut(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_WireOut() override;

    /** The cable colour (index 0 to 5): the "Wire" slot takes "WireC<index + 1>". */
    virtual void setWireColour(int32_t colourIndex);
    virtual int32_t getWireColour() const { return mColourIndex; }
    /** The dragged cable: from the drag start to the drag end. */
    virtual void updatePath(bool recompute);

    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    /** Title, base items, then one renaming item per free source name of the target that
     *  built a source menu last. */
    bool buildEditMenu(const KT_Point& point, bool show) override;
    void draw(KT_Context& context) override;
    void drawAsPriority(KT_Context& context, const KT_Rect& area) override;
    /** The dragged cable (a straight line of width 5 in move-all mode). */
    virtual void drawWire(KT_Context& context, const KT_Rect& area);
    /** The dragged path's bounds (the plug's bounds while there is none). */
    KT_Rect getEffectBounds() const override;
    /** The targets fed by this plug follow it. */
    void boundsChanged() override;

    bool isMoveAll() const { return mMoveAll; }
    int32_t getPathCount() const { return mPathCount; }

private:
    void invalidateDrag();

    KT_Point mDragStart {};
    KT_Point mDragEnd {};
    std::array<KT_Point, kMaxPath> mPath {};
    int32_t mPathCount = 0;
    bool mMoveAll = false;
    bool mDragging = false;
    int32_t mColourIndex = 0;
};

/** A target plug: one parameter's modulation source selector, and possibly the wire boss. */
class KT_View_WireIn : public KT_ViewControl, public KT_View_IPreferenceListener {
public:
    /** Colour slots. */
    enum : int32_t { kRing = 0, kInner, kOuter, kWire };
    /** Ports. */
    enum : int32_t { kSelectorPort = 0, kSequencePort = 1, kColourPort = 2 };
    /** Broadcasts of the plugs. */
    enum WireMessage : int32_t {
        kMsgSkinLoaded = 67,
        kMsgCountWires = 84,
        kMsgWhoIsBoss = 85,
        kMsgRegisterPlug = 86,
        kMsgMoveCables = 87,
        kMsgRechain = 88,
        kMsgLookChanged = 93,
    };
    /** Argument of message 84 that has every target count itself. */
    static constexpr int32_t kCountAll = 99;
    /** Menu kinds (low 16 bits of a command; the item number is in the high 16 bits). */
    static constexpr int32_t kSourceKind = 23;
    static constexpr int32_t kOptionKind = 5;
    static constexpr int32_t kWeightItems = 50;
    static constexpr int32_t kTransparencyItems = 60;
    /** Without a custom menu, parameters of this many values or more list no sources. */
    static constexpr int32_t kMaxListedSources = 21;
    /** A press shorter than this (µs) on a connected plug steps its colour. */
    static constexpr int64_t kClickMicros = 250000;
    /** Longest sequence text applied (characters). */
    static constexpr size_t kMaxSequenceLength = 10000;
    /** Entries of the colour map and of the orphan search's chain map. */
    static constexpr int32_t kColourMapEntries = 128;
    static constexpr int32_t kOrphanMapEntries = 500;
    static constexpr int32_t kNumWireColours = 6;
    /** Value texts kept at most (a wider range gets none). */
    static constexpr int32_t kMaxValueTexts = 4096;
    /** Bytes of a text parameter's buffer at most. */
    static constexpr int32_t kMaxTextBuffer = 1 << 20;

    using ValueText = std::array<char, 32>;
    /** The time source of the click test: microseconds of any steady clock. */
    using Clock = int64_t (*)();

    KT_CONTROL_TYPE()

    KT_View_WireIn(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_WireIn() override;
    bool isValueControl() const override { return true; }

    // ---- shared state -------------------------------------------------------------------------
    static int32_t getWireWeight() { return sWireWeight; }
    static int32_t getWireTransparency() { return sWireTransparency; }
    static void setWireWeight(int32_t weight);
    static void setWireTransparency(int32_t transparency);
    static int32_t getNextWireColourCounter() { return sNextWireColour; }
    /**
     * The colour of a cable from the source named `sourceName` ("Wire@<value text>", or the value
     * text alone) until the user picks another: chosen from the name, so a patch shows the same
     * colours every time it is opened. 0 for a null name.
     */
    static int32_t sourceColour(const char* sourceName);
    static bool isCableDragging() { return sDragging; }
    /** The look every painting copies: weight, transparency and shader settings. */
    static KT_WireLook currentLook();
    /** Replaces the click test's clock (null: the steady clock). Tests set it. */
    static void setClock(Clock clock);
    static int64_t now();
    /** The two preference records the plugs follow, "WireWeight" first; answers the count. */
    static int32_t getPreferenceDescriptors(const PreferenceDescriptor** out, int32_t room);
    /** A source plug being deleted: every target it fed lets go of it (and waits for a source
     *  of that name again). */
    static void forgetSourceEverywhere(const KT_View_WireOut* gone);
    /** A source plug moved: the wires it feeds follow. */
    static void sourceMoved(const KT_View_WireOut* source);
    /** Re-reads both preferences when one changed. */
    void onPreferenceChanged(const char* key, const char* value) override;

    // ---- value and ports ----------------------------------------------------------------------
    /** Port 0: range, default, value texts and the custom menu; ports 1 and 2: the boss's text
     *  buffers. Then the base binding. */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    using KT_ViewControl::connectParameterPort;
    /** Port 0 selects the source; ports 1 and 2 are the boss's texts. */
    void setParameterValue(int32_t portNumber, const void* value) override;
    /** "WireUp!" (a source plug's name) and "WireColor" (a colour index, or none). */
    void setProperty(const char* name, int32_t id, const char* value) override;
    /** The four shader settings, shared by every target. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;

    // ---- the plug's own operations ------------------------------------------------------------
    /** Adds the source items to sub-menu `menu`; answers the checked item's number (0: none). */
    virtual int32_t buildSourceMenu(int32_t menu);
    /** Boss: brings the chains to `plug` in line, then writes the sequence and colour texts. */
    virtual void writeWireSequence(KT_View_WireIn* plug);
    /** Boss: records `plug`'s colour (and its chained plugs') in the colour map. */
    virtual void setColourMapEntry(KT_View_WireIn* plug);
    /** Boss: forgets `plug`'s colour. */
    virtual void notifyBossAboutWireColourRemoval(KT_View_WireIn* plug);
    /** Boss: the plug registered under `name`, or null. */
    virtual KT_View_WireIn* findPlug(const char* name) const;
    /** Boss: applies the colour map and the sequence text; others return at once. */
    virtual void reSequenceWires();
    /** The cable colour: the "Wire" slot takes "WireC<index mod 6 + 1>". */
    virtual void setWireColour(int32_t colourIndex);
    /** Steps the colour counter and takes its colour. */
    virtual void nextWireColour();
    /** The colour of a cable from the source the value `value` names (`sourceColour`). */
    int32_t colourOfValue(int32_t value) const;
    /** Paints the path shaded into a context placed at the effect bounds. */
    virtual void paintShaded(KT_Context& context);
    /** Queues a painting of the natural wire for the cache (plugs with a colour and a source). */
    virtual void requestCacheUpdate();
    /** Recomputes the path's ends (and with `recompute` the path). */
    virtual void updatePath(bool recompute);
    /** Marks the cable's bands dirty (`KT_WirePaint::getPathBands`), the effect bounds while
     *  there is no path. */
    virtual void invalidatePath();
    virtual void getPath(const KT_Point** points, int32_t* count) const;
    virtual void setCacheBusy(bool busy);
    virtual bool isCacheBusy();
    /** Boss: disconnects the chained plugs whose chain leads to no connected plug. */
    virtual void removeOrphanWires();
    /** Boss: drops the queued paint jobs of every registered plug. */
    virtual void dropQueuedJobs();

    // ---- input, menus, drawing ----------------------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    /** Boss: applies a new sequence text, then lets finished cached wires reach the screen. */
    void timer() override;
    void draw(KT_Context& context) override;
    void drawAsPriority(KT_Context& context, const KT_Rect& area) override;
    /** The wire over everything else: from the cache, painted, or the dragged cable. */
    virtual void drawWire(KT_Context& context, const KT_Rect& area);
    /** The path's bounds grown by `KT_WirePaint::kPathMargin` (the plug's bounds while there is no
     * path). */
    KT_Rect getEffectBounds() const override;
    /** In play mode with a cable: the plug's bounds and the cable's bands. */
    void redrawSelf() override;
    void boundsChanged() override;
    /** Raises a connected wire whose path passes near this plug's ends above it. */
    void setPriorityLists(
        KT_ViewControl** first, KT_ViewControl** second, bool keep, int32_t recheck) override;

    // ---- what tests and the boss read ---------------------------------------------------------
    int32_t getWireValue() const { return mValue; }
    int32_t getColourIndex() const { return mColourIndex; }
    KT_View_WireOut* getSource() const { return mSource; }
    KT_View_WireIn* getChainedTo() const { return mChainedTo; }
    KT_View_WireIn* getBoss() const { return mBoss; }
    const char* getPlugName() const { return mPlugName; }
    bool isSequenced() const { return mSequenced; }
    bool isWaitingForSource() const { return mWaitingForSource; }
    bool needsResequence() const { return mNeedsResequence; }
    int32_t getNumValueTexts() const { return int32_t(mValueTexts.size()); }
    /** Boss: the texts as they are now (empty without buffers). */
    const char* getSequenceText() const;
    const char* getColourText() const;
    const std::vector<KT_WirePlugEntry>& getPlugTable() const { return mPlugTable; }
    KT_WireCacheSlot& cacheSlot() { return mSlot; }

protected:
    /** The text of value `value`, or null. */
    const char* valueTextOf(int32_t value) const;
    /** The source plug named after value `value`'s text, or null. */
    KT_View_WireOut* findSourceFor(int32_t value) const;
    /** A "Change Parameter" record for port 0 (unless this plug's own gesture holds one). */
    void pushSelectorUndo();
    /** Port 0 to `value` as a gesture would send it. */
    void changeSelector(int32_t value);
    /** Undo record, port 0 to 0, "WireColor" with no value. */
    void disconnect();
    /** The cached wire asks for a new image (natural weight, sequenced plug). */
    void refreshCache();
    /** Reads both preferences into the shared weight and transparency. */
    void readPreferences();
    /** Centre of a control's bounds. */
    static KT_Point centreOf(const KT_ViewControl& control);
    /** Whether following `start`'s chain reaches `target` (bounded). */
    static bool chainReaches(const KT_View_WireIn* start, const KT_View_WireIn* target);
    /** The registered plugs of this boss (null entries skipped). */
    void forEachRegistered(const std::function<void(KT_View_WireIn&)>& fn) const;
    /** Boss parts of the messages and the text ports (KT_View_WireBoss.cpp). */
    void becomeBoss();
    void registerInTable(KT_View_WireIn* boss, KT_WirePlugEntry* table, int32_t count);
    void searchBoss();
    void setSequenceTextFrom(const void* value);
    void setColourTextFrom(const void* value);
    void publishColourMap();
    void handleSkinLoaded();
    void handleRechain(KT_View_WireIn* sender, KT_View_WireIn* pointed);
    /** Lets go of a plug being deleted (any pointer to it). */
    void forget(const KT_View_WireIn* gone);
    void forgetSource(const KT_View_WireOut* gone);
    friend class KT_View_WireOut;

    KT_WireCacheSlot mSlot;
    int64_t mMouseDownTime = -1;
    std::vector<ValueText> mValueTexts;
    const KT_CustomMenu* mModulationMenu = nullptr;
    int32_t mMinValue = 0;
    int32_t mMaxValue = 0;
    int32_t mDefaultValue = 0;
    int32_t mValue = 0;
    KT_View_WireOut* mSource = nullptr;
    KT_View_WireIn* mChainedTo = nullptr;
    KT_View_WireIn* mBoss = nullptr;
    KT_Point mDragStart {};
    KT_Point mDragEnd {};
    std::array<KT_Point, KT_WirePaint::kMaxPathPoints> mPath {};
    int32_t mPathCount = 0;
    char mPlugName[8] {};
    // Boss only.
    std::vector<KT_WirePlugEntry> mPlugTable;
    std::vector<char> mSequenceText;
    std::vector<char> mColourText;
    std::unique_ptr<KT_SerializableDictionary> mColourMap;
    bool mWaitingForSource = false;
    bool mNeedsResequence = false;
    bool mSequenced = false;
    bool mMouseIsDown = false;
    bool mDraggingFarEnd = false;
    /** Set when a finished cached image has been asked onto the screen. */
    bool mCacheShown = true;
    int32_t mColourIndex = 0;

    static int32_t sWireWeight;
    static int32_t sWireTransparency;
    static int32_t sNextWireColour;
    static bool sDragging;
    static bool sDragFromUnconnected;
    static bool sDragCloning;
    static KT_View_WireIn* sLastMenuPlug;
    static KT_WireShading sShading;
    /** Nesting of `writeWireSequence` (a chain rewrite may write again). */
    static int32_t sWriteDepth;
};
