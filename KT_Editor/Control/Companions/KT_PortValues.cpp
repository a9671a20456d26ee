#include "KT_Editor/Control/Companions/KT_PortValues.h"

#include "KT_Editor/Control/KT_TextUtil.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <cmath>
#include <cstring>

namespace {

bool isWholeType(int32_t type)
{
    return type == kPortDiscrete || type == kPortReference;
}

// Halves away from zero. A value the curve puts on a half (0.625) must not drop to the lower
// neighbour through a last-bit error, hence the tiny relative nudge.
double roundToHundredths(double y)
{
    if (!std::isfinite(y))
        return y;
    const double scaled = std::round(std::fabs(y) * 100.0 * (1.0 + 1e-12));
    return std::copysign(scaled / 100.0, y);
}

} // namespace

KT_ParameterPort* KT_PortValues::findPort(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const auto& port : mControl.mPorts) {
        // A port without a definition is written with an empty name: it reads back by it.
        if (port->definition == nullptr
                ? name[0] == '\0'
                : std::strncmp(port->definition->name, name, sizeof(port->definition->name)) == 0)
            return port.get();
    }
    return nullptr;
}

float KT_PortValues::applyValueCurve(int32_t portNumber, bool forward, float x) const
{
    const KT_ParameterPort* port = mControl.getPort(portNumber);
    KT_View_Interface* vi = mControl.viewInterface();
    if (port == nullptr || !port->isBound() || vi == nullptr)
        return x;
    const ParameterInfo* record = vi->getParameterInfo(*port->parameter, false);
    if (record == nullptr)
        return x;
    const double lo = record->minValue;
    const double hi = record->maxValue;
    const double c = record->reserved0;
    const double m = std::fabs(c);
    double e = hi == lo ? 0.0 : (double(x) - lo) / (hi - lo);
    if (hi != lo && !(m == 0.0 || m == 1.0 || m == 0.5)) {
        const double k = forward ? m : 1.0 - m;
        const double f = 1.0 - 1.0 / k;
        double shaped = 0.5;
        if (c >= 0.0) {
            shaped = e / (f * (e - 1.0) + e);
        } else if (e > 0.5) {
            const double g = 2.0 * e - 1.0;
            shaped = 0.5 * g / (f * (g - 1.0) + g) + 0.5;
        } else {
            const double g = 1.0 - 2.0 * e;
            shaped = g == 0.0 ? 0.5 : 0.5 * (1.0 - g / (f * (g - 1.0) + g));
        }
        // Factors beyond 1 put a pole inside the range: there the value stays linear.
        if (std::isfinite(shaped))
            e = shaped;
    }
    double y = hi == lo ? lo : lo + (hi - lo) * e;
    if (isWholeType(record->type & 0xFF))
        y = std::floor(y + 0.5);
    return float(roundToHundredths(y));
}

float KT_PortValues::getMinValue(int32_t portNumber) const
{
    const KT_ParameterPort* port = mControl.getPort(portNumber);
    if (port == nullptr) {
        KT_STD::debugPrint(
            "KT_ViewControl::getMinValue( %d ) exceeds port in %s", portNumber, mControl.getName());
        return 0.f;
    }
    const ParameterInfo* record = port->isBound() ? mControl.getParamInfo(portNumber) : nullptr;
    return record != nullptr ? record->minValue : 0.f;
}

float KT_PortValues::getMaxValue(int32_t portNumber) const
{
    const KT_ParameterPort* port = mControl.getPort(portNumber);
    if (port == nullptr) {
        KT_STD::debugPrint(
            "KT_ViewControl::getMaxValue( %d ) exceeds port in %s", portNumber, mControl.getName());
        return 0.f;
    }
    const ParameterInfo* record = port->isBound() ? mControl.getParamInfo(portNumber) : nullptr;
    return record != nullptr ? record->maxValue : 1.f;
}

const void* KT_PortValues::getPortData(int32_t portNumber) const
{
    return portNumber >= 0 && portNumber < mControl.getNumPorts()
        ? mControl.mPortStates[size_t(portNumber)].data
        : nullptr;
}

void KT_PortValues::formatPortValue(int32_t portNumber, char* text, size_t size) const
{
    if (text == nullptr || size == 0)
        return;
    text[0] = '\0';
    const KT_ParameterPort* port = mControl.getPort(portNumber);
    if (port == nullptr || !port->isBound())
        return;
    const ParameterInfo* record = mControl.getParamInfo(portNumber);
    if (record == nullptr)
        return;
    KT_ViewMan* viewMan = mControl.editorViewMan();
    KT_ValueToStringObject* formatter = port->valueToString;
    const float value = port->value;
    if (formatter == nullptr && (record->type & 0xFF) == kPortDiscrete) {
        // A switch without a formatter of its own shows its value list's text (LP, HP).
        if (KT_View_Interface* vi = mControl.viewInterface()) {
            vi->getParameterText(*port->parameter, &value, text, size);
            text[size - 1] = '\0';
            return;
        }
    }
    if (formatter == nullptr && viewMan != nullptr)
        formatter = viewMan->findValueToString("generic");
    if (formatter != nullptr) {
        formatter->formatValue(viewMan, record, &value, text, size);
        text[size - 1] = '\0';
    } else if (isWholeType(record->type & 0xFF)) {
        KT_STD::sprintv(text, size, "%d", KT_View_Interface::wholeOf(value));
    } else {
        KT_STD::sprintv(text, size, "%.2f", double(value));
    }
}

void KT_PortValues::postValueInfo(KT_ViewControl& control, KT_ViewMan* viewMan,
    KT_View_Interface* vi, const ParameterInfo& record, const char* text)
{
    if (viewMan != nullptr) {
        if (KT_InfoLine* line = viewMan->getInfoLine(0)) {
            line->owner = vi != nullptr ? vi->getModuleInfo(record.moduleID) : nullptr;
            KT_copyBounded(line->label, sizeof(line->label), record.longName);
            KT_copyBounded(line->text, sizeof(line->text), text);
            viewMan->postInfoLine(0, true);
        }
    }
    control.mInfoText.assign(record.longName, strnlen(record.longName, sizeof(record.longName)));
    control.mInfoText += ": ";
    control.mInfoText += text;
}

const float* KT_PortValues::getParameterValue(int32_t portNumber) const
{
    const ParameterInfo* record
        = mControl.getPort(portNumber) != nullptr ? mControl.getParamInfo(portNumber) : nullptr;
    KT_View_Interface* vi = mControl.viewInterface();
    if (record == nullptr || vi == nullptr || KT_isComplexType(record->type))
        return nullptr;
    return static_cast<const float*>(vi->getParameterValuePointer(record->ParamID));
}

const std::string& KT_PortValues::getInfoText() const
{
    return mControl.mInfoText;
}
