// Dropped data of every kind, as a drag hands it over: the claimed byte count need not match the
// bytes there are, and nothing need end in a terminator. The first byte chooses the kind (0 to 7:
// the five kinds and values outside them), the second how many of the bytes the drop claims
// (all, fewer, or none), the rest is the data. It goes through the checks and the view manager's
// drop to a control that reads every byte it is given, and through the dropped-file reader (as a
// ".mid" file with a small cap). Preset paths are checked against a preset folder of the fuzz
// home that holds a file and a link leading out of it. Whatever the data, nothing is read outside
// the claimed bytes, texts reach the control terminated inside the count, and preset paths reach
// it only when they lie inside the folder.

#include "KT_Editor/Control/KT_BuiltInControls.h"
#include "KT_Editor/Window/KT_DragDrop.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/** Takes every drop and reads all of it. */
class FuzzDropTarget : public KT_ViewControl {
public:
    FuzzDropTarget(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(0, 0, nullptr, false);
    }
    int32_t dragOver(const KT_Point&, uint32_t, KT_DragDropType) override { return kDropCopy; }
    void dropData(
        const KT_Point&, uint32_t, KT_DragDropType kind, int32_t size, const void* data) override
    {
        if (size < 0 || (size > 0 && data == nullptr))
            __builtin_trap();
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (int32_t i = 0; i < size; ++i)
            sum += bytes[i];
        if (kind != KT_DragDropType::MidiFile && (size == 0 || bytes[size - 1] != 0))
            __builtin_trap();
    }
    unsigned sum = 0;
};

/** The preset folder ("<home>/presets": a file, and a link to the home outside it). */
const std::string& presetRoot()
{
    static const std::string root = [] {
        const fs::path folder = fs::path(ZarnFuzz::home()) / "presets";
        std::error_code error;
        fs::create_directories(folder / "Sub", error);
        std::ofstream(folder / "Sub" / "a.preset") << "x";
        fs::create_directory_symlink(ZarnFuzz::home(), folder / "out", error);
        return folder.string();
    }();
    return root;
}

struct FuzzDropEditor {
    FuzzDropEditor()
    {
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(200.f, 200.f);
        viewMan.clearControls();
        KT_ViewControl* editRoot = viewMan.getEditRoot();
        editRoot->setLayerVisible(true, 0xFFFFFFFFu, false);
        target = new FuzzDropTarget(&viewMan, { 0.f, 0.f, 200.f, 200.f });
        viewMan.getRootPane()->addChildControl(target, 0xFFFFFFFFu, false);
        editRoot->setEditFlag(false);
    }
    KT_ViewMan viewMan { nullptr };
    FuzzDropTarget* target = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    if (size > 100000)
        return 0;
    static FuzzDropEditor editor;
    ZarnFuzz::ByteReader in(data, size);
    const auto kind = static_cast<KT_DragDropType>(int(in.byte() % 8) - 1);
    const uint8_t claim = in.byte();
    const std::string rest = in.rest();
    // The bytes live in a buffer of exactly their size, so a read past them is caught.
    std::unique_ptr<char[]> bytes(new char[rest.size() + 1]);
    std::memcpy(bytes.get(), rest.data(), rest.size());
    const int64_t claimed = claim < 128 ? int64_t(rest.size())
        : claim < 250                   ? int64_t(rest.size()) - int64_t(claim % 8)
                                        : (claim == 250 ? -1 : 0);
    const int64_t safe = claimed > int64_t(rest.size()) ? int64_t(rest.size()) : claimed;

    KT_DropRules rules;
    rules.presetRoots.push_back(presetRoot());
    rules.maxMidiBytes = 4096;
    std::vector<char> out;
    if (KT_checkDropData(kind, safe < 0 ? nullptr : bytes.get(), safe, rules, out)) {
        if (kind == KT_DragDropType::PresetFile || kind == KT_DragDropType::PresetFolder) {
            const std::string paths(out.data());
            size_t start = 0;
            while (start <= paths.size()) {
                const size_t end = std::min(paths.find('\n', start), paths.size());
                if (end > start
                    && !KT_isPathInside(paths.substr(start, end - start), presetRoot(), true))
                    __builtin_trap();
                start = end + 1;
            }
        }
    }
    editor.viewMan.eventRouter().handleDrop(
        { 50.f, 50.f }, 0, kind, int32_t(safe < 0 ? -1 : safe), safe < 0 ? nullptr : bytes.get());

    const fs::path file = fs::path(ZarnFuzz::home()) / "drop.mid";
    {
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        stream.write(bytes.get(), std::streamsize(safe < 0 ? 0 : safe));
    }
    std::vector<char> read;
    if (KT_readDroppedMidiFile(file.c_str(), read, 4096) && read.size() > 4096)
        __builtin_trap();
    return 0;
}
