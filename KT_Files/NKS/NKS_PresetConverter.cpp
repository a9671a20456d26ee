#include "KT_Files/NKS/NKS_PresetConverter.h"

#include "KT_Files/NKS/NKS_Data.h"
#include "KT_Files/NKS/NKS_KeyDefinitions.h"
#include "KT_Files/NKS/NKS_Vocabularies.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kConverterFallbackType = "Synth Misc";

bool converterIsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string converterTrimmed(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && converterIsBlank(text[begin]))
        ++begin;
    while (end > begin && converterIsBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

/** Splits at `separator` unless a backslash stands right before it (the backslash stays). An
 *  empty text has no parts. */
std::vector<std::string> converterSplit(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    std::string part;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == separator && (i == 0 || text[i - 1] != '\\')) {
            parts.push_back(part);
            part.clear();
        } else {
            part += text[i];
        }
    }
    parts.push_back(part);
    return parts;
}

bool converterIsComplete(const NKS_PresetInfo& info)
{
    return !info.name.empty() && !info.vendor.empty()
        && (info.deviceType == "INST" || info.deviceType == "FX") && !info.bankChain.empty()
        && info.bankChain.size() <= size_t(SoundInfoChunk::kMaxBankChainEntries)
        && !info.bankChain.front().empty();
}

} // namespace

namespace NKS_PresetConverter {

std::string getMetaValue(std::string_view key, std::string_view text)
{
    size_t at = text.find("@Meta");
    if (at == std::string_view::npos)
        at = text.find("@meta");
    const auto* known
        = std::find(std::begin(KT_PresetText::kMetaKeys), std::end(KT_PresetText::kMetaKeys), key);
    if (at == std::string_view::npos || known == std::end(KT_PresetText::kMetaKeys))
        return {};
    const int wanted = int(known - std::begin(KT_PresetText::kMetaKeys));
    std::string value;
    KT_PresetText::walkMetaHeader(
        text.data(), at + 5, text.size(), [&](int k, size_t start, size_t length) {
            if (k == wanted)
                value.assign(text.data() + start, length);
        });
    return value;
}

std::vector<NKS_TypePair> parseCategories(std::string_view text)
{
    std::vector<NKS_TypePair> pairs;
    for (const std::string& item : converterSplit(text, ',')) {
        if (item.empty())
            continue;
        std::vector<std::string> parts = converterSplit(converterTrimmed(item), ':');
        if (parts.empty())
            continue;
        for (std::string& part : parts)
            part = converterTrimmed(part);
        pairs.emplace_back(parts[0], parts.size() > 1 ? parts[1] : std::string());
    }
    return pairs;
}

std::vector<std::string> splitList(std::string_view text)
{
    std::vector<std::string> items;
    for (const std::string& item : converterSplit(text, ',')) {
        std::string trimmed = converterTrimmed(item);
        if (!trimmed.empty())
            items.push_back(std::move(trimmed));
    }
    return items;
}

void unescapeText(std::string& text)
{
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'r') {
            lines += '\n';
            ++i;
        } else {
            lines += text[i];
        }
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != '\\') {
            out += lines[i];
            continue;
        }
        if (i + 1 >= lines.size())
            break;
        const char next = lines[i + 1];
        if (next == 't' || next == 'r' || next == 'n')
            out += '\\';
        out += next;
        ++i;
    }
    text = std::move(out);
}

void normalizeLineBreaks(std::string& text)
{
    const std::string before = text;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] != '\r')
            continue;
        const bool lineFeedAfter = i + 1 < before.size() && before[i + 1] == '\n';
        const bool lineFeedBefore = i > 0 && before[i - 1] == '\n';
        if (!lineFeedAfter && !lineFeedBefore)
            text[i] = '\n';
    }
}

bool convert(NKS_Data* data, const NKS_PresetInfo& info, const NKS_Mapping* mapping,
    const char* text, size_t length, const KT_Tags::Description* tags)
{
    if (data == nullptr) {
        KT_STD::debugPrint("NKS_PresetConverter error, NKS_DATA pointer is NULL)");
        return false;
    }
    const std::string_view preset
        = text == nullptr ? std::string_view() : std::string_view(text, ::strnlen(text, length));

    // The header writer escapes the author as it does the description.
    std::string author = getMetaValue("Author:", preset);
    unescapeText(author);
    std::string description = getMetaValue("Description:", preset);
    KT_STD::debugPrint("description %s", description.c_str());
    unescapeText(description);
    std::string comment = description;
    std::string usage = getMetaValue("Usage:", preset);
    KT_STD::debugPrint("usage %s", usage.c_str());
    unescapeText(usage);
    if (!comment.empty())
        comment += "\n\n";
    comment += usage;
    normalizeLineBreaks(comment);

    const std::string categoryText = getMetaValue("Categories:", preset);
    std::vector<NKS_TypePair> categories;
    if (!categoryText.empty())
        categories = parseCategories(categoryText);
    else
        KT_STD::debugPrint("ALERT! NKS Preset Without Categories");
    const std::vector<std::string> features = splitList(getMetaValue("Features:", preset));
    const std::vector<std::string> characters = splitList(getMetaValue("Character:", preset));

    const bool effect = mapping != nullptr && mapping->isEffectKind(tags);
    std::vector<NKS_TypePair> types;
    std::vector<std::string> modes;
    if (mapping != nullptr) {
        for (const NKS_TypePair& category : categories) {
            const std::vector<NKS_TypePair> mapped
                = mapping->mapTypes(category, features, characters, tags);
            types.insert(types.end(), mapped.begin(), mapped.end());
        }
        std::sort(types.begin(), types.end());
        types.erase(std::unique(types.begin(), types.end()), types.end());
        std::erase_if(types, [effect](const NKS_TypePair& type) {
            return !isKnownNksType(type.first, type.second, effect);
        });
        for (const std::string& feature : features) {
            const std::vector<std::string> mapped
                = mapping->mapModes(feature, categories, characters, tags);
            modes.insert(modes.end(), mapped.begin(), mapped.end());
        }
        std::sort(modes.begin(), modes.end());
        modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
        std::erase_if(modes, [effect](const std::string& mode) {
            return mode.empty() || !isKnownNksMode(mode, effect);
        });
    }
    if (types.empty())
        types.emplace_back(kConverterFallbackType, std::string());

    if (!converterIsComplete(info))
        return false;
    data->setSoundInfoString(&SoundInfoChunkProperty::NAME, info.name);
    data->setSoundInfoString(&SoundInfoChunkProperty::VENDOR, info.vendor);
    data->setSoundInfoString(&SoundInfoChunkProperty::DEVICE_TYPE, info.deviceType);
    for (const std::string& entry : info.bankChain) {
        if (entry.empty())
            break;
        data->addBankChainEntry(entry);
    }
    if (!author.empty())
        data->setSoundInfoString(&SoundInfoChunkProperty::AUTHOR, author);
    if (!comment.empty())
        data->setSoundInfoString(&SoundInfoChunkProperty::COMMENT, comment);
    for (const NKS_TypePair& type : types) {
        if (type.second.empty())
            data->addType(type.first);
        else
            data->addTypeWithSubType(type.first, type.second);
    }
    for (const std::string& mode : modes)
        data->addMode(mode);
    data->setPluginState(reinterpret_cast<const uint8_t*>(text), text == nullptr ? 0 : length);
    return true;
}

} // namespace NKS_PresetConverter
