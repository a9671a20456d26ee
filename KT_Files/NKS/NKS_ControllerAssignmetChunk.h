#pragma once
/**
 * `ControllerAssignmetChunk`: the controller pages of an NKS file ("NICA"): {"ni8": [page, ...]},
 * each page an array of up to 8 slots (`ParameterAssignmetChunk`: "id", "name", "section",
 * "autoname", "vflag"). A chunk without pages is refused, and so are two adjacent slots of one
 * page that name the same section (hosts reject such pages), both when written and when read.
 *
 * Thread contract: see `MsgPackChunk`.
 */
#include "KT_Files/NKS/NKS_MsgPackChunk.h"

#include <string>
#include <vector>

class ControllerAssignmetChunk : public MsgPackChunk {
public:
    /** Slots of a page. */
    static constexpr int32_t kSlotsPerPage = 8;

    ControllerAssignmetChunk()
        : MsgPackChunk(ControllerAssignmetChunkProperty::table())
    {
    }

    void pack(msgpack::sbuffer& out) const override;
    bool validate() const override;
    bool parseArray(const std::string& key, const msgpack::object& array) override;

    /** Appends a page of 8 slots, each named "unassigned". */
    void addPage();
    /** The slot to fill; a page or slot index out of range throws `IndexOutOfBoundsException`. */
    ParameterAssignmetChunk& getParameter(int32_t page, int32_t index);
    int32_t getPageCount() const { return int32_t(mPages.size()); }
    const std::vector<std::vector<ParameterAssignmetChunk>>& getPages() const { return mPages; }

    /** "number of pages %d:\n", then "page %d:\n" and per slot "param %d:\n", its lines, "\n". */
    std::string dumpPages() const;

private:
    std::vector<std::vector<ParameterAssignmetChunk>> mPages;
};
