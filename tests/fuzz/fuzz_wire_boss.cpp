// The wire boss's two texts, as a patch or an undo step hands them over: the chain sequence
// ("WireSequence") and the colour map ("WireColorMap") of an editor with four target plugs and
// three sources. The first byte chooses the selectors' values, whether the texts arrive during a
// cable drag (the orphan search runs then), whether the wires are natural (cache jobs) and
// whether the boss writes the texts back; the rest is the sequence text, a zero byte, and the
// colour text. Bytes 1 to 4 in either text stand for the names of the plugs "InA", "InB", "InC"
// and "Boss", so that records name real plugs. Whatever the texts say, no plug is chained to
// itself or into a loop, a chain joins plugs of the same source, and the texts stay inside their
// buffers.

#include "KT_Editor/Controls/Panes/KT_View_Wire.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "tests/editor/WireTestRig.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

namespace {

std::string expandNames(const std::string& text, const std::string names[4])
{
    std::string out;
    for (const char c : text) {
        if (c >= 1 && c <= 4)
            out += names[c - 1];
        else
            out += c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    // Far longer texts than the buffers only slow the search.
    if (size > 40000)
        return 0;
    ZarnFuzz::ByteReader in(data, size);
    const uint8_t flags = in.byte();
    const std::string rest = in.rest();
    const size_t split = rest.find('\0');
    const std::string sequenceBytes = rest.substr(0, split);
    const std::string colourBytes
        = split == std::string::npos ? std::string() : rest.substr(split + 1);

    WireRig::WireEditor e(true);
    e.load(WireRig::standardSkin(true));
    KT_View_WireIn* plugs[4] = { e.in("InA"), e.in("InB"), e.in("InC"), e.in("Boss") };
    for (KT_View_WireIn* plug : plugs)
        if (plug == nullptr)
            __builtin_trap();
    KT_View_WireIn* boss = plugs[3];
    // Values: InA and InB share a source unless bit 3 says otherwise; InC on bit 4.
    e.setValue(e.src[0], 1.f);
    e.setValue(e.src[1], (flags & 0x08) != 0 ? 2.f : 1.f);
    e.setValue(e.src[2], (flags & 0x10) != 0 ? 1.f : 3.f);
    KT_View_WireIn::setWireWeight((flags & 0x04) != 0 ? kWireNatural : kWireSlim);
    const std::string names[4] = { plugs[0]->getPlugName(), plugs[1]->getPlugName(),
        plugs[2]->getPlugName(), boss->getPlugName() };

    const bool duringDrag = (flags & 0x01) != 0;
    if (duringDrag)
        e.viewMan.eventRouter().handleMouseDown(WireRig::WireEditor::centre(e.out("Wire@LFO2")), 0);
    e.view.setText(e.colours, expandNames(colourBytes, names));
    e.view.setText(e.sequence, expandNames(sequenceBytes, names));
    if (duringDrag)
        e.viewMan.eventRouter().handleMouseUp({ 390.f, 10.f });
    boss->timer();
    if ((flags & 0x02) != 0) {
        for (KT_View_WireIn* plug : plugs)
            boss->writeWireSequence(plug);
        boss->timer();
    }

    for (KT_View_WireIn* plug : plugs) {
        const KT_View_WireIn* chained = plug->getChainedTo();
        if (chained == plug)
            __builtin_trap();
        if (chained != nullptr && chained->getWireValue() != plug->getWireValue())
            __builtin_trap();
        int steps = 0;
        for (const KT_View_WireIn* p = plug; p != nullptr; p = p->getChainedTo())
            if (++steps > 5)
                __builtin_trap();
    }
    if (std::string(boss->getSequenceText()).size() >= size_t(WireRig::kSequenceRoom)
        || std::string(boss->getColourText()).size() >= size_t(WireRig::kColourRoom))
        __builtin_trap();
    KT_WireCache::stopWorker();
    KT_View_WireIn::setWireWeight(kWireSlim);
    return 0;
}
