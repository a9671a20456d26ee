#include "KT_Editor/Control/KT_ControlRegistry.h"

#include "KT_Editor/Control/KT_ValueToString.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Object.h"

#include <cstring>

namespace {

constexpr int32_t kRegistryHostCapacity = 256;

KT_View_ControlsRegistrar* gRegistrar = nullptr;
int32_t gRegistrarsMade = 0;

/** Whether a record's name (at most its 32 bytes) is exactly `name`. */
bool hasTypeName(const KT_ControlTypeInfo& record, const char* name)
{
    const size_t length = strnlen(record.typeName, sizeof(record.typeName));
    return std::strlen(name) == length && std::memcmp(record.typeName, name, length) == 0;
}

bool sameTypeName(const KT_ControlTypeInfo& a, const KT_ControlTypeInfo& b)
{
    const size_t length = strnlen(a.typeName, sizeof(a.typeName));
    return strnlen(b.typeName, sizeof(b.typeName)) == length
        && std::memcmp(a.typeName, b.typeName, length) == 0;
}

} // namespace

KT_ControlTypeInfo KT_makeControlTypeInfo(
    const char* name, float width, float height, int32_t labelCode, KT_ControlFactory factory)
{
    KT_ControlTypeInfo info;
    if (name != nullptr)
        std::strncpy(info.typeName, name, sizeof(info.typeName) - 1);
    info.defaultWidth = width;
    info.defaultHeight = height;
    info.flags[1] = uint8_t(labelCode & 0x3F);
    info.factory = factory;
    return info;
}

KT_View_ControlsRegistrar* KT_View_ControlsRegistrar::getInstance()
{
    if (gRegistrar == nullptr)
        gRegistrar = new KT_View_ControlsRegistrar();
    return gRegistrar;
}

void KT_View_ControlsRegistrar::destroyInstance()
{
    KT_View_ControlsRegistrar* registrar = gRegistrar;
    gRegistrar = nullptr;
    delete registrar;
}

int32_t KT_View_ControlsRegistrar::getCreationCount()
{
    return gRegistrarsMade;
}

KT_View_ControlsRegistrar::KT_View_ControlsRegistrar()
    : mHost(std::make_unique<KT_ObjectHost>(kRegistryHostCapacity))
{
    ++gRegistrarsMade;
    KT_STD::debugPrint("KT_View_ControlsRegistrar instanceCounter: %d", int(gRegistrarsMade));
}

KT_View_ControlsRegistrar::~KT_View_ControlsRegistrar()
{
    KT_ControlTypeInfo* type = mTypes;
    mTypes = nullptr;
    while (type != nullptr) {
        KT_ControlTypeInfo* next = type->next;
        delete type;
        type = next;
    }
    // The head owns its later siblings; they leave the host as they go, before it closes.
    KT_ValueToStringObject* formatters = mFormatters;
    mFormatters = nullptr;
    delete formatters;
    mHost.reset();
}

void KT_View_ControlsRegistrar::registerControlType(
    const KT_ControlTypeInfo& info, int32_t instanceSize)
{
    KT_ControlTypeInfo* last = nullptr;
    for (KT_ControlTypeInfo* type = mTypes; type != nullptr; type = type->next) {
        if (sameTypeName(*type, info)) {
            KT_STD::debugPrint("warning: control type already registered (call will be ignored. "
                               "This might be ok, if multiple ui instances are initialized)");
            return;
        }
        last = type;
    }
    auto* copy = new KT_ControlTypeInfo(info);
    copy->next = nullptr;
    copy->instanceSize = instanceSize;
    if (last == nullptr)
        mTypes = copy;
    else
        last->next = copy;
}

KT_ControlTypeInfo* KT_View_ControlsRegistrar::findControlType(const char* typeName)
{
    if (typeName != nullptr) {
        for (KT_ControlTypeInfo* type = mTypes; type != nullptr; type = type->next) {
            if (hasTypeName(*type, typeName))
                return type;
        }
    }
    KT_STD::debugPrint(
        "WARNING:  NO SUCH CONTROL TYPE INFO KNOWN: %s", typeName != nullptr ? typeName : "(null)");
    return nullptr;
}

KT_ValueToStringObject* KT_View_ControlsRegistrar::registerValueToString(
    KT_ValueToStringObject* formatter)
{
    if (formatter == nullptr)
        return nullptr;
    if (mFormatters == nullptr) {
        mFormatters = formatter;
        formatter->setHost(mHost.get());
        return formatter;
    }
    if (KT_ValueToStringObject* kept = mFormatters->findByName(formatter->getName())) {
        KT_STD::debugPrint("warning: ValueToStringObject already registered (call will be "
                           "ignored. This might be ok, if multiple ui instances are initialized)");
        // The registry owns what it is given: a refused formatter would otherwise leak. The
        // same object offered twice is already ours.
        if (kept != formatter)
            delete formatter;
        return kept;
    }
    mFormatters->appendSibling(formatter);
    formatter->setHost(mHost.get());
    return formatter;
}

KT_ValueToStringObject* KT_View_ControlsRegistrar::findValueToString(const char* name)
{
    KT_ValueToStringObject* found
        = mFormatters != nullptr && name != nullptr ? mFormatters->findByName(name) : nullptr;
    if (found == nullptr)
        KT_STD::debugPrint(
            "WARNING: NO SUCH VALUE TO STRING OBJECT KNOWN: %s", name != nullptr ? name : "(null)");
    return found;
}
