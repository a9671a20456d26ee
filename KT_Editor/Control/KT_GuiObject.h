#pragma once
/**
 * `KT_GuiObject`: the base of everything in the editor's object tree (controls, colours,
 * graphics, fonts, undo records).
 *
 * A GUI object is a `KT_Tree` node: it owns its first child and its next sibling, so deleting a
 * node deletes its subtree and every later sibling (unlink a node first to delete it alone). It
 * knows the view manager of its editor, carries a running object id and an instance name of at
 * most 31 characters, and publishes its settings through `iView_PropertyInterface`. Its object
 * flags double as broadcast classes: a broadcast through the view manager's object host reaches
 * the objects whose flags share a bit with the mask.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KantilFrame/Objects/KT_Tree.h"

#include <cstdint>

class KT_ViewMan;

/** Object-flag bits of the GUI layer. */
enum KT_GuiObjectFlag : int32_t {
    kObjGui = 0x400,
    kObjControl = 0x800,
    kObjGraphic = 0x1000,
    kObjColour = 0x2000,
    kObjSurface = 0x4000,
    kObjFilter = 0x8000,
    kObjLight = 0x10000,
    /** Member of the view manager's timer chain. */
    kObjTimer = 0x80000,
    /** Offered in the edit menus. */
    kObjListed = 0x100000,
    /** Made by the system for itself: neither selected nor edited nor written. */
    kObjImmutable = 0x200000,
    kObjShape = 0x400000,
    /** Member of the view manager's info-line display chain. */
    kObjDisplay = 0x800000,
};

class KT_GuiObject : public KT_Tree, public iView_PropertyInterface {
public:
    /** Flags `kObjGui | kObjListed`; the object id from the view manager (0 without one). */
    explicit KT_GuiObject(KT_ViewMan* viewMan);
    ~KT_GuiObject() override;

    /** The instance name (empty until set). */
    const char* getName() const override { return mName; }
    /** Copies the name, cut to 31 characters; null clears it. */
    virtual void setName(const char* name);
    /** The base answers as `isMutable`. */
    virtual bool isEditable() const { return isMutable(); }
    /**
     * Sets or clears `kObjListed` and `kObjImmutable` on this object and its whole subtree; with
     * `siblingsToo` also on every later sibling and its subtree.
     */
    virtual void setObjectFlags(bool listed, bool immutable, bool siblingsToo);
    virtual bool isListed() const { return (mFlags & kObjListed) != 0; }
    virtual bool isMutable() const { return (mFlags & kObjImmutable) == 0; }
    virtual int32_t getObjectFlags() const { return mFlags; }
    /** An InterCom text message addressed to this object by name; the base ignores it. */
    virtual void receiveCom(const char* subject, const char* body);
    /** Logs the name and address of this object, its subtree and its later siblings. */
    virtual void dumpTree();
    virtual KT_ViewMan* getViewMan() const { return mViewMan; }

    int32_t getObjectId() const { return mObjectId; }
    /** No properties in the base. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

protected:
    KT_ViewMan* mViewMan;
    int32_t mObjectId;
    char mName[32] {};
};

/**
 * Depth-first search of `start`, its subtree, then each later sibling with its subtree: the first
 * GUI object named exactly `inName`, or null. The parent and earlier siblings are never looked at.
 * Names need 3 or more characters: a shorter one fails the framework assertion (which throws).
 * With `requiredFlags`, only objects whose flags hold all of those bits count. With
 * `visitBudget`, each node looked at takes one from it, and the search fails once it is spent.
 */
KT_GuiObject* findGuiObjectByName(
    KT_Tree* start, const char* inName, int32_t requiredFlags = 0, int64_t* visitBudget = nullptr);
