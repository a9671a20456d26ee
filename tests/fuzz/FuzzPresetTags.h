#pragma once
// The small tag description the preset fuzz targets resolve tag texts through: the user-visible
// groups, a sub-group, a tag with a synonym and one whose name holds a quote.
#include "KT_Files/Presets/KT_Tags.h"

inline const KT_Tags::Description& fuzzPresetTags()
{
    static const KT_Tags::Description tags = [] {
        KT_Tags::Description description;
        description.loadFromText(
            "group | 1 | Favourites | Favourites | - | 0..9 | exclusive\n"
            "group | 2 | Categories | Categories | - | 20000..29999 | multiple\n"
            "group | 10 | Pad | Pad | 2 | 20000..20099 | multiple\n"
            "tag | 20000 | Warm | Cosy\n"
            "group | 3 | Features | Features | - | 30000..30999 | multiple\n"
            "tag | 30000 | Mono\n"
            "tag | 30001 | Rock'n\n"
            "group | 4 | Character | Character | - | 40000..40999 | multiple\n"
            "tag | 40000 | Dark\n");
        return description;
    }();
    return tags;
}
