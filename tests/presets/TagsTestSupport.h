#pragma once
// Shared by the tests of the tag definitions, the NKS map and the search lists: a small tag text
// with a parent group and sub-groups, and a check of the text an assertion throws.

#include "KT_Files/Presets/KT_Tags.h"

#include <boost/test/unit_test.hpp>

#include <string>

namespace TagsTest {

/**
 * Favourites 0..4, "Categories" (20000..29999) with the sub-groups "Pad" and "Bass", and
 * "Features" holding "Mono" and "Arpeggiator".
 */
inline const char* const kSmallTags
    = "tagGlobals | NKSKind=0 | displaysGroups=1\n"
      "group | 1 | Favourites | Favs | - | 0..4 | exclusive\n"
      "group | 2 | Categories | Category List | - | 20000..29999 | multiple | Category\n"
      "group | 10 | Pad | Pad | 2 | 20000..20099 | multiple | Pads\n"
      "tag | 20000 | Warm | Cosy\n"
      "tag | 20001 | Bright\n"
      "group | 11 | Bass | Bass | 2 | 20100..20199 | exclusive\n"
      "tag | 20100 | Sub\n"
      "tag | 20101 | Analog | Analogue, Vintage\n"
      "group | 3 | Features | Feature List | - | 30000..30099 | multiple\n"
      "tag | 30000 | Mono | Monophonic\n"
      "tag | 30001 | Arpeggiator | Arp\n";

inline KT_Tags::Description smallDescription()
{
    KT_Tags::Description description;
    BOOST_REQUIRE(description.loadFromText(kSmallTags));
    return description;
}

/** For BOOST_CHECK_EXCEPTION: an assertion whose message is `expression`. */
inline auto assertsThat(const std::string& expression)
{
    return [expression](const char* message) {
        const std::string text(message);
        const std::string tail = ": \"" + expression + "\"";
        return text.rfind("Assert failed at ", 0) == 0 && text.size() >= tail.size()
            && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
}

} // namespace TagsTest
