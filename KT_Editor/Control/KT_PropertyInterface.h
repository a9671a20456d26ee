#pragma once
/**
 * Named, typed properties of GUI objects.
 *
 * An object describes each of its settings with a `KT_PropertyDescriptor` that points at the
 * member holding the value; `iView_PropertyInterface::getPropertyDescriptors` hands them out, built
 * afresh on every call. The skin writer turns them into lines (`writePropertyLines`) and the skin
 * reader sets one of them from its text (`KT_View_Property::Property_string`), so no object needs
 * code of its own for storing or reading a setting.
 *
 * Thread contract: UI thread only. The reading table of `Property_string` is process-wide and not
 * locked.
 */
#include <cstdint>
#include <string>

/** One choice name of an integer property; a list of them ends with an empty name. */
using KT_ChoiceName = char[32];

/** Callers of `getPropertyDescriptors` provide room for this many descriptors. */
inline constexpr int32_t kMaxPropertyDescriptors = 100;

enum KT_PropertyType : int32_t { kPropFloat = 0, kPropInt = 1, kPropText = 2, kPropBool = 3 };

struct KT_PropertyDescriptor {
    int32_t type = kPropFloat;
    /** As written in script lines; at most 35 characters. */
    char name[36] {};
    /** For `kPropInt`: the names of the values 0, 1, 2, ..., ended by an empty name; or null. */
    const KT_ChoiceName* choices = nullptr;
    /** The owner's member: float, int32_t, a character buffer or a bool. */
    void* value = nullptr;
    float min = 0.f;
    float max = 0.f;
    /** For `kPropInt` taken towards zero; for `kPropBool` true exactly when 1. */
    float defaultValue = 0.f;
    /** Steps below 0.01 print floats with five decimals. */
    float step = 0.f;
    /** For `kPropText`: bytes of the owner's buffer, terminator included; a read never writes
     *  past it. */
    int32_t textCapacity = 0;

    static KT_PropertyDescriptor makeFloat(
        const char* name, float* value, float min, float max, float defaultValue, float step);
    static KT_PropertyDescriptor makeInt(const char* name, int32_t* value, float min, float max,
        float defaultValue, const KT_ChoiceName* choices = nullptr);
    static KT_PropertyDescriptor makeText(const char* name, char* buffer, int32_t capacity);
    static KT_PropertyDescriptor makeBool(const char* name, bool* value, float defaultValue);
};

class iView_PropertyInterface {
public:
    /** Writes the object's descriptors into `array` (room for `kMaxPropertyDescriptors`) and
     *  answers their number. UI thread. */
    virtual int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) = 0;

protected:
    iView_PropertyInterface() = default;
    iView_PropertyInterface(const iView_PropertyInterface&) = default;
    iView_PropertyInterface& operator=(const iView_PropertyInterface&) = default;
    /** Drops the reading table when it was filled from this object: a later object at the same
     *  address must never be written through the dead one's value pointers. */
    virtual ~iView_PropertyInterface();
};

/**
 * The index of `text` in a choice list; when no choice equals it, the text read as a decimal
 * integer when the whole text is one (an empty text reads as 0); otherwise -1.
 */
int32_t findNameIndex(const KT_ChoiceName* choices, const char* text);

/**
 * Appends one line per property that differs from its default: "\n<keyword> <attribute>='<object>'
 * name='<property>' id='<id>' value='<value>'" (text properties always). Logs "%d %s Property %s"
 * for each descriptor. With `baseline` (an object of the same class as it was made) a property
 * is compared with the baseline's value of the same name instead of the descriptor's default,
 * since a default may differ from what the constructor sets, and an unwritten property reads
 * back as the constructor set it. A text that would not read back is left out (logged).
 */
void writePropertyLines(std::string& out, iView_PropertyInterface* properties, const char* keyword,
    const char* attribute, const char* objectName, int32_t id,
    iView_PropertyInterface* baseline = nullptr);

/** Appends "\nPROPERTY control='<control>' name='<name>' id='<id>' value='<value>'", the line a
 *  control's own setting takes in a skin. */
void KT_appendPropertyLine(
    std::string& out, const char* control, const char* name, int32_t id, const char* value);

namespace KT_View_Property {

/**
 * Sets the properties named `name` of the object from `text`, in descriptor order: floats ("%f")
 * and texts (cut to their capacity; a text that would not read back from a script is refused,
 * logged) let the scan go on; an integer (choice name, else a decimal number; outside [min, max]
 * the default) or a bool ("YES") ends it, and the answer is true then.
 */
bool Property_string(iView_PropertyInterface* properties, const char* name, const char* text);

/** Forgets the reading table when it was filled from `properties`. */
void forgetInterface(const iView_PropertyInterface* properties);

} // namespace KT_View_Property
