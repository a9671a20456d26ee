#include "KantilFrame/Base/KT_Types.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstring>

namespace {

/** Copies text with its terminator into a field that is known to be large enough. */
template <size_t N> void copyText(char (&field)[N], const char* text, size_t length)
{
    std::memset(field, 0, N);
    std::memcpy(field, text, length);
}

} // namespace

ParameterInfo::ParameterInfo(const char* inShortName, const char* inLongName, int32_t inType,
    float inMinValue, float inMaxValue, float inDefaultValue, const char* inUnitText)
{
    setNames(inShortName, inLongName);
    setUnitText(inUnitText);
    std::memset(partnerName, 0, sizeof(partnerName));
    ParamID = 0;
    type = inType;
    minValue = inMinValue;
    maxValue = inMaxValue;
    defaultValue = inDefaultValue;
    reserved0 = 0.5f;
    flags = 0;
    moduleID = -1;
    moduleParamIndex = 0;
    hostIndex = 0;
    revision = 0;
    reserved1 = 0;
    reserved2 = 0;
}

void ParameterInfo::setNames(const char* inShortName, const char* inLongName)
{
    const char* shortText = inShortName != nullptr ? inShortName : "";
    const char* longText = inLongName != nullptr ? inLongName : "";
    const size_t shortLength = std::strlen(shortText);
    const size_t longLength = std::strlen(longText);
    if (shortLength >= 8) {
        KT_STD::debugPrint("Error! short name is too long!");
        KT_ASSERT_AT(false, "KantilFrame/KT_Types", 38, "strlen( inShortName ) < 8");
    }
    if (longLength >= 60) {
        KT_STD::debugPrint("Error! long name is too long!");
        KT_ASSERT_AT(false, "KantilFrame/KT_Types", 44, "strlen( inLongName ) < 60");
    }
    copyText(shortName, shortText, shortLength);
    copyText(longName, longText, longLength);
}

void ParameterInfo::setUnitText(const char* inUnitText)
{
    const char* text = inUnitText != nullptr ? inUnitText : "";
    const size_t length = std::strlen(text);
    if (length >= 16) {
        KT_STD::debugPrint("Error! inUnitText is too long!");
        KT_ASSERT_AT(false, "KantilFrame/KT_Types", 57, "strlen( inUnitText ) < 16");
    }
    copyText(unitText, text, length);
}

ParameterInfo ParameterInfo::setFlags(int32_t bits)
{
    flags |= bits;
    return *this;
}

ParameterInfo ParameterInfo::setRevision(int32_t number)
{
    revision = number;
    return *this;
}

void ParameterInfo::assignChecked(ParameterInfo& slot) const
{
    KT_ASSERT_AT((flags & KT_PF_ModSource) == 0 || type == KT_PARAM_DISCRETE,
        "KantilFrame/KT_Types", 76, "ModSources must be integers!");
    slot = *this;
}

void KT_setValueText(KT_ValueText& slot, const char* text)
{
    std::memset(slot.text, 0, sizeof(slot.text));
    if (text == nullptr)
        return;
    size_t length = 0;
    while (length < sizeof(slot.text) - 1 && text[length] != '\0')
        ++length;
    std::memcpy(slot.text, text, length);
}

void KT_fillValueList(KT_ValueText* list, const char* const* texts, int count)
{
    if (list == nullptr || texts == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        KT_setValueText(list[i], texts[i]);
}
