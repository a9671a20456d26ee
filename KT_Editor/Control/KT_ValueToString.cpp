#include "KT_Editor/Control/KT_ValueToString.h"

#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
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
    const KT_ViewControl* focus = viewMan->eventRouter().getFocusControl();
    return focus != nullptr && (focus->getMouseFlags() & 1u) != 0;
}

// ---- units ----------------------------------------------------------------------------------

void KT_ValueToStringObject::formatUnit(KT_ViewMan* viewMan, const ParameterInfo* record,
    const float* value, char* text, size_t size, const UnitRule& rule)
{
    if (!canWrite(record, value, text, size))
        return;
    const int32_t type = record->type & 0xFF;
    const double v = *value;
    if (type == kTypeDiscrete) {
        rule.whole(text, size, v);
        return;
    }
    if (!isRangeType(type)) {
        formatGeneric(viewMan, record, *value, text, size);
        return;
    }
    const double compared = rule.magnitude ? std::fabs(v) : v;
    for (int32_t i = 0; i < rule.numSteps; ++i) {
        const UnitStep& step = rule.steps[i];
        if (compared >= step.from) {
            std::snprintf(text, size, step.format, v / step.divisor);
            return;
        }
    }
    std::snprintf(text, size, rule.last, v);
}

KT_RatioValueToStringObject::KT_RatioValueToStringObject()
    : KT_ValueToStringObject("ratio")
{
}

void KT_RatioValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    static const UnitStep steps[] = { { 10.0, "%.0f : 1", 1.0 }, { 2.0, "%.1f : 1", 1.0 } };
    static const UnitRule rule { [](char* t, size_t n, double v) {
                                    std::snprintf(t, n, "%d:1", int(rounded(v)));
                                },
        false, steps, 2, "%.2f : 1" };
    formatUnit(viewMan, record, value, text, size, rule);
}

KT_HertzValueToStringObject::KT_HertzValueToStringObject()
    : KT_ValueToStringObject("hertz")
{
}

void KT_HertzValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    static const UnitStep steps[]
        = { { 1000.0, "%.2fkHz", 1000.0 }, { 100.0, "%.0fHz", 1.0 }, { 10.0, "%.1fHz", 1.0 } };
    static const UnitRule rule { [](char* t, size_t n, double v) {
                                    if (rounded(v) >= 1000)
                                        std::snprintf(t, n, "%.2fkHz", v / 1000.0);
                                    else
                                        std::snprintf(t, n, "%dHz", int(rounded(v)));
                                },
        false, steps, 3, "%.2fHz" };
    formatUnit(viewMan, record, value, text, size, rule);
}

KT_MsecValueToStringObject::KT_MsecValueToStringObject()
    : KT_ValueToStringObject("msec")
{
}

void KT_MsecValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    static const UnitStep steps[]
        = { { 1000.0, "%.2fs", 1000.0 }, { 100.0, "%.0fms", 1.0 }, { 1.0, "%.1fms", 1.0 } };
    static const UnitRule rule { [](char* t, size_t n, double v) {
                                    if (rounded(v) >= 1000)
                                        std::snprintf(t, n, "%.2fs", v / 1000.0);
                                    else
                                        std::snprintf(t, n, "%dms", int(rounded(v)));
                                },
        false, steps, 3, "%.2fms" };
    formatUnit(viewMan, record, value, text, size, rule);
}

KT_PercentValueToStringObject::KT_PercentValueToStringObject()
    : KT_ValueToStringObject("percent")
{
}

void KT_PercentValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    const auto whole
        = [](char* t, size_t n, double v) { std::snprintf(t, n, "%d%%", int(rounded(v))); };
    static const UnitStep steps[] = { { 10.0, "%.0f%%", 1.0 } };
    static const UnitRule coarse { whole, false, steps, 1, "%.1f%%" };
    // Fine: every value with two decimals.
    static const UnitRule fine { whole, false, nullptr, 0, "%.2f%%" };
    formatUnit(viewMan, record, value, text, size, isFine(viewMan) ? fine : coarse);
}

KT_DBValueToStringObject::KT_DBValueToStringObject()
    : KT_ValueToStringObject("dbval")
{
}

void KT_DBValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    static const UnitStep steps[] = { { 99.9999, "%.0fdB", 1.0 }, { 10.0, "%.1fdB", 1.0 } };
    static const UnitRule rule { [](char* t, size_t n, double v) {
                                    std::snprintf(t, n, "%ddB", int(rounded(v)));
                                },
        true, steps, 2, "%.2fdB" };
    formatUnit(viewMan, record, value, text, size, rule);
}

KT_IpsValueToStringObject::KT_IpsValueToStringObject()
    : KT_ValueToStringObject("ips")
{
}

void KT_IpsValueToStringObject::formatValue(
    KT_ViewMan* viewMan, const ParameterInfo* record, const float* value, char* text, size_t size)
{
    static const UnitStep steps[] = { { 50.0, "%.0fips", 1.0 }, { 10.0, "%.1fips", 1.0 } };
    static const UnitRule rule { [](char* t, size_t n, double v) {
                                    std::snprintf(t, n, "%.0fips", double(rounded(v)));
                                },
        true, steps, 2, "%.2fips" };
    formatUnit(viewMan, record, value, text, size, rule);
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
