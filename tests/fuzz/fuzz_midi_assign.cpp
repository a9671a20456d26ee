// The MIDI-assignment file text, parsed against the engaged instrument's parameters as the
// audio preferences parse the file they read. Whatever the text, the map stays within its caps
// and holds only known parameters and modes; written to a file and read back, it is the same
// map.

#include "KantilFrame/Base/KT_Types.h"
#include "ObjectLibrary/KT_MidiAssign.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "tests/fuzz/FuzzInstrument.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

bool sameEntry(const MidiAssignEntry& a, const MidiAssignEntry& b)
{
    return a.mChannel == b.mChannel && a.mController == b.mController
        && a.mParameter == b.mParameter && a.mMode == b.mMode && a.mPage == b.mPage
        && a.mType == b.mType && a.mPageBound == b.mPageBound;
}

bool samePage(const MidiAssignPage& a, const MidiAssignPage& b)
{
    return std::strncmp(a.mName, b.mName, sizeof(a.mName)) == 0 && a.mPageID == b.mPageID
        && a.mLeft == b.mLeft && a.mRight == b.mRight && a.mUp == b.mUp && a.mDown == b.mDown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::beginInput();
    Zarn_AudioMan& am = ZarnFuzz::instrument();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto map = std::make_unique<MidiAssignMap>();
    map->parse(text.c_str(), &am);

    if (map->getMidiAssignCount() < 0 || map->getMidiAssignCount() > MidiAssignMap::kMaxEntries
        || map->getPageCount() < 0 || map->getPageCount() > MidiAssignMap::kMaxPages)
        __builtin_trap();
    const int32_t parameters = am.getNumAllParameters();
    for (int32_t i = 0; i < map->getMidiAssignCount(); ++i) {
        const MidiAssignEntry& entry = map->getEntries()[i];
        if (entry.mParameter < -1 || entry.mParameter >= parameters
            || entry.mMode >= kMidiAssign_NumModes || entry.mType >= kMidiController_NumTypes
            || entry.mChannel > 16)
            __builtin_trap();
    }
    for (int32_t i = 0; i < map->getPageCount(); ++i) {
        if (strnlen(map->getPages()[i].mName, sizeof(MidiAssignPage::mName))
            >= sizeof(MidiAssignPage::mName))
            __builtin_trap();
    }

    // A product name of its own: the instance's own file stays as it is.
    const path file(MidiAssignMap::getMidiAssignPath("ZarnFuzz", "k-vz"));
    const std::shared_ptr<KT_Filesystem> filesystem = am.getFilesystem();
    if (!map->writeFile(*filesystem, file, &am))
        return 0;
    const auto again = std::make_unique<MidiAssignMap>();
    if (!again->readFile(*filesystem, file, &am))
        return 0;
    if (again->getMidiAssignCount() != map->getMidiAssignCount()
        || again->getPageCount() != map->getPageCount())
        __builtin_trap();
    for (int32_t i = 0; i < map->getMidiAssignCount(); ++i) {
        if (!sameEntry(map->getEntries()[i], again->getEntries()[i]))
            __builtin_trap();
    }
    for (int32_t i = 0; i < map->getPageCount(); ++i) {
        if (!samePage(map->getPages()[i], again->getPages()[i]))
            __builtin_trap();
    }
    return 0;
}
