#include "KT_Files/NKS/NKS_ControllerAssignmetChunk.h"

#include "KT_Files/NKS/NKS_Exceptions.h"
#include "KT_Files/NKS/NKS_MsgPackWriter.h"
#include "KantilFrame/Base/KT_STD.h"

#include <msgpack.hpp>

namespace {

ParameterAssignmetChunk unassignedSlot()
{
    ParameterAssignmetChunk slot;
    slot.setStringProperty(&ParameterAssignmetChunkProperty::NAME, "unassigned");
    return slot;
}

} // namespace

void ControllerAssignmetChunk::pack(msgpack::sbuffer& out) const
{
    doValidateState();
    NKS_MsgPack::packMapHeader(out, 1);
    NKS_MsgPack::packString(out, ControllerAssignmetChunkProperty::NI8.getName());
    NKS_MsgPack::packArrayHeader(out, uint32_t(mPages.size()));
    for (const std::vector<ParameterAssignmetChunk>& page : mPages) {
        NKS_MsgPack::packArrayHeader(out, uint32_t(page.size()));
        for (const ParameterAssignmetChunk& slot : page)
            slot.pack(out);
    }
}

bool ControllerAssignmetChunk::validate() const
{
    if (mPages.empty())
        throw ValueNotSetException("no pages!");
    for (const std::vector<ParameterAssignmetChunk>& page : mPages) {
        std::string lastSection;
        for (const ParameterAssignmetChunk& slot : page) {
            if (!slot.doValidateState())
                return false;
            const MsgPackProperty* section
                = slot.findProperty(&ParameterAssignmetChunkProperty::SECTION);
            if (section == nullptr)
                continue;
            if (!lastSection.empty() && lastSection == section->stringValue)
                throw NotStandardConformException(
                    "Two controllers with same section name next to each other, on the same "
                    "page: hosts refuse such pages");
            lastSection = section->stringValue;
        }
    }
    return true;
}

bool ControllerAssignmetChunk::parseArray(const std::string& key, const msgpack::object& array)
{
    if (key != ControllerAssignmetChunkProperty::NI8.getName())
        return true;
    const msgpack::object_array& pages = array.via.array;
    for (uint32_t p = 0; p < pages.size; ++p) {
        if (pages.ptr[p].type != msgpack::type::ARRAY)
            throw msgpack::type_error();
        const msgpack::object_array& slots = pages.ptr[p].via.array;
        std::vector<ParameterAssignmetChunk> page;
        for (uint32_t s = 0; s < slots.size && s < uint32_t(kSlotsPerPage); ++s) {
            page.push_back(unassignedSlot());
            page.back().parseMap(slots.ptr[s]);
        }
        mPages.push_back(std::move(page));
    }
    return true;
}

void ControllerAssignmetChunk::addPage()
{
    mPages.emplace_back(size_t(kSlotsPerPage), unassignedSlot());
}

ParameterAssignmetChunk& ControllerAssignmetChunk::getParameter(int32_t page, int32_t index)
{
    if (page < 0 || page >= int32_t(mPages.size()))
        throw IndexOutOfBoundsException(formatString(
            "Error: index %d out of bounds, only %d pages exist", page, int32_t(mPages.size())));
    if (index >= kSlotsPerPage) {
        KT_STD::debugPrint("Too many param on page %d, param %d", page, index);
        throw IndexOutOfBoundsException(formatString(
            "Error: index %d out of bounds, only %d params exist", index, kSlotsPerPage));
    }
    std::vector<ParameterAssignmetChunk>& slots = mPages[size_t(page)];
    if (index < 0 || index >= int32_t(slots.size()))
        throw IndexOutOfBoundsException(formatString(
            "Error: index %d out of bounds, only %d params exist", index, int32_t(slots.size())));
    return slots[size_t(index)];
}

std::string ControllerAssignmetChunk::dumpPages() const
{
    std::string text = formatString("number of pages %d:\n", int32_t(mPages.size()));
    for (size_t p = 0; p < mPages.size(); ++p) {
        text += formatString("page %d:\n", int32_t(p));
        for (size_t s = 0; s < mPages[p].size(); ++s)
            text += formatString("param %d:\n", int32_t(s)) + mPages[p][s].dump() + "\n";
    }
    return text;
}
