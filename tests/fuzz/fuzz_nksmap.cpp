// NKS map (".nksmap" text) over a fixed tag description. Every row kept names a type or mode of
// the NKS vocabularies and a tag of the description under its canonical name, and the row count
// stays within its cap.

#include "KT_Files/NKS/NKS_Vocabularies.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const char* const kTags = "group | 1 | Favourites | Favourites | - | 0..9 | exclusive\n"
                          "group | 2 | Categories | Categories | - | 20000..29999 | multiple\n"
                          "group | 10 | Pad | Pad | 2 | 20000..20099 | multiple | Pads\n"
                          "tag | 20000 | Warm | Cosy\n"
                          "tag | 20001 | Bright\n"
                          "group | 11 | Bass | Bass | 2 | 20100..20199 | multiple\n"
                          "tag | 20100 | Sub\n"
                          "group | 3 | Features | Features | - | 30000..30099 | multiple\n"
                          "tag | 30000 | Mono | Monophonic\n"
                          "tag | 30001 | Arpeggiator | Arp\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    static const KT_Tags::Description base = [] {
        KT_Tags::Description description;
        description.loadFromText(kTags);
        return description;
    }();
    KT_Tags::Description description = base;
    const std::string text(reinterpret_cast<const char*>(data), size);
    KT_Tags::readNksMap(text, description);

    const NKS_DefaultMapping& mapping = description.getNksMapping();
    check(mapping.getTypeRows().size() + mapping.getModeRows().size() <= KT_Tags::kMaxNksRows);
    for (const NKS_DefaultMapping::TypeRow& row : mapping.getTypeRows()) {
        // The kind may change between rows: each row is a row of one of the two vocabularies.
        check(isKnownNksType(row.type, row.subType, false)
            || isKnownNksType(row.type, row.subType, true));
        check(row.mapType >= 0 && row.mapType < NKS_DefaultMapping::kMapTypeCount);
        const KT_Tags::TagGroup* group = description.findGroupByName(row.category);
        check(group != nullptr);
        check(row.subCategory.empty() || group->findTag(row.subCategory) != nullptr);
    }
    const KT_Tags::TagGroup* features = description.findGroupByName("Features");
    for (const NKS_DefaultMapping::ModeRow& row : mapping.getModeRows()) {
        check(isKnownNksMode(row.mode, false) || isKnownNksMode(row.mode, true));
        check(features != nullptr && features->findTag(row.feature) != nullptr);
    }
    return 0;
}
