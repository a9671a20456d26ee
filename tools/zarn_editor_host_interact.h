#pragma once
// The --interact checks of zarn-editor-host: a person's clicks, drags, wheel turns and typing,
// sent through XTest to the plug-in's real editor window, and what reached the host and the
// engine. The format (VST3 or VST2) is behind `InteractHost`; where to click comes from the skin
// script the editor was built from.
//
// Thread contract: the host's UI thread.

#include "tools/pluginhost/EditorHost.h"
#include "tools/pluginhost/PluginHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZarnPluginHost {
class HostDisplay;
}

namespace ZarnInteract {

/** What the checks need of the host of one format. */
class InteractHost {
public:
    virtual ~InteractHost() = default;
    /** "vst3" or "vst2", for the printed lines. */
    virtual const char* label() const = 0;
    /** Serves the open editor for `seconds` (run loop or idle calls). */
    virtual void pump(double seconds) = 0;
    /** The host's ID or index of `module`'s parameter (`shortName`, `longName`). */
    virtual bool findParameter(const std::string& module, const std::string& shortName,
        const std::string& longName, uint32_t& id)
        = 0;
    /** The parameter's normalised value as the host reads it. */
    virtual double normalized(uint32_t id) = 0;
    /** The parameter's value in engine units (false when the host cannot tell). */
    virtual bool plain(uint32_t id, double& value) = 0;
    /** The edit steps the plug-in reported since the last call. */
    virtual std::vector<ZarnPluginHost::EditRecord> takeEdits() = 0;
    /** The instrument's state as the host saves it. */
    virtual bool state(std::string& bytes) = 0;
    /** Renders one block with these MIDI messages, as the audio thread would. */
    virtual void renderMidi(const std::vector<ZarnPluginHost::MidiMessage>& messages) = 0;
    /** The instance, for rendering audio and reading it back. */
    virtual ZarnPluginHost::PluginHost& plugin() = 0;
};

/** The window box (view units, window origin) of the control `name` of the skin at
 *  `skinPath`; false when the skin or the control is missing. */
bool skinControlBox(
    const std::string& skinPath, const std::string& name, float& x, float& y, float& w, float& h);

/**
 * Runs every check on the editor open in `window` (the host's window, the editor its child),
 * built from the skin script `skinPath`; prints one line per check; false when one failed.
 * `presetFolder`, when not empty, is the instrument's own preset folder holding the library
 * `stagePlugin` wrote: the preset page's checks run on it.
 */
bool runInteractChecks(InteractHost& host, ZarnPluginHost::HostDisplay& display,
    unsigned long window, const std::string& skinPath, const std::string& presetFolder = {});

/** What --save-preset and --expect-preset ask of the editor: one run saves a preset, another (of
 *  the other format, say) finds it, in the data folder both reach. */
struct SharedPreset {
    /** The name to save under (letters, digits and blanks); empty: no save. */
    std::string save;
    /** The name the preset page must list; empty: no search. */
    std::string expect;
    /** The plug-in's data folder, its links resolved (see `pluginDataFolder`). */
    std::string dataFolder;
};

/**
 * On the editor open in `window`: with `preset.save`, the filter's shape mix typed to 12.5 (as
 * the --interact check does) and the patch saved under that name through the preset page's Save
 * Preset box; the file must land in `preset.dataFolder` holding the value, and the patch be that
 * preset. With `preset.expect`, the preset page must list that preset (the tree's first folders
 * chosen in turn, their first presets clicked) and it must load: the engine then holds the shape
 * mix of 12.5, which the instance did not before. Prints one line per check; false when one
 * failed.
 */
bool runSharedPresetChecks(InteractHost& host, ZarnPluginHost::HostDisplay& display,
    unsigned long window, const std::string& skinPath, const SharedPreset& preset);

/** The data folder the plug-in at `path` (a VST3 bundle when `bundle`, else a VST2 library)
 *  reads: beside the library or in the bundle's Contents/Resources, links resolved; empty when
 *  it has none. */
std::string pluginDataFolder(const std::string& path, bool bundle);

/**
 * The preset drops from another program (XDND) on the editor open in `window`: a small peer of
 * the check's own drops files on the preset page's list (see zarn_editor_host.cpp, --xdnd).
 * Prints one line per check; false when one failed.
 */
bool runXdndChecks(InteractHost& host, ZarnPluginHost::HostDisplay& display, unsigned long window,
    const std::string& skinPath, const std::string& presetFolder);

/**
 * The plug-in as the checks load it: a copy made of links under `home` (a VST3 bundle when
 * `bundle`, else a VST2 library), whose data folder links the real one's "Data" but keeps a preset
 * library, database and user folder of its own, so that the checks' presets and saves never reach
 * the build's. The library holds two folders of presets. Answers the path to
 * load and sets `presetFolder` (the instrument's local preset folder); empty with `error` set when
 * the copy could not be made.
 */
std::string stagePlugin(const std::string& path, bool bundle, const std::string& home,
    std::string& presetFolder, std::string& error);

/**
 * Gives the staged plug-in whose preset folder is `presetFolder` (see `stagePlugin`) a script
 * folder of its own: a copy, so that a skin the editor saves never reaches the build's. In the
 * copy the skin's top-level controls move right by a strip where the root shows (the shipped
 * skin covers the whole root, so no click would reach the root's edit menu). Answers that
 * folder; empty with `error` set when it could not be made.
 */
std::string stageOwnScripts(const std::string& presetFolder, std::string& error);

/** What the designer check keeps between the editor's two openings. */
struct DesignerState {
    /** The script folder the editor reads and saves (the staged copy). */
    std::string scripts;
    /** Where the pictures go: "<prefix>-built.png" and "<prefix>-reloaded.png". */
    std::string picturePrefix;
    /** The stack editor's area as built, before the save. */
    ZarnPluginHost::Picture built;
    /** The stack's name, to choose it again after the reload. */
    std::string stack;
    bool saved = false;
};

/**
 * The first opening, in edit mode: the designer page shown (F3, the window's key for 's'), a
 * stack made in its stack editor ("New Stack"), a picture layer added through "Add Graphic" (the
 * shipped skin's pictures have no category: they sit at that menu's top), the selection's width
 * dragged, and the skin saved from the root's edit menu ("save changes"). Prints one line per
 * step; false when one failed.
 */
bool runDesignerBuild(InteractHost& host, ZarnPluginHost::HostDisplay& display,
    unsigned long window, DesignerState& state);

/** The second opening (the saved skin read again): the saved file names the stack, the designer
 *  page is shown, the stack chosen again in the stack editor, and its area compared with the one
 *  built, per channel within a small tolerance. */
bool runDesignerCompare(InteractHost& host, ZarnPluginHost::HostDisplay& display,
    unsigned long window, DesignerState& state);

} // namespace ZarnInteract
