#pragma once
/**
 * The control registry: one per process, created by the first view manager and destroyed when
 * the last one shuts down. It maps control type names ("Knob", "Pane", ...) to their type
 * records (default size, label placement, factory) and keeps the value formatters by name.
 *
 * A name registered twice keeps its first registration (a warning is logged); a formatter the
 * registry refuses is deleted at once, so a refused duplicate never leaks.
 *
 * Thread contract: UI thread only (the registry has no lock; view managers are made, opened and
 * shut down on the host's UI thread).
 */
#include "KT_View/KT_Rect.h"

#include <cstdint>
#include <memory>

class KT_ObjectHost;
class KT_ValueToStringObject;
class KT_ViewControl;
class KT_ViewMan;

/** Makes a control of one type with bounds {x, y, w, h}, x and y relative to its parent-to-be. */
using KT_ControlFactory = KT_ViewControl* (*)(KT_ViewMan* viewMan, const KT_Rect& bounds);

/** One control type. The registry keeps its own copies, linked through `next`. */
struct KT_ControlTypeInfo {
    char typeName[32] {};
    float defaultWidth = 0.f;
    float defaultHeight = 0.f;
    /** Byte 1: the label placement code (low six bits); the others 0. */
    uint8_t flags[8] {};
    KT_ControlFactory factory = nullptr;
    KT_ControlTypeInfo* next = nullptr;
    /** The class's size in bytes, set by the registration (0 in a class's static record). */
    int32_t instanceSize = 0;

    /** Where the automatic name label goes: horizontal = code / 6, vertical = code % 6. */
    int32_t labelCode() const { return flags[1] & 0x3F; }
};

/** A type record made from its fields (label code into byte 1 of the flags). */
KT_ControlTypeInfo KT_makeControlTypeInfo(
    const char* name, float width, float height, int32_t labelCode, KT_ControlFactory factory);

class KT_View_ControlsRegistrar {
public:
    /** The registrar; made on first use (logs "KT_View_ControlsRegistrar instanceCounter: %d"). */
    static KT_View_ControlsRegistrar* getInstance();
    /** Deletes the registrar; the next `getInstance` makes a new, empty one. */
    static void destroyInstance();
    /** Registrars ever made in this process (never decreases). */
    static int32_t getCreationCount();

    virtual ~KT_View_ControlsRegistrar();

    /** Appends a copy with `instanceSize`; a second record of the same name is refused. */
    void registerControlType(const KT_ControlTypeInfo& info, int32_t instanceSize);
    /** The registered record, or null (logged "WARNING:  NO SUCH CONTROL TYPE INFO KNOWN: %s"). */
    KT_ControlTypeInfo* findControlType(const char* typeName);
    /** The first record; the others follow through `next`. */
    KT_ControlTypeInfo* getControlTypes() const { return mTypes; }

    /**
     * Takes ownership of the formatter: appended to the chain and attached to the registrar's
     * object host, or, when the name is taken, refused with a warning and deleted. Answers the
     * formatter the registry keeps under that name.
     */
    KT_ValueToStringObject* registerValueToString(KT_ValueToStringObject* formatter);
    /** The formatter of that name, or null (logged "WARNING: NO SUCH VALUE TO STRING OBJECT
     *  KNOWN: %s"). */
    KT_ValueToStringObject* findValueToString(const char* name);
    /** The first formatter; the rest follow as its siblings. */
    KT_ValueToStringObject* firstValueToString() const { return mFormatters; }

private:
    KT_View_ControlsRegistrar();

    KT_ControlTypeInfo* mTypes = nullptr;
    KT_ValueToStringObject* mFormatters = nullptr;
    std::unique_ptr<KT_ObjectHost> mHost;
};
