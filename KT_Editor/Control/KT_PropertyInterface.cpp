#include "KT_Editor/Control/KT_PropertyInterface.h"

#include "KT_Editor/ViewMan/KT_ScriptText.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void copyName(char (&target)[36], const char* name)
{
    std::strncpy(target, name != nullptr ? name : "", sizeof(target) - 1);
    target[sizeof(target) - 1] = '\0';
}

// The descriptors that `Property_string` read last and the object they came from. Skin lines
// for one object come in a row, so the table is fetched once per object, not once per line.
struct ReadingTable {
    KT_PropertyDescriptor entries[kMaxPropertyDescriptors];
    int32_t count = 0;
    const iView_PropertyInterface* from = nullptr;
};

ReadingTable& readingTable()
{
    static ReadingTable table;
    return table;
}

int32_t fetchDescriptors(iView_PropertyInterface* properties, KT_PropertyDescriptor* array)
{
    const int32_t count = properties->getPropertyDescriptors(array);
    return std::clamp(count, 0, kMaxPropertyDescriptors);
}

/** The name of choice `index`, or null when the list has no such entry. */
const char* choiceName(const KT_ChoiceName* choices, int32_t index)
{
    if (choices == nullptr || index < 0)
        return nullptr;
    for (int32_t i = 0; choices[i][0] != '\0'; ++i)
        if (i == index)
            return choices[i];
    return nullptr;
}

void appendLine(std::string& out, const char* keyword, const char* attribute,
    const char* objectName, const char* propertyName, int32_t id, const char* value)
{
    out += '\n';
    out += keyword;
    out += ' ';
    out += attribute;
    out += "='";
    out += objectName;
    out += "' name='";
    out += propertyName;
    out += "' id='";
    out += std::to_string(id);
    out += "' value='";
    out += value;
    out += '\'';
}

void readProperty(const KT_PropertyDescriptor& d, const char* name, const char* text)
{
    switch (d.type) {
    case kPropFloat: {
        float parsed = 0.f;
        if (std::sscanf(text, "%f", &parsed) == 1)
            *static_cast<float*>(d.value) = parsed;
        break;
    }
    case kPropInt: {
        int32_t parsed = 0;
        if (d.choices != nullptr) {
            parsed = findNameIndex(d.choices, text);
            if (float(parsed) < d.min || float(parsed) > d.max)
                parsed = int32_t(d.defaultValue);
        } else if (std::sscanf(text, "%d", &parsed) != 1) {
            break;
        }
        *static_cast<int32_t*>(d.value) = parsed;
        break;
    }
    case kPropText: {
        KT_STD::debugPrint("KT_View_Property::Property_string %s - %s", name, text);
        if (!KT_isScriptSafeText(text)) {
            KT_STD::debugPrint("KT_View_Property: text of %s refused, it would not read back from "
                               "a script: %s",
                name, text);
            break;
        }
        if (d.textCapacity > 0) {
            char* buffer = static_cast<char*>(d.value);
            const size_t room = size_t(d.textCapacity) - 1;
            const size_t length = std::min(std::strlen(text), room);
            std::memcpy(buffer, text, length);
            buffer[length] = '\0';
        }
        break;
    }
    case kPropBool:
        *static_cast<bool*>(d.value) = std::strcmp(text, "YES") == 0;
        break;
    default:
        break;
    }
}

/** The baseline's descriptor of the same name and type: at the same place when the classes
 *  agree, else searched; null when there is none. */
const KT_PropertyDescriptor* baselineOf(const KT_PropertyDescriptor* baseline, int32_t count,
    int32_t index, const KT_PropertyDescriptor& d)
{
    const auto same = [&d](const KT_PropertyDescriptor& b) {
        return b.type == d.type && b.value != nullptr && std::strcmp(b.name, d.name) == 0;
    };
    if (index < count && same(baseline[index]))
        return &baseline[index];
    for (int32_t i = 0; i < count; ++i)
        if (same(baseline[i]))
            return &baseline[i];
    return nullptr;
}

} // namespace

KT_PropertyDescriptor KT_PropertyDescriptor::makeFloat(
    const char* name, float* value, float min, float max, float defaultValue, float step)
{
    KT_PropertyDescriptor d;
    d.type = kPropFloat;
    copyName(d.name, name);
    d.value = value;
    d.min = min;
    d.max = max;
    d.defaultValue = defaultValue;
    d.step = step;
    return d;
}

KT_PropertyDescriptor KT_PropertyDescriptor::makeInt(const char* name, int32_t* value, float min,
    float max, float defaultValue, const KT_ChoiceName* choices)
{
    KT_PropertyDescriptor d;
    d.type = kPropInt;
    copyName(d.name, name);
    d.choices = choices;
    d.value = value;
    d.min = min;
    d.max = max;
    d.defaultValue = defaultValue;
    d.step = 1.f;
    return d;
}

KT_PropertyDescriptor KT_PropertyDescriptor::makeText(
    const char* name, char* buffer, int32_t capacity)
{
    KT_PropertyDescriptor d;
    d.type = kPropText;
    copyName(d.name, name);
    d.value = buffer;
    d.textCapacity = capacity;
    return d;
}

KT_PropertyDescriptor KT_PropertyDescriptor::makeBool(
    const char* name, bool* value, float defaultValue)
{
    KT_PropertyDescriptor d;
    d.type = kPropBool;
    copyName(d.name, name);
    d.value = value;
    d.min = 0.f;
    d.max = 1.f;
    d.defaultValue = defaultValue;
    d.step = 1.f;
    return d;
}

iView_PropertyInterface::~iView_PropertyInterface()
{
    KT_View_Property::forgetInterface(this);
}

int32_t findNameIndex(const KT_ChoiceName* choices, const char* text)
{
    if (text == nullptr)
        return -1;
    if (choices != nullptr) {
        for (int32_t i = 0; choices[i][0] != '\0'; ++i)
            if (std::strcmp(choices[i], text) == 0)
                return i;
    }
    if (text[0] == '\0')
        return 0;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || number < INT32_MIN || number > INT32_MAX)
        return -1;
    return int32_t(number);
}

void KT_appendPropertyLine(
    std::string& out, const char* control, const char* name, int32_t id, const char* value)
{
    appendLine(out, "PROPERTY", "control", control, name, id, value);
}

void writePropertyLines(std::string& out, iView_PropertyInterface* properties, const char* keyword,
    const char* attribute, const char* objectName, int32_t id, iView_PropertyInterface* baseline)
{
    if (properties == nullptr)
        return;
    KT_PropertyDescriptor descriptors[kMaxPropertyDescriptors];
    const int32_t count = fetchDescriptors(properties, descriptors);
    // Two tables of a hundred descriptors are too much for the stack of a deep tree walk.
    std::unique_ptr<KT_PropertyDescriptor[]> baselineDescriptors;
    int32_t baselineCount = 0;
    if (baseline != nullptr && baseline != properties && count > 0) {
        baselineDescriptors = std::make_unique<KT_PropertyDescriptor[]>(kMaxPropertyDescriptors);
        baselineCount = fetchDescriptors(baseline, baselineDescriptors.get());
    }
    char value[KT_STD::kMaxNumberText];
    for (int32_t i = 0; i < count; ++i) {
        const KT_PropertyDescriptor& d = descriptors[i];
        KT_STD::debugPrint("%d %s Property %s", i, objectName, d.name);
        if (d.value == nullptr)
            continue;
        const KT_PropertyDescriptor* made
            = baselineOf(baselineDescriptors.get(), baselineCount, i, d);
        switch (d.type) {
        case kPropFloat: {
            const float v = *static_cast<const float*>(d.value);
            if (v == (made != nullptr ? *static_cast<const float*>(made->value) : d.defaultValue))
                continue;
            KT_STD::sprintv(value, d.step < 0.01f ? "%.5f" : "%.2f", double(v));
            break;
        }
        case kPropInt: {
            const int32_t v = *static_cast<const int32_t*>(d.value);
            if (v
                == (made != nullptr ? *static_cast<const int32_t*>(made->value)
                                    : int32_t(d.defaultValue)))
                continue;
            // A value outside the choice list is written as its number, which reads back.
            if (const char* choice = choiceName(d.choices, v))
                KT_STD::sprintv(value, "%s", choice);
            else
                KT_STD::sprintv(value, "%d", v);
            break;
        }
        case kPropText: {
            const char* text = static_cast<const char*>(d.value);
            if (!KT_isScriptSafeText(text)) {
                KT_STD::debugPrint("writePropertyLines: %s of %s not written, it would not read "
                                   "back: %s",
                    d.name, objectName, text);
                continue;
            }
            appendLine(out, keyword, attribute, objectName, d.name, id, text);
            continue;
        }
        case kPropBool: {
            const bool v = *static_cast<const bool*>(d.value);
            if (v
                == (made != nullptr ? *static_cast<const bool*>(made->value)
                                    : d.defaultValue == 1.f))
                continue;
            KT_STD::sprintv(value, "%s", v ? "YES" : "NO");
            break;
        }
        default:
            continue;
        }
        appendLine(out, keyword, attribute, objectName, d.name, id, value);
    }
}

namespace KT_View_Property {

bool Property_string(iView_PropertyInterface* properties, const char* name, const char* text)
{
    if (properties == nullptr || name == nullptr || text == nullptr)
        return false;
    ReadingTable& table = readingTable();
    if (table.from != properties) {
        table.count = fetchDescriptors(properties, table.entries);
        table.from = properties;
    }
    for (int32_t i = 0; i < table.count; ++i) {
        const KT_PropertyDescriptor& d = table.entries[i];
        if (std::strcmp(d.name, name) != 0)
            continue;
        readProperty(d, name, text);
        if (d.type == kPropInt || d.type == kPropBool)
            return true;
    }
    return false;
}

void forgetInterface(const iView_PropertyInterface* properties)
{
    ReadingTable& table = readingTable();
    if (table.from == properties) {
        table.from = nullptr;
        table.count = 0;
    }
}

} // namespace KT_View_Property
