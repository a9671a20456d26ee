// The dictionary's text form, as preferences and skins hand it over. The first byte gives the
// entry maximum (a few negative ones too), the rest is the text. What is read stays within the
// maximum and within the length cap, and its own text form reads back to the same text, unless
// a key or value ends in a backslash, which the form cannot carry.

#include "KT_Files/KT_SerializableDictionary.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

namespace {

bool endsInBackslash(const std::string& text)
{
    return !text.empty() && text.back() == '\\';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    ZarnFuzz::ByteReader in(data, size);
    const int32_t maximum = int32_t(in.byte() % 64) - 2;
    KT_SerializableDictionary dictionary(maximum);
    dictionary.deserialize(in.rest());

    if (dictionary.size() > (maximum > 0 ? maximum : 0))
        __builtin_trap();
    bool representable = true;
    for (const std::string& key : dictionary.getKeys()) {
        const std::string value = dictionary.get(key);
        if (key.size() > KT_SerializableDictionary::kMaxTextLength
            || value.size() > KT_SerializableDictionary::kMaxTextLength)
            __builtin_trap();
        representable = representable && !endsInBackslash(key) && !endsInBackslash(value);
    }
    if (!representable)
        return 0;
    const std::string text = dictionary.serialize();
    KT_SerializableDictionary again(maximum);
    again.deserialize(text);
    if (again.serialize() != text)
        __builtin_trap();
    return 0;
}
