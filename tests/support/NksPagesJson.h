#pragma once
// The NKS controller pages as an independent checker must find them, from the audio manager's
// own page list, as JSON: {"<page>/<slot>": {"id", "name", "section" at a section's first knob,
// "autoname", "vflag"}} with "unset" slots for knobs without a published parameter.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Parameters/KT_ControllerLayoutPage.h"
#include "tests/support/JsonText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NksPagesJson {

/** The expected slots; `pageCount` gets the pages, `unsetCount` the knobs without a parameter. */
inline std::string expectedPages(KT_AudioMan& audioMan, int32_t& pageCount, int32_t& unsetCount)
{
    std::vector<KT_ControllerLayoutPage> pages;
    audioMan.updateAutomappings(5, 8, pages);
    pageCount = int32_t(pages.size());
    unsetCount = 0;
    std::string slots;
    for (size_t p = 0; p < pages.size(); ++p) {
        int32_t s = 0;
        for (const KT_ControllerLayoutPageSection& section : pages[p].getSections()) {
            bool first = true;
            for (const KT_ControllerLayoutParameter& knob : section.getParameters()) {
                if (s >= 8)
                    break;
                const std::string key
                    = JsonText::quoted(std::to_string(p) + "/" + std::to_string(s++));
                const ::ParameterInfo* record = knob.getParameter();
                slots += slots.empty() ? "" : ", ";
                if (record == nullptr || record->hostIndex < 0) {
                    ++unsetCount;
                    slots += key + ": {\"name\": \"unset\", \"autoname\": false, \"vflag\": false}";
                    continue;
                }
                slots += key + ": {\"id\": " + std::to_string(record->hostIndex)
                    + ", \"name\": " + JsonText::quoted(knob.getName())
                    + (first ? ", \"section\": " + JsonText::quoted(section.getName()) : "")
                    + ", \"autoname\": false, \"vflag\": false}";
                first = false;
            }
        }
    }
    return "{" + slots + "}";
}

} // namespace NksPagesJson
