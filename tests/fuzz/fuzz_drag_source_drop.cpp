// Drags between two drag sources ("Dragable"), with what comes from outside chosen by the input:
// the "DragDrop Type" texts of both skin lines, the block sizes their modules declare (zero,
// negative, NaN, infinite, beyond the largest block) and the dragged bytes. The first byte picks
// the two type texts, the second the receiver's declared size, the third whether the sender's
// size is its data's or a picked one; the rest is the sender's block. The drag runs through the
// in-process drag, then the same bytes are dropped as from outside a drag.
//
// Whatever the input: the types read stay 0 to 4, a drop from outside a drag is never taken, and
// a block the receiver sends has its declared size and holds the dropped data's start followed by
// zeros only.

#include "KT_Editor/Window/KT_DragDrop.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Draggable.h"
#include "KantilFrame/Base/KT_Types.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

const char* const kTypeTexts[] = { "0", "1", "2", "3", "4", "text", "midi file", "preset paths",
    "5", "-1", "99999999999", "", "unknown", "4.7", " 3", "x" };

const float kSizes[] = { 0.f, 1.f, 3.f, 4.f, 16.f, 255.f, -5.f,
    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e12f,
    70000000.f, 0.5f, 2.9f, 64.f, 1000.f, 8.f };

/** Keeps every block sent to the receiver's data parameter. */
class BlockView : public ViewRig::RigView {
public:
    using RigView::RigView;
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        const ParameterInfo* record = getParameterInfo(index, false);
        if (record != nullptr && KT_isComplexType(record->type)) {
            const auto* bytes = static_cast<const char*>(value);
            blocks.emplace_back(index, std::string(bytes, size_t(record->maxValue)));
            return;
        }
        RigView::setParameterFromEditor(index, value, sender);
    }
    std::vector<std::pair<int32_t, std::string>> blocks;
};

/** Room for a block of a declared size (none for sizes no block has). */
size_t roomFor(float declared)
{
    return std::isfinite(declared) && declared >= 1.f && declared <= 1e6f ? size_t(declared) : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    if (size > 20000)
        return 0;
    ZarnFuzz::ByteReader in(data, size);
    const uint8_t types = in.byte();
    const float targetSize = kSizes[in.byte() % 16];
    const uint8_t sourceChoice = in.byte();
    const std::string payload = in.rest();
    const float sourceSize
        = (sourceChoice & 0x80) != 0 ? kSizes[sourceChoice % 16] : float(payload.size());

    ViewRig::RigAudioMan audio;
    BlockView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedDrag drag;
    const int32_t module = audio.addModule("Drag", "Drag");
    const int32_t from = audio.add(module, "From", "From", KT_PARAM_COMPLEX, 0.f, sourceSize, 0.f);
    const int32_t to = audio.add(module, "To", "To", KT_PARAM_COMPLEX, 0.f, targetSize, 0.f);
    // The modules' blocks hold what they declare.
    audio.data[from].assign(roomFor(sourceSize), 0);
    if (!audio.data[from].empty() && !payload.empty())
        std::memcpy(audio.data[from].data(), payload.data(),
            std::min(payload.size(), audio.data[from].size()));
    audio.data[to].assign(roomFor(targetSize), 'Z');

    view.initializeConnections(&viewMan);
    viewMan.registerBuiltIns();
    viewMan.setEditorSize(300.f, 200.f);
    viewMan.clearControls();
    viewMan.getEditRoot()->setLayerVisible(true, kAllLayers, false);
    viewMan.eventRouter().setDragTracker(&drag);
    viewMan.eventRouter().setDragFileBase(ZarnFuzz::home());

    auto* source = static_cast<KT_View_Draggable*>(
        KT_View_Draggable::create(&viewMan, { 10.f, 10.f, 40.f, 40.f }));
    auto* target = static_cast<KT_View_Draggable*>(
        KT_View_Draggable::create(&viewMan, { 200.f, 100.f, 40.f, 40.f }));
    viewMan.getRootPane()->addChildControl(source, kAllLayers, false);
    viewMan.getRootPane()->addChildControl(target, kAllLayers, false);
    source->connectParameterPort(
        KT_View_Draggable::kDragDataPort, view.getParameterInfo(from, false));
    target->connectParameterPort(
        KT_View_Draggable::kDragDataPort, view.getParameterInfo(to, false));
    source->setProperty("DragDrop Type", -1, kTypeTexts[types % 16]);
    target->setProperty("DragDrop Type", -1, kTypeTexts[(types >> 4) % 16]);
    for (const KT_View_Draggable* d : { source, target })
        if (d->getDropType() < 0 || d->getDropType() > 4)
            __builtin_trap();
    viewMan.getEditRoot()->setEditFlag(false);

    drag.moveTo(20.f, 20.f);
    drag.moveTo(210.f, 110.f);
    drag.releaseAt(210.f, 110.f);
    viewMan.eventRouter().handleMouseDown({ 20.f, 20.f }, 0);
    const size_t afterDrag = view.blocks.size();

    // What a drag of this kind hands over: the block, a text or path list up to its first zero.
    const std::vector<char>& block = audio.data[from];
    const size_t sent = std::min(block.size(), roomFor(sourceSize));
    size_t used = sent;
    if (source->getDropType() != int(KT_DragDropType::MidiFile))
        used = std::min(
            sent, size_t(std::find(block.begin(), block.begin() + long(sent), 0) - block.begin()));
    for (const auto& [index, bytes] : view.blocks) {
        if (index != to || bytes.size() != roomFor(targetSize))
            __builtin_trap();
        const size_t n = std::min(used, bytes.size());
        // An empty block has no storage: memcmp must not see its null pointer, even for 0 bytes.
        if (n > 0 && std::memcmp(bytes.data(), block.data(), n) != 0)
            __builtin_trap();
        for (size_t i = n; i < bytes.size(); ++i)
            if (bytes[i] != 0)
                __builtin_trap();
    }

    // The same bytes from outside any drag: never taken.
    viewMan.eventRouter().handleDrop({ 210.f, 110.f }, 0, KT_DragDropType(target->getDropType()),
        int32_t(payload.size()), payload.data());
    target->dropData({ 210.f, 110.f }, 0, KT_DragDropType(target->getDropType()),
        int32_t(payload.size()), payload.data());
    if (view.blocks.size() != afterDrag || KT_View_Draggable::dragSource() != nullptr)
        __builtin_trap();
    viewMan.shutdown();
    return 0;
}
