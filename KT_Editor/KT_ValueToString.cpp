#include "KT_Editor/KT_ValueToString.h"

#include "KT_Editor/KT_ControlRegistry.h"
#include "KT_Editor/KT_ViewControl.h"
#include "KT_Editor/KT_ViewMan.h"
#include "KT_Editor/KT_View_Interface.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr const char* kUnnamedFormatter = "noSetATValueToStringObject";

constexpr int32_t kTypeDiscrete = 0;
constexpr int32_t kTypeContinuous = 1;
constexpr int32_t kTypeXY = 2;
constexpr int32_t kTypeReference = 5;

/** A whole number held to the int32 range; NaN gives 0 (a float cast would be undefined). */
int32_t clampedInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

/** Cut towards zero. */
int32_t truncated(double value)
{
    return clampedInt(value);
}

/** Halves upwards: floor(v + 0.5). */
int32_t rounded(double value)
{
    return clampedInt(std::floor(value + 0.5));
}

bool isRangeType(int32_t type)
{
    return type == kTypeContinuous || type == kTypeXY;
}

bool canWrite(const ParameterInfo* record, const float* value, const char* text, size_t size)
{
    return record != nullptr && value != nullptr && text != nullptr && size > 0;
}

/** Whether `node` is a formatter named exactly `name`, else the first such in its subtree or
 *  among its later siblings. */
KT_ValueToStringObject* findFormatter(KT_Tree* node, const char* name)
{
    for (; node != nullptr; node = node->getNextSibling()) {
        auto* formatter = dynamic_cast<KT_ValueToStringObject*>(node);
        if (formatter != nullptr && std::strcmp(formatter->getName(), name) == 0)
            return formatter;
        if (KT_ValueToStringObject* found = findFormatter(node->getFirstChild(), name))
            return found;
    }
    return nullptr;
}

} // namespace

// ---- the generic formatter ----------------------------------------------------------------------

KT_ValueToStringObject::KT_ValueToStringObject(const char* name)
{
    std::strncpy(mName, name != nullptr ? name : kUnnamedFormatter, sizeof(mName) - 1);
}

KT_ValueToStringObject::~KT_ValueToStringObject() = default;

KT_ValueToStringObject* KT_ValueToStringObject::findByName(const char* name)
{
    return name != nullptr ? findFormatter(this, name) : nullptr;
}

bool KT_ValueToStringObject::accepts(const ParameterInfo* record) const
{
    return true;
}

void KT_ValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    if (canWrite(record, value, text, size))
        formatGeneric(viewMan, record, *value, text, size);
}

void KT_ValueToStringObject::formatGeneric(
    KT_ViewMan* viewMan, const ParameterInfo* record, float value, char* text, size_t size)
{
    if (record == nullptr || text == nullptr || size == 0)
        return;
    const int32_t type = record->type & 0xFF;
    if (type == kTypeDiscrete) {
        std::snprintf(text, size, "%d", int(truncated(value)));
    } else if (isRangeType(type)) {
        std::snprintf(text, size, "%.2f", double(value));
    } else if (type == kTypeReference) {
        const int32_t index = truncated(value);
        if (index == -1) {
            std::snprintf(text, size, "none");
            return;
        }
        // A reference that cannot be resolved shows nothing.
        text[0] = '\0';
        KT_View_Interface* view = viewMan != nullptr ? viewMan->getViewInterface() : nullptr;
        const ParameterInfo* target
            = view != nullptr ? view->getParameterInfo(index, false) : nullptr;
        const KT_ObjectInfoRow* module
            = target != nullptr ? view->getModuleInfo(target->moduleID) : nullptr;
        if (module == nullptr)
            return;
        std::snprintf(text, size, "%.*s: %.*s", int(sizeof(module->shortName) - 1),
            module->shortName, int(sizeof(target->longName) - 1), target->longName);
    } else {
        std::snprintf(text, size, "unknown value");
    }
}

bool KT_ValueToStringObject::isFine(KT_ViewMan* viewMan)
{
    if (viewMan == nullptr)
        return false;
    const KT_ViewControl* focus = viewMan->getFocusControl();
    return focus != nullptr && (focus->getMouseFlags() & 1u) != 0;
}

// ---- units ----------------------------------------------------------------------------------

KT_RatioValueToStringObject::KT_RatioValueToStringObject()
    : KT_ValueToStringObject("ratio")
{
}

void KT_RatioValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    if (!canWrite(record, value, text, size))
        return;
    const int32_t type = record->type & 0xFF;
    const double v = *value;
    if (type == kTypeDiscrete)
        std::snprintf(text, size, "%d:1", int(rounded(v)));
    else if (!isRangeType(type))
        formatGeneric(viewMan, record, *value, text, size);
    else if (v >= 10.0)
        std::snprintf(text, size, "%.0f : 1", v);
    else if (v >= 2.0)
        std::snprintf(text, size, "%.1f : 1", v);
    else
        std::snprintf(text, size, "%.2f : 1", v);
}

KT_HertzValueToStringObject::KT_HertzValueToStringObject()
    : KT_ValueToStringObject("hertz")
{
}

void KT_HertzValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    if (!canWrite(record, value, text, size))
        return;
    const int32_t type = record->type & 0xFF;
    const double v = *value;
    if (type == kTypeDiscrete) {
        const int32_t n = rounded(v);
        if (n >= 1000)
            std::snprintf(text, size, "%.2fkHz", v / 1000.0);
        else
            std::snprintf(text, size, "%dHz", int(n));
    } else if (!isRangeType(type)) {
        formatGeneric(viewMan, record, *value, text, size);
    } else if (v >= 1000.0) {
        std::snprintf(text, size, "%.2fkHz", v / 1000.0);
    } else if (v >= 100.0) {
        std::snprintf(text, size, "%.0fHz", v);
    } else if (v >= 10.0) {
        std::snprintf(text, size, "%.1fHz", v);
    } else {
        std::snprintf(text, size, "%.2fHz", v);
    }
}

KT_MsecValueToStringObject::KT_MsecValueToStringObject()
    : KT_ValueToStringObject("msec")
{
}

void KT_MsecValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    if (!canWrite(record, value, text, size))
        return;
    const int32_t type = record->type & 0xFF;
    const double v = *value;
    if (type == kTypeDiscrete) {
        const int32_t n = rounded(v);
        if (n >= 1000)
            std::snprintf(text, size, "%.2fs", v / 1000.0);
        else
            std::snprintf(text, size, "%dms", int(n));
    } else if (!isRangeType(type)) {
        formatGeneric(viewMan, record, *value, text, size);
    } else if (v >= 1000.0) {
        std::snprintf(text, size, "%.2fs", v / 1000.0);
    } else if (v >= 100.0) {
        std::snprintf(text, size, "%.0fms", v);
    } else if (v >= 1.0) {
        std::snprintf(text, size, "%.1fms", v);
    } else {
        std::snprintf(text, size, "%.2fms", v);
    }
}

KT_PercentValueToStringObject::KT_PercentValueToStringObject()
    : KT_ValueToStringObject("percent")
{
}

void KT_PercentValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    if (!canWrite(record, value, text, size))
        return;
    const int32_t type = record->type & 0xFF;
    const double v = *value;
    if (type == kTypeDiscrete)
        std::snprintf(text, size, "%d%%", int(rounded(v)));
    else if (!isRangeType(type))
        formatGeneric(viewMan, record, *value, text, size);
    else if (isFine(viewMan))
        std::snprintf(text, size, "%.2f%%", v);
    else if (v >= 10.0)
        std::snprintf(text, size, "%.0f%%", v);
    else
        std::snprintf(text, size, "%.1f%%", v);
}

KT_DBValueToStringObject::KT_DBValueToStringObject()
    : KT_ValueToStringObject("dbval")
{
}

void KT_DBValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    if (!canWrite(record, value, text, size))
        return;
    const int32_t type = record->type & 0xFF;
    const double v = *value;
    if (type == kTypeDiscrete)
        std::snprintf(text, size, "%ddB", int(rounded(v)));
    else if (!isRangeType(type))
        formatGeneric(viewMan, record, *value, text, size);
    else if (std::fabs(v) >= 99.9999)
        std::snprintf(text, size, "%.0fdB", v);
    else if (std::fabs(v) >= 10.0)
        std::snprintf(text, size, "%.1fdB", v);
    else
        std::snprintf(text, size, "%.2fdB", v);
}

KT_IpsValueToStringObject::KT_IpsValueToStringObject()
    : KT_ValueToStringObject("ips")
{
}

void KT_IpsValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    if (!canWrite(record, value, text, size))
        return;
    const int32_t type = record->type & 0xFF;
    const double v = *value;
    if (type == kTypeDiscrete)
        std::snprintf(text, size, "%.0fips", double(rounded(v)));
    else if (!isRangeType(type))
        formatGeneric(viewMan, record, *value, text, size);
    else if (std::fabs(v) >= 50.0)
        std::snprintf(text, size, "%.0fips", v);
    else if (std::fabs(v) >= 10.0)
        std::snprintf(text, size, "%.1fips", v);
    else
        std::snprintf(text, size, "%.2fips", v);
}

// ---- two-sided displays -----------------------------------------------------------------------

KT_BalanceValueToStringObject::KT_BalanceValueToStringObject()
    : KT_ValueToStringObject("balance")
{
}

void KT_BalanceValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    if (!canWrite(record, value, text, size))
        return;
    const int32_t type = record->type & 0xFF;
    if (type != kTypeDiscrete && !isRangeType(type)) {
        formatGeneric(viewMan, record, *value, text, size);
        return;
    }
    // 50 is the centre: both sides full; each side falls off towards the other end.
    const double v = *value;
    const double left = std::min(100.0, (100.0 - v) * 2.0);
    const double right = std::min(100.0, v * 2.0);
    if (isFine(viewMan))
        std::snprintf(text, size, "%.1f : %.1f", left, right);
    else
        std::snprintf(text, size, "%d : %d", int(rounded(left)), int(rounded(right)));
}

KT_MixValueToStringObject::KT_MixValueToStringObject()
    : KT_ValueToStringObject("mix")
{
}

void KT_MixValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    if (!canWrite(record, value, text, size))
        return;
    const int32_t type = record->type & 0xFF;
    if (type != kTypeDiscrete && !isRangeType(type)) {
        formatGeneric(viewMan, record, *value, text, size);
        return;
    }
    const double v = *value;
    const int32_t n = rounded(v);
    if (!isFine(viewMan) && std::fabs(v - double(n)) <= 0.005)
        std::snprintf(text, size, "%lld : %d", 100LL - n, int(n));
    else
        std::snprintf(text, size, "%.2f : %.2f", 100.0 - v, v);
}

// ---- fixed texts ------------------------------------------------------------------------------

KT_EmptyValueToStringObject::KT_EmptyValueToStringObject()
    : KT_ValueToStringObject("empty")
{
}

void KT_EmptyValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    if (canWrite(record, value, text, size))
        text[0] = '\0';
}

KT_BtnValueToStringObject::KT_BtnValueToStringObject(
    const char* name, const char* offText, const char* onText)
    : KT_ValueToStringObject(name)
    , mOffText(offText != nullptr ? offText : "")
    , mOnText(onText != nullptr ? onText : "")
{
}

void KT_BtnValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    if (!canWrite(record, value, text, size))
        return;
    if ((record->type & 0xFF) == kTypeDiscrete)
        std::snprintf(text, size, "%s", truncated(*value) <= 0 ? mOffText : mOnText);
    else
        formatGeneric(viewMan, record, *value, text, size);
}

// ---- registration -----------------------------------------------------------------------------

void KT_registerBuiltInValueFormatters(KT_View_ControlsRegistrar& registry)
{
    registry.registerValueToString(new KT_ValueToStringObject("generic"));
    registry.registerValueToString(new KT_RatioValueToStringObject());
    registry.registerValueToString(new KT_HertzValueToStringObject());
    registry.registerValueToString(new KT_MsecValueToStringObject());
    registry.registerValueToString(new KT_PercentValueToStringObject());
    registry.registerValueToString(new KT_MixValueToStringObject());
    registry.registerValueToString(new KT_BalanceValueToStringObject());
    registry.registerValueToString(new KT_DBValueToStringObject());
    registry.registerValueToString(new KT_IpsValueToStringObject());
    registry.registerValueToString(new KT_BtnValueToStringObject("onoff", "Off", "On"));
    registry.registerValueToString(new KT_EmptyValueToStringObject());
    registry.registerValueToString(new KT_BtnValueToStringObject("onetwo", "1", "2"));
    registry.registerValueToString(
        new KT_BtnValueToStringObject("bipolarUnipolar", "Bipolar", "Unipolar"));
}
