#include "tools/zarn_editor_host_interact.h"

#include "tools/pluginhost/EditorHost.h"
#include "tools/pluginhost/XTestDriver.h"
#include "tools/zarn_editor_host_drag.h"
#include "tools/zarn_editor_host_menu.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

using ZarnPluginHost::EditRecord;
using ZarnPluginHost::HostDisplay;
using ZarnPluginHost::MidiMessage;
using ZarnPluginHost::Picture;
using ZarnPluginHost::XTestDriver;

namespace ZarnInteract {

namespace {

// ---- where a control is ----------------------------------------------------------------------

struct SkinBox {
    float x = 0.f;
    float y = 0.f;
    float w = 0.f;
    float h = 0.f;
};

/** A control line's name, parent and bounds (relative to the parent). */
struct SkinLine {
    std::string parent;
    SkinBox box;
};

std::string quotedField(const std::string& line, const char* key)
{
    const std::string open = std::string(" ") + key + "='";
    const size_t at = line.find(open);
    if (at == std::string::npos)
        return {};
    const size_t from = at + open.size();
    const size_t end = line.find('\'', from);
    return end == std::string::npos ? std::string() : line.substr(from, end - from);
}

/** The skin's controls by name; their union's corner in `origin`. */
bool readSkinLines(const std::string& path, std::map<std::string, SkinLine>& lines, SkinBox& all)
{
    std::ifstream file(path);
    bool any = false;
    for (std::string text; std::getline(file, text);) {
        if (text.rfind("CONTROL ", 0) != 0)
            continue;
        SkinLine line;
        line.parent = quotedField(text, "parent");
        const std::string name = quotedField(text, "name");
        SkinBox& b = line.box;
        if (name.empty()
            || std::sscanf(
                   quotedField(text, "bounds").c_str(), "%f %f %f %f", &b.x, &b.y, &b.w, &b.h)
                != 4)
            continue;
        if (line.parent == "root") {
            const float right = any ? std::max(all.x + all.w, b.x + b.w) : b.x + b.w;
            const float bottom = any ? std::max(all.y + all.h, b.y + b.h) : b.y + b.h;
            all.x = any ? std::min(all.x, b.x) : b.x;
            all.y = any ? std::min(all.y, b.y) : b.y;
            all.w = right - all.x;
            all.h = bottom - all.y;
            any = true;
        }
        lines[name] = line;
    }
    return any && all.w > 0.f && all.h > 0.f;
}

/** The control's box in the editor's window at scale 1: its bounds moved by its parents'. */
bool windowBox(const std::map<std::string, SkinLine>& lines, const SkinBox& all,
    const std::string& name, SkinBox& box)
{
    const auto found = lines.find(name);
    if (found == lines.end())
        return false;
    box = found->second.box;
    std::string parent = found->second.parent;
    for (int depth = 0; parent != "root"; ++depth) {
        const auto up = lines.find(parent);
        if (up == lines.end() || depth > 64)
            return false;
        box.x += up->second.box.x;
        box.y += up->second.box.y;
        parent = up->second.parent;
    }
    box.x -= all.x;
    box.y -= all.y;
    return true;
}

// ---- what the host saw -------------------------------------------------------------------------

const char* kindName(EditRecord::Kind kind)
{
    switch (kind) {
    case EditRecord::Kind::kBegin:
        return "begin";
    case EditRecord::Kind::kPerform:
        return "perform";
    case EditRecord::Kind::kEnd:
        return "end";
    }
    return "?";
}

std::string describe(const std::vector<EditRecord>& edits)
{
    std::string text;
    for (const EditRecord& e : edits) {
        char one[64];
        if (e.kind == EditRecord::Kind::kPerform)
            std::snprintf(one, sizeof one, "%sperform(%u, %.4g)", text.empty() ? "" : " ",
                unsigned(e.id), e.value);
        else
            std::snprintf(one, sizeof one, "%s%s(%u)", text.empty() ? "" : " ", kindName(e.kind),
                unsigned(e.id));
        text += one;
    }
    return text.empty() ? "nothing" : text;
}

/** The value text of `name` in `module`'s section ("#cm=MODULE", then "NAME=VALUE" lines). */
std::string stateValue(const std::string& state, const std::string& module, const std::string& name)
{
    const std::string head = "#cm=" + module;
    size_t at = 0;
    while ((at = state.find(head, at)) != std::string::npos) {
        const size_t end = at + head.size();
        if (end < state.size() && (state[end] == '\n' || state[end] == '\r'))
            break;
        at = end;
    }
    if (at == std::string::npos)
        return {};
    const size_t sectionEnd = state.find("#cm=", at + head.size());
    const std::string key = "\n" + name + "=";
    const size_t line = state.find(key, at);
    if (line == std::string::npos || (sectionEnd != std::string::npos && line > sectionEnd))
        return {};
    const size_t from = line + key.size();
    const size_t stop = state.find_first_of("\r\n", from);
    return state.substr(from, stop == std::string::npos ? std::string::npos : stop - from);
}

/** The checks' shared state: the host, the driver, the window and the skin. */
struct Rig {
    InteractHost& host;
    HostDisplay& display;
    XTestDriver& driver;
    unsigned long window;
    unsigned long editor;
    std::map<std::string, SkinLine> lines;
    SkinBox all;
    double scale = 1.0;
    bool good = true;
    /** The staged plug-in's data folder (its assignment file, presets), empty when not staged. */
    std::string dataFolder;

    void report(bool pass, const std::string& what)
    {
        std::printf("%s interact: %s: %s\n", host.label(), pass ? "ok" : "FAILED", what.c_str());
        std::fflush(stdout);
        good = good && pass;
    }
    /** The centre of a control in the host window's pixels; false (reported) when unknown. */
    bool centre(const std::string& control, int& x, int& y, SkinBox* box = nullptr)
    {
        SkinBox b;
        if (!windowBox(lines, all, control, b)) {
            report(false, "the skin has no control '" + control + "'");
            return false;
        }
        x = int(std::lround((b.x + b.w * 0.5f) * scale));
        y = int(std::lround((b.y + b.h * 0.5f) * scale));
        if (box != nullptr)
            *box = { float(b.x * scale), float(b.y * scale), float(b.w * scale),
                float(b.h * scale) };
        return true;
    }
    bool parameter(const char* module, const char* shortName, const char* longName, uint32_t& id)
    {
        if (host.findParameter(module, shortName, longName, id))
            return true;
        report(false, std::string("no host parameter for ") + module + " " + shortName);
        return false;
    }
};

/** Whether `edits` are exactly begin, perform(value), end of `id`. */
bool isOneStep(const std::vector<EditRecord>& edits, uint32_t id, double value)
{
    return edits.size() == 3 && edits[0].kind == EditRecord::Kind::kBegin && edits[0].id == id
        && edits[1].kind == EditRecord::Kind::kPerform && edits[1].id == id
        && std::fabs(edits[1].value - value) < 1e-6 && edits[2].kind == EditRecord::Kind::kEnd
        && edits[2].id == id;
}

// ---- the checks
// ----------------------------------------------------------------------------------

/** Two clicks on an on-off button: 0 -> 1 -> 0, each one begin, perform, end; the state text
    holds the new value. */
void checkButton(Rig& rig)
{
    // The filter's "InTune" setting is fixed at 1 (range 1..1, not automatable): the skin shows
    // it as a value display. Its neighbour "BpFenw" is the filter's automatable on-off button.
    const char* module = "VCF1";
    const char* name = "BpFenw";
    uint32_t id = 0;
    int x = 0;
    int y = 0;
    if (!rig.parameter(module, name, "FenwieBandpass", id)
        || !rig.centre(std::string(module) + "_" + name, x, y))
        return;
    rig.host.takeEdits();
    rig.driver.moveTo(rig.window, x, y);
    for (const int expected : { 1, 0 }) {
        const double before = rig.host.normalized(id);
        rig.driver.click(1);
        rig.host.pump(0.1);
        const std::vector<EditRecord> edits = rig.host.takeEdits();
        const double after = rig.host.normalized(id);
        std::string bytes;
        const std::string text
            = rig.host.state(bytes) ? stateValue(bytes, module, name) : std::string("(no state)");
        char line[512];
        std::snprintf(line, sizeof line,
            "click on %s_%s at %d,%d: parameter %u %.3g -> %.3g; edits: %s; state text %s=%s",
            module, name, x, y, unsigned(id), before, after, describe(edits).c_str(), name,
            text.c_str());
        rig.report(std::fabs(after - expected) < 1e-6 && isOneStep(edits, id, double(expected))
                && text == std::to_string(expected),
            line);
    }
}

/** What the window shows inside `box`. */
bool captureBox(Rig& rig, const SkinBox& box, std::vector<uint32_t>& pixels)
{
    Picture picture;
    if (!rig.display.capture(rig.window, picture))
        return false;
    pixels.clear();
    for (int y = int(box.y); y < int(box.y + box.h) && y < picture.height; ++y)
        for (int x = int(box.x); x < int(box.x + box.w) && x < picture.width; ++x)
            pixels.push_back(picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]);
    return !pixels.empty();
}

/** A drag of 10 pixels up raises the knob's parameter, in the engine and on screen. */
void checkKnobDrag(Rig& rig)
{
    uint32_t id = 0;
    int x = 0;
    int y = 0;
    SkinBox box;
    if (!rig.parameter("VCF1", "Freq", "Frequency", id) || !rig.centre("VCF1_Freq", x, y, &box))
        return;
    std::vector<uint32_t> pixelsBefore;
    std::vector<uint32_t> pixelsAfter;
    rig.driver.moveTo(rig.window, x, y);
    rig.host.pump(0.05);
    const bool capturedBefore = captureBox(rig, box, pixelsBefore);
    double plainBefore = 0.0;
    rig.host.plain(id, plainBefore);
    const double before = rig.host.normalized(id);
    rig.host.takeEdits();
    rig.driver.button(1, true);
    for (int step = 1; step <= 5; ++step)
        rig.driver.moveTo(rig.window, x, y - 2 * step);
    rig.driver.button(1, false);
    rig.host.pump(0.15);
    const double after = rig.host.normalized(id);
    double plainAfter = 0.0;
    rig.host.plain(id, plainAfter);
    const bool capturedAfter = captureBox(rig, box, pixelsAfter);
    int64_t changed = 0;
    for (size_t i = 0; i < std::min(pixelsBefore.size(), pixelsAfter.size()); ++i)
        changed += pixelsBefore[i] != pixelsAfter[i] ? 1 : 0;
    const std::vector<EditRecord> edits = rig.host.takeEdits();
    const bool framed = !edits.empty() && edits.front().kind == EditRecord::Kind::kBegin
        && edits.back().kind == EditRecord::Kind::kEnd;
    char line[512];
    std::snprintf(line, sizeof line,
        "drag 10 px up on VCF1_Freq at %d,%d: parameter %u %.4g -> %.4g (%.4g -> %.4g); %lld "
        "of %zu knob pixels changed; %zu edit step(s), %s",
        x, y, unsigned(id), before, after, plainBefore, plainAfter, static_cast<long long>(changed),
        pixelsAfter.size(), edits.size(), framed ? "begin ... end" : describe(edits).c_str());
    rig.report(after > before && changed > 0 && capturedBefore && capturedAfter && framed, line);
}

/** Wheel notches over a knob in quick succession form one gesture. */
void checkWheel(Rig& rig)
{
    uint32_t id = 0;
    int x = 0;
    int y = 0;
    if (!rig.parameter("VCF1", "Freq", "Frequency", id) || !rig.centre("VCF1_Freq", x, y))
        return;
    rig.driver.moveTo(rig.window, x, y);
    rig.host.pump(0.05);
    rig.host.takeEdits();
    const double before = rig.host.normalized(id);
    for (int notch = 0; notch < 4; ++notch)
        rig.driver.click(4);
    // The gesture ends some ticks after the last notch.
    std::vector<EditRecord> edits;
    for (int wait = 0; wait < 30; ++wait) {
        rig.host.pump(0.05);
        std::vector<EditRecord> more = rig.host.takeEdits();
        edits.insert(edits.end(), more.begin(), more.end());
        if (!edits.empty() && edits.back().kind == EditRecord::Kind::kEnd)
            break;
    }
    const double after = rig.host.normalized(id);
    int begins = 0;
    int performs = 0;
    int ends = 0;
    bool ordered = !edits.empty() && edits.front().kind == EditRecord::Kind::kBegin
        && edits.back().kind == EditRecord::Kind::kEnd;
    for (const EditRecord& e : edits) {
        ordered = ordered && e.id == id;
        begins += e.kind == EditRecord::Kind::kBegin ? 1 : 0;
        performs += e.kind == EditRecord::Kind::kPerform ? 1 : 0;
        ends += e.kind == EditRecord::Kind::kEnd ? 1 : 0;
    }
    char line[512];
    std::snprintf(line, sizeof line,
        "4 wheel notches up on VCF1_Freq: parameter %u %.4g -> %.4g; %d begin, %d perform, %d "
        "end",
        unsigned(id), before, after, begins, performs, ends);
    rig.report(ordered && begins == 1 && ends == 1 && performs >= 2 && after > before, line);
}

/** "1", "2", ".", "5", Return on a tracked knob of a 0..100 parameter set 12.5. */
void checkTyping(Rig& rig)
{
    uint32_t id = 0;
    int x = 0;
    int y = 0;
    if (!rig.parameter("VCF1", "ShpMix", "ShapeMix", id) || !rig.centre("VCF1_ShpMix", x, y))
        return;
    // A click makes the knob the tracked control; the keys go to the window with the focus.
    rig.driver.moveTo(rig.window, x, y);
    rig.driver.click(1);
    rig.driver.focus(rig.editor);
    rig.host.pump(0.05);
    rig.host.takeEdits();
    bool typed = true;
    for (const unsigned long keysym : { XK_1, XK_2, XK_period, XK_5, XK_Return })
        typed = rig.driver.key(keysym) && typed;
    rig.host.pump(0.1);
    double value = -1.0;
    const bool read = rig.host.plain(id, value);
    const std::vector<EditRecord> edits = rig.host.takeEdits();
    char line[512];
    std::snprintf(line, sizeof line,
        "typed 12.5 and Return on VCF1_ShpMix: parameter %u reads %.4g; edits: %s", unsigned(id),
        value, describe(edits).c_str());
    // A host records the typed value only inside a gesture of its own.
    const bool framed = edits.size() == 3 && edits.front().kind == EditRecord::Kind::kBegin
        && edits[1].kind == EditRecord::Kind::kPerform
        && edits.back().kind == EditRecord::Kind::kEnd;
    rig.report(typed && read && framed && std::fabs(value - 12.5) < 1e-3, line);
}

/** A right-click at the root point (x, y) and the menu's row `row` chosen by a person. */
void knobMenuChoice(
    Rig& rig, int rootX, int rootY, const char* row, bool byKeys, MenuPerson& person)
{
    person.hostWindow = rig.window;
    person.start(
        rootX, rootY, row, byKeys ? MenuPerson::Choose::kKeys : MenuPerson::Choose::kClick);
    // The person's waits are bounded (about ten seconds); the host serves the editor meanwhile,
    // and while the menu is open the plug-in's menu loop runs inside this pump.
    for (int wait = 0; wait < 600 && !person.done(); ++wait)
        rig.host.pump(0.025);
    person.finish();
    rig.host.pump(0.1);
}

/** How many pixels of two captures of one box differ. */
int64_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int64_t count = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return a.empty() || a.size() != b.size() ? -1 : count;
}

/** A table's default layout, as the skin leaves it: the first column 10 units in, columns 100
    wide and 10 apart, the first row `kTableFirstRow` below the top (the skin's header offset). */
constexpr float kTableColumnX = 10.f;
constexpr float kTableColumnPitch = 110.f;
constexpr float kTableColumnWidth = 100.f;
constexpr float kTableFirstRow = 20.f;

/** The window point inside the first shown row of the table `box`, in column `column` (0 the
    first); `inset` units into the column (its middle when negative). */
void tableCell(const Rig& rig, const SkinBox& box, int column, float inset, int& x, int& y)
{
    const float into = inset < 0.f ? kTableColumnWidth / 2.f : inset;
    x = int(std::lround(
        box.x + (kTableColumnX + float(column) * kTableColumnPitch + into) * rig.scale));
    y = int(std::lround(box.y + (kTableFirstRow + 6.f) * rig.scale));
}

/** The staged assignment file's lines that give controller `controller` to "module:name". */
int assignLines(const std::string& dataFolder, int controller, const std::string& parameter)
{
    std::ifstream in(dataFolder + "/Support/com.k-vz.Zarn.midiassign.txt");
    int found = 0;
    const std::string key = ":" + std::to_string(controller) + "=" + parameter + ",";
    for (std::string line; std::getline(in, line);)
        found += line.find(key) != std::string::npos ? 1 : 0;
    return found;
}

/** With a "MidiLearnPane" in the skin the knobs' menus leave learning to it: the header's "MIDI"
    button shows the page, a click on VCF1's "Freq" knob there arms learning for its parameter and
    the next controller (CC 74, or breath in VST3; it moved nothing before) is learned: the
   assignment file gains the entry and the table of learned controllers shows its row. A later
   message of it moves the knob on screen and the parameter; the row's delete button removes the
   assignment again (the controller moves nothing then), and the button hides the page. Everything
   learned stays in the staged plug-in's own assignment file. */
void checkLearnPane(Rig& rig, const std::string& dataFolder)
{
    // A VST3 host hands the plug-in only the controllers it maps to parameters: before anything
    // is learned, those are the announced kinds (breath among them), so CC 74 never arrives there.
    const bool vst3 = std::string(rig.host.label()) == "vst3";
    const int kController = vst3 ? 2 : 74;
    uint32_t id = 0;
    int x = 0;
    int y = 0;
    int bx = 0;
    int by = 0;
    int tx = 0;
    int ty = 0;
    SkinBox knob;
    SkinBox table;
    if (!rig.parameter("VCF1", "Freq", "Frequency", id) || !rig.centre("VCF1_Freq", x, y, &knob)
        || !rig.centre("Open_MidiLearnPane", bx, by)
        || !rig.centre("MidiAssignMenu", tx, ty, &table))
        return;
    auto controller = [&rig, id, kController](uint8_t value) {
        const std::vector<MidiMessage> message { { 0, { 0xB0, uint8_t(kController), value }, 3 } };
        rig.host.renderMidi(message);
        rig.host.pump(0.1);
        double plain = 0.0;
        rig.host.plain(id, plain);
        return plain;
    };
    // The table's first row, past its scroll bar's reach.
    const SkinBox firstRow { table.x, float(table.y + kTableFirstRow * rig.scale),
        float(5.f * kTableColumnPitch * rig.scale), float(12.f * rig.scale) };
    double start = 0.0;
    rig.host.plain(id, start);
    rig.driver.moveTo(rig.window, bx, by);
    rig.driver.click(1);
    rig.host.pump(0.1);
    const double before = controller(100);
    std::vector<uint32_t> emptyRow;
    std::vector<uint32_t> learnedRow;
    captureBox(rig, firstRow, emptyRow);
    rig.driver.moveTo(rig.window, x, y);
    rig.driver.click(1);
    rig.host.pump(0.1);
    controller(100);
    rig.host.pump(0.2);
    const int entries = dataFolder.empty() ? -1 : assignLines(dataFolder, kController, "VCF1:Freq");
    captureBox(rig, firstRow, learnedRow);
    const int64_t rowChanged = differing(emptyRow, learnedRow);

    std::vector<uint32_t> knobHigh;
    std::vector<uint32_t> knobLow;
    captureBox(rig, knob, knobHigh);
    const double low = controller(10);
    captureBox(rig, knob, knobLow);
    const int64_t knobChanged = differing(knobHigh, knobLow);
    const double high = controller(120);

    // The delete button: the square after the five columns.
    int dx = 0;
    int dy = 0;
    tableCell(rig, table, 5, 6.f, dx, dy);
    rig.driver.moveTo(rig.window, dx, dy);
    rig.driver.click(1);
    rig.host.pump(0.2);
    const int left = dataFolder.empty() ? -1 : assignLines(dataFolder, kController, "VCF1:Freq");
    const double afterDelete = controller(10);

    rig.driver.moveTo(rig.window, bx, by);
    rig.driver.click(1);
    rig.host.pump(0.1);
    char line[768];
    std::snprintf(line, sizeof line,
        "\"MIDI\" at %d,%d shows the learn page; CC %d moves VCF1 Freq %.4g -> %.4g before; a "
        "click "
        "on VCF1_Freq and CC %d: %d assignment line(s), the table's first row %lld pixels changed; "
        "CC 10 -> %.4g (knob %lld pixels changed), CC 120 -> %.4g; the row's delete at %d,%d: "
        "%d line(s) left, CC 10 -> %.4g",
        bx, by, kController, start, before, kController, entries,
        static_cast<long long>(rowChanged), low, static_cast<long long>(knobChanged), high, dx, dy,
        left, afterDelete);
    rig.report(before == start && entries == 1 && rowChanged > 20 && low < high && knobChanged > 20
            && left == 0 && afterDelete == high,
        line);
}

/** The routings table on the MIDI page: scrolled with the wheel to VCF1's filter-modulation
    source, a click on its source cell opens the source menu, and choosing "Alternate" there sets
    "FMSrc" in the engine inside one gesture; with the page closed, the cable of VCF1's plug runs
    to the "Alternate" source plug. */
void checkRoutingTable(Rig& rig)
{
    // VCF1 FMSrc's row among the instrument's source selectors in module order.
    constexpr int kRow = 26;
    constexpr const char* kSource = "Alternate";
    uint32_t id = 0;
    int bx = 0;
    int by = 0;
    int tx = 0;
    int ty = 0;
    int px = 0;
    int py = 0;
    SkinBox table;
    SkinBox plug;
    if (!rig.parameter("VCF1", "FMSrc", "FreqModSrc", id)
        || !rig.centre("Open_MidiLearnPane", bx, by)
        || !rig.centre("MidiLearnBox_Routings", tx, ty, &table)
        || !rig.centre(std::string("Wire@") + kSource, px, py, &plug))
        return;
    // The plug and its surroundings, where an arriving cable shows.
    const SkinBox around { plug.x - plug.w, plug.y - plug.h, 3.f * plug.w, 3.f * plug.h };
    std::vector<uint32_t> unplugged;
    std::vector<uint32_t> plugged;
    captureBox(rig, around, unplugged);
    const double start = rig.host.normalized(id);
    std::string bytes;
    const std::string startText = rig.host.state(bytes) ? stateValue(bytes, "VCF1", "FMSrc") : "";

    rig.driver.moveTo(rig.window, bx, by);
    rig.driver.click(1);
    rig.host.pump(0.1);
    rig.driver.moveTo(rig.window, tx, ty);
    for (int notch = 0; notch < kRow; ++notch)
        rig.driver.click(5);
    rig.host.pump(0.1);
    rig.host.takeEdits();
    int cx = 0;
    int cy = 0;
    tableCell(rig, table, 2, -1.f, cx, cy);
    int rootX = 0;
    int rootY = 0;
    MenuPerson person;
    person.openButton = 1;
    if (rig.driver.toRoot(rig.window, cx, cy, rootX, rootY))
        knobMenuChoice(rig, rootX, rootY, kSource, false, person);
    rig.host.pump(0.1);
    const double chosen = rig.host.normalized(id);
    const std::vector<EditRecord> edits = rig.host.takeEdits();
    const std::string chosenText = rig.host.state(bytes) ? stateValue(bytes, "VCF1", "FMSrc") : "";

    rig.driver.moveTo(rig.window, bx, by);
    rig.driver.click(1);
    rig.host.pump(0.3);
    captureBox(rig, around, plugged);
    const int64_t cable = differing(unplugged, plugged);

    char line[768];
    std::snprintf(line, sizeof line,
        "routings table scrolled %d rows, source cell at %d,%d: menu %s%s%s; VCF1 FMSrc %s -> %s "
        "(%.6g; edits: %s); around Wire@%s %lld pixels changed",
        kRow, cx, cy, person.found ? "shown" : "missing", person.error.empty() ? "" : ": ",
        person.error.c_str(), startText.c_str(), chosenText.c_str(), chosen,
        describe(edits).c_str(), kSource, static_cast<long long>(cable));
    rig.report(person.chose && chosen != start && chosenText != startText
            && isOneStep(edits, id, chosen) && cable > 20,
        line);
}

/** A right-click on a knob opens our menu window above the editor; choosing "MidiLearn" there
    (a click in one format, the keys in the other) has the engine learn the next controller: a
    controller that moved nothing before now moves the knob's parameter, and "MidiUnLearn" ends
    that again (which also leaves the build's assignment file as it was). */
void checkKnobMenu(Rig& rig)
{
    if (rig.lines.count("MidiLearnPane") != 0) {
        checkLearnPane(rig, rig.dataFolder);
        return;
    }
    uint32_t id = 0;
    int x = 0;
    int y = 0;
    int rootX = 0;
    int rootY = 0;
    if (!rig.parameter("VCF1", "Freq", "Frequency", id) || !rig.centre("VCF1_Freq", x, y))
        return;
    if (!rig.driver.toRoot(rig.window, x, y, rootX, rootY)) {
        rig.report(false, "the knob's screen point is unknown");
        return;
    }
    // The breath controller (2) on channel 1: one that both formats pass on (VST3 maps only
    // some controllers) and that is assigned to nothing by default.
    auto breath = [&rig, id](uint8_t value) {
        const std::vector<MidiMessage> message { { 0, { 0xB0, 2, value }, 3 } };
        rig.host.renderMidi(message);
        rig.host.pump(0.1);
        double plain = 0.0;
        rig.host.plain(id, plain);
        return plain;
    };
    const bool byKeys = std::string(rig.host.label()) == "vst2";
    MenuPerson clean;
    knobMenuChoice(rig, rootX, rootY, "MidiUnLearn", byKeys, clean);
    double start = 0.0;
    rig.host.plain(id, start);
    const double unlearned = breath(127);

    MenuPerson person;
    knobMenuChoice(rig, rootX, rootY, "MidiLearn", byKeys, person);
    const double learned = breath(127);
    const double learnedLow = breath(0);

    MenuPerson unlearn;
    knobMenuChoice(rig, rootX, rootY, "MidiUnLearn", byKeys, unlearn);
    const double afterUnlearn = breath(127);

    std::string offered;
    bool lock = false;
    bool learn = false;
    bool unlearnRow = false;
    bool raster = false;
    for (const MenuRow& row : person.rows) {
        offered += (offered.empty() ? "" : ", ") + row.text + (row.enabled ? "" : " (grey)");
        lock = lock || row.text == "Lock";
        learn = learn || (row.text == "MidiLearn" && row.enabled);
        unlearnRow = unlearnRow || row.text == "MidiUnLearn";
        raster = raster || row.text == "MouseWheel is rastered";
    }
    const std::string errors = clean.error + (clean.error.empty() ? "" : " ") + person.error
        + (person.error.empty() ? "" : " ") + unlearn.error;
    char line[1024];
    std::snprintf(line, sizeof line,
        "right-click on VCF1_Freq: %s%s%s; offers [%s]; \"MidiLearn\" chosen by %s; "
        "breath controller 127 moves Freq %.4g -> %.4g before, then 127 -> %.4g and 0 -> %.4g "
        "after learning, then 127 -> %.4g after \"MidiUnLearn\"%s%s",
        person.found ? "a menu window" : "no menu window",
        person.overrideRedirect ? ", override-redirect" : "",
        person.above ? ", above the editor" : "", offered.c_str(), byKeys ? "keys" : "a click",
        start, unlearned, learned, learnedLow, afterUnlearn, errors.empty() ? "" : "; ",
        errors.c_str());
    rig.report(person.found && person.overrideRedirect && person.above && person.chose && lock
            && learn && unlearnRow && raster && clean.chose && unlearn.chose && unlearned == start
            && learned > start && learnedLow < learned && afterUnlearn == learnedLow,
        line);
}

// ---- patch cables ----------------------------------------------------------------------------

/** Alt with a letter, as a person presses it (the editor's commands: alt+u undoes). */
bool altKey(Rig& rig, unsigned long letter)
{
    Display* d = static_cast<Display*>(rig.display.nativeDisplay());
    const KeyCode alt = XKeysymToKeycode(d, XK_Alt_L);
    const KeyCode key = XKeysymToKeycode(d, KeySym(letter));
    if (alt == 0 || key == 0)
        return false;
    for (const auto& [code, down] :
        { std::pair { alt, true }, { key, true }, { key, false }, { alt, false } }) {
        XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
        XSync(d, False);
        rig.host.pump(0.03);
    }
    return true;
}

/** Whether `edits` hold a perform of `id`. */
bool performs(const std::vector<EditRecord>& edits, uint32_t id)
{
    return std::any_of(edits.begin(), edits.end(),
        [id](const EditRecord& e) { return e.kind == EditRecord::Kind::kPerform && e.id == id; });
}

/** A cable dragged from the LFO 1 source plug onto the target plug of the low-pass filter's
    first FM source selects LFO 1 there (the host sees the edit, the state text has it); a double
    click on the target pulls the cable (source 0, "none"); one undo (alt+u) plugs it back. */
void checkCable(Rig& rig)
{
    // The instrument's number of the source LFO 1 (the selectors' shared list of sources).
    constexpr int kLfo1 = 16;
    const char* module = "VCF1";
    const char* name = "FMSrc";
    uint32_t id = 0;
    int sx = 0;
    int sy = 0;
    int tx = 0;
    int ty = 0;
    if (!rig.parameter(module, name, "FreqModSrc", id) || !rig.centre("Wire@LFO1", sx, sy)
        || !rig.centre("VCF1_FMSrc_Wire", tx, ty))
        return;
    struct Seen {
        double plain = -1.0;
        bool known = false;
        std::string text;
        std::vector<EditRecord> edits;
    };
    auto look = [&rig, id, module, name](double seconds) {
        rig.host.pump(seconds);
        Seen seen;
        seen.known = rig.host.plain(id, seen.plain);
        std::string bytes;
        seen.text = rig.host.state(bytes) ? stateValue(bytes, module, name) : "(no state)";
        seen.edits = rig.host.takeEdits();
        return seen;
    };
    auto holds = [](const Seen& seen, int value) {
        return seen.text == std::to_string(value)
            && (!seen.known || std::fabs(seen.plain - double(value)) < 1e-6);
    };
    const Seen before = look(0.05);

    // The drag: pressed on the source plug, moved in steps (the cable follows), let go on the
    // target plug.
    rig.driver.moveTo(rig.window, sx, sy);
    rig.driver.button(1, true);
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step)
        rig.driver.moveTo(
            rig.window, sx + (tx - sx) * step / kSteps, sy + (ty - sy) * step / kSteps);
    rig.driver.button(1, false);
    const Seen plugged = look(0.1);

    // Two clicks within the double-click time, on the same point.
    rig.driver.click(1);
    rig.driver.click(1);
    const Seen pulled = look(0.1);

    // The editor's undo: alt+u, with the keyboard's focus on the editor.
    rig.driver.moveTo(rig.window, tx + 40, ty + 40);
    rig.driver.focus(rig.editor);
    const bool pressed = altKey(rig, XK_u);
    const Seen undone = look(0.1);
    // A second undo takes the cable's drop back too: the patch's own source again, for the
    // checks that follow (the keyboard's pitch and level).
    const bool pressedAgain = altKey(rig, XK_u);
    const Seen restored = look(0.1);

    char line[1024];
    std::snprintf(line, sizeof line,
        "cable from Wire@LFO1 (%d,%d) to VCF1_FMSrc_Wire (%d,%d): %s %s %s -> %s (edits: %s); "
        "double click: %s (edits: %s); alt+u%s: %s (edits: %s); alt+u again: %s",
        sx, sy, tx, ty, module, name, before.text.c_str(), plugged.text.c_str(),
        describe(plugged.edits).c_str(), pulled.text.c_str(), describe(pulled.edits).c_str(),
        pressed ? "" : " (no such keys)", undone.text.c_str(), describe(undone.edits).c_str(),
        restored.text.c_str());
    rig.report(!holds(before, kLfo1) && holds(plugged, kLfo1) && performs(plugged.edits, id)
            && holds(pulled, 0) && performs(pulled.edits, id) && pressed && holds(undone, kLfo1)
            && pressedAgain && restored.text == before.text,
        line);
}

// ---- the on-screen keyboard ---------------------------------------------------------------------

/** The skin's first on-screen keyboard and the size of its plain white key's picture. */
struct SkinKeyboard {
    std::string name;
    float keyWidth = 0.f;
    float keyHeight = 0.f;
};

/** The value of `key` in `line` when the line is of `kind` and names `owner` by `ownerKey`. */
bool skinLineValue(const std::string& line, const char* kind, const char* ownerKey,
    const std::string& owner, const char* name, std::string& value)
{
    if (line.rfind(kind, 0) != 0 || quotedField(line, ownerKey) != owner
        || quotedField(line, "name") != name)
        return false;
    value = quotedField(line, "value");
    return true;
}

/** False when the skin has no "KeyboardV2"; the picture's size stays 0 without a plain key. */
bool readSkinKeyboard(const std::string& path, SkinKeyboard& keyboard)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string text; std::getline(file, text) && lines.size() < 1000000;)
        lines.push_back(text);
    for (const std::string& line : lines)
        if (line.rfind("CONTROL ", 0) == 0 && quotedField(line, "type") == "KeyboardV2") {
            keyboard.name = quotedField(line, "name");
            break;
        }
    if (keyboard.name.empty())
        return false;
    std::string picture;
    for (const std::string& line : lines)
        if (quotedField(line, "id") == "3"
            && skinLineValue(line, "PROPERTY ", "control", keyboard.name, "graphics", picture))
            break;
    std::string value;
    for (const std::string& line : lines) {
        if (picture.empty() || picture == "none")
            break;
        if (skinLineValue(line, "GR_PROPERTY ", "graphic", picture, "width", value))
            keyboard.keyWidth = std::strtof(value.c_str(), nullptr);
        else if (skinLineValue(line, "GR_PROPERTY ", "graphic", picture, "height", value))
            keyboard.keyHeight = std::strtof(value.c_str(), nullptr);
    }
    return true;
}

/** The fundamental of x[from, from + length) by autocorrelation (30 Hz to 2 kHz): the first lag
    whose correlation comes near the strongest, refined between its neighbours; 0 for silence. */
double keyboardPitch(const std::vector<float>& x, size_t from, size_t length, double rate)
{
    const int32_t minLag = int32_t(rate / 2000.0);
    const int32_t maxLag = int32_t(rate / 30.0);
    if (from + length + size_t(maxLag) + 2 > x.size() || minLag < 2)
        return 0.0;
    std::vector<double> r(size_t(maxLag) + 2, 0.0);
    for (int32_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double sum = 0.0;
        for (size_t i = from; i < from + length; ++i)
            sum += double(x[i]) * double(x[i + size_t(lag)]);
        r[size_t(lag)] = sum;
    }
    const double strongest = *std::max_element(r.begin() + minLag, r.begin() + maxLag + 1);
    if (!(strongest > 0.0))
        return 0.0;
    int32_t best = minLag;
    for (int32_t lag = minLag; lag <= maxLag; ++lag)
        if (r[size_t(lag)] >= 0.9 * strongest && r[size_t(lag)] >= r[size_t(lag - 1)]
            && r[size_t(lag)] >= r[size_t(lag + 1)]) {
            best = lag;
            break;
        }
    const double a = r[size_t(best - 1)];
    const double b = r[size_t(best)];
    const double c = r[size_t(best + 1)];
    const double shift = (a - c) / (2.0 * (a - 2.0 * b + c));
    return rate / (double(best) + (std::isfinite(shift) ? shift : 0.0));
}

/** `frames` frames of the instrument's first output, rendered in blocks of 64 with no MIDI. */
std::vector<float> renderFrames(InteractHost& host, int32_t frames)
{
    ZarnPluginHost::PluginHost& plugin = host.plugin();
    std::vector<float> out;
    out.reserve(size_t(frames));
    for (int32_t done = 0; done < frames; done += 64) {
        plugin.renderBlock(64, nullptr, 0);
        if (plugin.outputCount() > 0)
            out.insert(out.end(), plugin.output(0), plugin.output(0) + 64);
    }
    return out;
}

double keyboardRms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to && i < x.size(); ++i)
        sum += double(x[i]) * double(x[i]);
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

/** Serves the editor in short steps, rendering as a host's audio would, until the instrument
    sounds; at most about `seconds`. Whether it did. */
bool waitForSound(InteractHost& host, double seconds)
{
    for (double waited = 0.0; waited < seconds; waited += 0.05) {
        host.pump(0.05);
        const std::vector<float> block = renderFrames(host, 512);
        if (keyboardRms(block, 0, block.size()) > 1e-3)
            return true;
    }
    return false;
}

/** What a held note sounds like: its pitch after the attack and its level; then its level a
    second after it was let go. */
struct HeldNote {
    double pitch = 0.0;
    double level = 0.0;
    double releasedLevel = 0.0;
};

constexpr double kKeyboardRate = 48000.0; // the hosts' set-up
constexpr int32_t kKeyboardAttackFrames = 14400; // 0.3 s
constexpr int32_t kKeyboardMeasureFrames = 9600; // 0.2 s
/** The longest the check waits for the editor to answer a press or a release. */
constexpr double kKeyboardWaitSeconds = 3.0;

HeldNote measureHeld(InteractHost& host)
{
    HeldNote note;
    const std::vector<float> held = renderFrames(
        host, kKeyboardAttackFrames + kKeyboardMeasureFrames + int32_t(kKeyboardRate / 30.0) + 64);
    note.pitch = keyboardPitch(
        held, size_t(kKeyboardAttackFrames), size_t(kKeyboardMeasureFrames), kKeyboardRate);
    note.level = keyboardRms(held, size_t(kKeyboardAttackFrames),
        size_t(kKeyboardAttackFrames + kKeyboardMeasureFrames));
    return note;
}

double releasedLevel(InteractHost& host)
{
    const std::vector<float> tail = renderFrames(host, int32_t(kKeyboardRate));
    return keyboardRms(tail, tail.size() - size_t(kKeyboardMeasureFrames), tail.size());
}

/** A press of the mouse on the front of a white key of the skin's keyboard plays that key: the
    pitch of what the instrument renders while the button is held is that of the same note
    played by MIDI, the key shows lit while the engine holds it, and the note dies away once the
    button is let go (velocity 0). Two keys a fourth apart, so that a wrong key or no key at all
    shows. */
void checkKeyboard(Rig& rig, const std::string& skinPath)
{
    SkinKeyboard keyboard;
    if (!readSkinKeyboard(skinPath, keyboard)) {
        std::printf("%s interact: skipped: the skin has no on-screen keyboard\n", rig.host.label());
        return;
    }
    SkinBox box;
    int cx = 0;
    int cy = 0;
    if (!rig.centre(keyboard.name, cx, cy, &box))
        return;
    if (!(keyboard.keyWidth > 0.f) || !(keyboard.keyHeight > 0.f)) {
        rig.report(false, keyboard.name + " has no picture of a plain white key: it cannot play");
        return;
    }
    // The layout of the keyboard's pictures: white keys of the picture's width, scaled by the
    // control's height; octaves of seven white keys from note 36.
    const double white = double(keyboard.keyWidth) * double(box.h) / double(keyboard.keyHeight);
    constexpr int kWhiteIndex[12] = { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };
    for (const int note : { 64, 69 }) {
        const int whiteKey = (note / 12 - 3) * 7 + kWhiteIndex[note % 12];
        const int x = int(std::lround(box.x + (double(whiteKey) + 0.5) * white));
        const int y = int(std::lround(box.y + box.h * 0.9));
        // The key's strip of the window, above the pointer (the pointer hides what is under it).
        const SkinBox key { float(x - white * 0.3), box.y + box.h * 0.7f, float(white * 0.6),
            box.h * 0.15f };
        // Whatever sounded before has died away.
        renderFrames(rig.host, int32_t(kKeyboardRate * 0.5));
        rig.driver.moveTo(rig.window, x, y);
        rig.host.pump(0.1);
        std::vector<uint32_t> atRest;
        std::vector<uint32_t> lit;
        const bool capturedAtRest = captureBox(rig, key, atRest);
        auto changedPixels = [&atRest](const std::vector<uint32_t>& now) {
            int64_t changed = 0;
            for (size_t i = 0; i < std::min(atRest.size(), now.size()); ++i)
                changed += atRest[i] != now[i] ? 1 : 0;
            return changed;
        };
        // The editor is served in short steps (with the audio running) until the press sounds,
        // and later until the key shows lit and, once let go, at rest again; each wait bounded.
        rig.driver.button(1, true);
        const bool sounded = waitForSound(rig.host, kKeyboardWaitSeconds);
        HeldNote clicked = measureHeld(rig.host);
        bool capturedLit = false;
        int64_t changed = 0;
        for (double waited = 0.0;
             waited < kKeyboardWaitSeconds && changed * 2 <= int64_t(lit.size()); waited += 0.05) {
            rig.host.pump(0.05);
            capturedLit = captureBox(rig, key, lit);
            changed = changedPixels(lit);
        }
        rig.driver.button(1, false);
        std::vector<uint32_t> released;
        int64_t stillLit = int64_t(lit.size());
        for (double waited = 0.0;
             waited < kKeyboardWaitSeconds && stillLit * 10 > int64_t(lit.size()); waited += 0.05) {
            rig.host.pump(0.05);
            renderFrames(rig.host, 512);
            stillLit = captureBox(rig, key, released) ? changedPixels(released) : stillLit;
        }
        clicked.releasedLevel = releasedLevel(rig.host);

        const std::vector<MidiMessage> on { { 0, { 0x90, uint8_t(note), 100 }, 3 } };
        rig.host.renderMidi(on);
        HeldNote reference = measureHeld(rig.host);
        const std::vector<MidiMessage> off { { 0, { 0x80, uint8_t(note), 0 }, 3 } };
        rig.host.renderMidi(off);
        reference.releasedLevel = releasedLevel(rig.host);

        const double cents = clicked.pitch > 0.0 && reference.pitch > 0.0
            ? 1200.0 * std::log2(clicked.pitch / reference.pitch)
            : 1e9;
        char line[512];
        std::snprintf(line, sizeof line,
            "press on %s at %d,%d (note %d): %.2f Hz, level %.4f, %.5f a second after the "
            "release; note %d by MIDI: %.2f Hz, level %.4f (%+.1f cents); %lld of %zu pixels of "
            "the key lit while held, %lld after the release",
            keyboard.name.c_str(), x, y, note, clicked.pitch, clicked.level, clicked.releasedLevel,
            note, reference.pitch, reference.level, std::fabs(cents) < 1e8 ? cents : 0.0,
            static_cast<long long>(changed), lit.size(), static_cast<long long>(stillLit));
        rig.report(sounded && std::fabs(cents) < 25.0 && clicked.level > 1e-3
                && clicked.releasedLevel < clicked.level * 0.25 && capturedAtRest && capturedLit
                && changed * 2 > int64_t(lit.size()) && stillLit * 10 <= int64_t(lit.size()),
            line);
    }
}

// ---- the scope ------------------------------------------------------------------------------

/** For each column of a captured box (`width` pixels a row), the row of its brightest pixel. */
std::vector<int> brightestRows(const std::vector<uint32_t>& pixels, int width)
{
    std::vector<int> rows;
    if (width <= 0)
        return rows;
    const int height = int(pixels.size()) / width;
    for (int x = 0; x < width; ++x) {
        int best = 0;
        uint32_t bestLevel = 0;
        for (int y = 0; y < height; ++y) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const uint32_t level = ((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu);
            if (level > bestLevel) {
                bestLevel = level;
                best = y;
            }
        }
        rows.push_back(best);
    }
    return rows;
}

/** While a note is held, the scope beside the voices' lamps draws what the instrument plays: a
    trace that leaves the flat line it shows in silence. The note plays for a counted number of
    rendered blocks, the editor served between them. */
void checkScope(Rig& rig)
{
    const std::string name = "ScopeTrace";
    if (rig.lines.count(name) == 0) {
        std::printf("%s interact: skipped: the skin has no scope trace\n", rig.host.label());
        return;
    }
    int cx = 0;
    int cy = 0;
    SkinBox box;
    if (!rig.centre(name, cx, cy, &box))
        return;
    // Inside the frame; the pointer away from it.
    const SkinBox inner { std::ceil(box.x) + 3.f, std::ceil(box.y) + 3.f, std::floor(box.w) - 6.f,
        std::floor(box.h) - 6.f };
    const int width = int(inner.w);
    rig.driver.moveTo(rig.window, 2, 2);
    renderFrames(rig.host, int32_t(kKeyboardRate * 0.5));
    for (int step = 0; step < 20; ++step) {
        renderFrames(rig.host, 512);
        rig.host.pump(0.03);
    }
    std::vector<uint32_t> silent;
    const bool capturedSilent = captureBox(rig, inner, silent);
    const std::vector<int> rest = brightestRows(silent, width);

    const std::vector<MidiMessage> on { { 0, { 0x90, 48, 110 }, 3 } };
    rig.host.renderMidi(on);
    constexpr int kPlayedSteps = 60;
    for (int step = 0; step < kPlayedSteps; ++step) {
        renderFrames(rig.host, 512);
        rig.host.pump(0.03);
    }
    std::vector<uint32_t> playing;
    const bool capturedPlaying = captureBox(rig, inner, playing);
    const std::vector<MidiMessage> off { { 0, { 0x80, 48, 0 }, 3 } };
    rig.host.renderMidi(off);
    renderFrames(rig.host, int32_t(kKeyboardRate * 0.5));

    const std::vector<int> played = brightestRows(playing, width);
    auto spread = [](const std::vector<int>& rows) {
        return rows.empty() ? 0
                            : *std::max_element(rows.begin(), rows.end())
                - *std::min_element(rows.begin(), rows.end());
    };
    int moved = 0;
    for (size_t x = 0; x < std::min(rest.size(), played.size()); ++x)
        moved += std::abs(played[x] - rest[x]) >= 3 ? 1 : 0;
    char line[512];
    std::snprintf(line, sizeof line,
        "%s at %.0f,%.0f (%.0f x %.0f): silent trace spans %d rows; after %d blocks of a held "
        "note it spans %d rows, %d of %d columns moved 3 or more rows",
        name.c_str(), double(box.x), double(box.y), double(box.w), double(box.h), spread(rest),
        kPlayedSteps, spread(played), moved, width);
    rig.report(capturedSilent && capturedPlaying && spread(rest) <= 2 && spread(played) > 6
            && moved * 10 >= width,
        line);
}

// ---- the preset page -------------------------------------------------------------------------

/** The staged library: a file (folder/name, no ".vzp") and the filter values it sets. */
struct FixturePreset {
    const char* file;
    const char* freq;
    const char* res;
};
constexpr FixturePreset kFixturePresets[] = {
    { "Interact Leads/Bright Lead", "90.00", "35.00" },
    { "Interact Pads/Dark Pad", "30.00", "10.00" },
    { "Interact Pads/Warm Pad", "55.00", "20.00" },
    // The folder the library operations work in (after the others in name order).
    { "Interact Work/Op Pad", "40.00", "15.00" },
    { "Interact Work/Other Pad", "45.00", "25.00" },
    // The folder whose presets are dragged onto its sub-folder (last in name order).
    { "Interact Zoo/Alpha Pad", "60.00", "30.00" },
    { "Interact Zoo/Alpha Tone", "65.00", "40.00" },
    { "Interact Zoo/Bin/Bin Pad", "70.00", "45.00" },
};
/** The module the fixture presets set and the name the check saves under. */
constexpr const char* kFixtureModule = "VCF1";
constexpr const char* kSavedName = "My Pad";
/** The skin's preset views' rows (the views' font size 9: floor(9 * 1.6 + 2)). */
constexpr float kPresetRowHeight = 16.f;

/** The text a fixture preset file holds. */
std::string fixtureText(const FixturePreset& preset)
{
    return std::string("#KT=Zarn\n#Vers=10001\n#cm=") + kFixtureModule + "\nFreq=" + preset.freq
        + "\nRes=" + preset.res + "\n";
}

/** Types `text` (letters, digits and blanks) into the window with the focus; capitals with shift.
 */
bool typeText(Rig& rig, const std::string& text)
{
    Display* d = static_cast<Display*>(rig.display.nativeDisplay());
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    bool typed = shift != 0;
    for (const char c : text) {
        const bool upper = c >= 'A' && c <= 'Z';
        const KeySym sym = c == ' ' ? XK_space : KeySym(upper ? c - 'A' + 'a' : c);
        if (upper)
            XTestFakeKeyEvent(d, shift, True, CurrentTime);
        typed = rig.driver.key(sym) && typed;
        if (upper)
            XTestFakeKeyEvent(d, shift, False, CurrentTime);
        XSync(d, False);
    }
    return typed;
}

/** A click on the preset page's Save button at (x, y): the Save Preset box opens with the
    proposed name selected, `name` typed replaces it and Return saves. The box shows over the page,
    around the window's middle: `boxPixels` tells how many pixels there it changed. False when a
    key could not be sent. */
bool saveThroughBox(Rig& rig, int x, int y, const std::string& name, int64_t& boxPixels)
{
    const SkinBox middle { float(rig.all.w * rig.scale * 0.5 - 150.0),
        float(rig.all.h * rig.scale * 0.5 - 75.0), 300.f, 150.f };
    std::vector<uint32_t> withoutBox;
    std::vector<uint32_t> withBox;
    captureBox(rig, middle, withoutBox);
    rig.driver.moveTo(rig.window, x, y);
    rig.driver.click(1);
    rig.host.pump(0.1);
    captureBox(rig, middle, withBox);
    boxPixels = differing(withoutBox, withBox);
    rig.driver.focus(rig.editor);
    const bool typed = typeText(rig, name) && rig.driver.key(XK_Return);
    rig.host.pump(0.15);
    return typed;
}

/** A click at the centre of row `row` of the preset view `control` (past the folder marks). */
bool clickRow(Rig& rig, const std::string& control, int row)
{
    int x = 0;
    int y = 0;
    SkinBox box;
    if (!rig.centre(control, x, y, &box))
        return false;
    const double unit = rig.scale;
    rig.driver.moveTo(rig.window, int(std::lround(box.x + 80.0 * unit)),
        int(std::lround(box.y + (1.0 + (row + 0.5) * kPresetRowHeight) * unit)));
    rig.driver.click(1);
    rig.host.pump(0.1);
    return true;
}

/** Where a file of that name lies below `folder` (relative to it), or empty. */
std::string findPresetFile(const std::filesystem::path& folder, const std::string& file)
{
    std::error_code code;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, code);
         !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code))
        if (it->path().filename() == file)
            return std::filesystem::relative(it->path(), folder, code).string();
    return {};
}

/** The patch's name as the state text's first line gives it ("#pgm=NAME", in VST3 after the
    state's length and with the file's ".vzp"). */
std::string patchName(const std::string& state)
{
    const std::string key = "#pgm=";
    const size_t at = state.find(key);
    if (at == std::string::npos || at > 8)
        return {};
    const size_t from = at + key.size();
    const size_t end = state.find_first_of("\r\n", from);
    std::string name
        = state.substr(from, end == std::string::npos ? std::string::npos : end - from);
    const std::string extension = ".vzp";
    if (name.size() > extension.size()
        && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        name.resize(name.size() - extension.size());
    return name;
}

/** The header's "Presets" button shows the preset page over the panels; a click on the staged
    library's folder "Interact Pads" in the folder tree lists its presets, and a click on the
    second ("Warm Pad") loads it: the engine holds the preset's values and "PFile" names it. The
    tree now shows that folder's branch only; "Up" climbs back to Local, whose first folder's
    preset loads next. The page's Save button opens the Save Preset box, whose name field takes "My
   Pad" and whose Return saves it: the file is written and the patch is that preset now. A second
   click on the button closes the page. */
void checkPresetPage(Rig& rig, const std::string& presetFolder)
{
    int bx = 0;
    int by = 0;
    int px = 0;
    int py = 0;
    int sx = 0;
    int sy = 0;
    SkinBox page;
    if (!rig.centre("Open_PresetPage", bx, by) || !rig.centre("PresetPage", px, py, &page)
        || !rig.centre("PresetPage_Save", sx, sy))
        return;
    // The page's area before and after the click: the page covers the panels.
    const SkinBox inner { page.x + page.w * 0.45f, page.y + page.h * 0.5f, 40.f, 40.f };
    std::vector<uint32_t> closed;
    std::vector<uint32_t> opened;
    captureBox(rig, inner, closed);
    rig.driver.moveTo(rig.window, bx, by);
    rig.driver.click(1);
    rig.host.pump(0.1);
    captureBox(rig, inner, opened);
    // The empty lower part of the preset list: nothing else (no cable) may show there while
    // the page is open, before or after the Save Preset box.
    const SkinBox emptyList { page.x + page.w * 0.3f, page.y + page.h * 0.6f, page.w * 0.3f,
        page.h * 0.3f };
    std::vector<uint32_t> emptyBefore;
    std::vector<uint32_t> emptyAfter;
    captureBox(rig, emptyList, emptyBefore);
    int64_t changed = 0;
    for (size_t i = 0; i < std::min(closed.size(), opened.size()); ++i)
        changed += closed[i] != opened[i] ? 1 : 0;
    const bool shown = !opened.empty() && changed * 2 > int64_t(opened.size());

    // Local (row 0) lists its folders in name order: Interact Leads, Interact Pads, ...
    clickRow(rig, "PresetPage_Folders", 2);
    clickRow(rig, "PresetPage_List", 1);
    const FixturePreset& chosen = kFixturePresets[2];
    std::string bytes;
    const bool read = rig.host.state(bytes);
    const std::string file = patchName(bytes);

    const std::string freq = stateValue(bytes, kFixtureModule, "Freq");
    const std::string res = stateValue(bytes, kFixtureModule, "Res");
    const std::string name
        = std::string(chosen.file).substr(std::string(chosen.file).find('/') + 1);
    const bool loaded = read && file == name
        && std::fabs(std::atof(freq.c_str()) - std::atof(chosen.freq)) < 1e-3
        && std::fabs(std::atof(res.c_str()) - std::atof(chosen.res)) < 1e-3;

    // The tree shows only the chosen folder's branch now; "Up" brings back Local with its
    // folders, whose first ("Interact Leads") lists the lead.
    int ux = 0;
    int uy = 0;
    std::string climbed;
    if (rig.centre("PresetPage_Up", ux, uy)) {
        rig.driver.moveTo(rig.window, ux, uy);
        rig.driver.click(1);
        rig.host.pump(0.1);
        clickRow(rig, "PresetPage_Folders", 1);
        clickRow(rig, "PresetPage_List", 0);
        std::string upState;
        climbed = rig.host.state(upState) ? patchName(upState) : std::string();
    }
    const std::string lead = std::string(kFixturePresets[0].file)
                                 .substr(std::string(kFixturePresets[0].file).find('/') + 1);

    int64_t boxPixels = 0;
    const bool typed = saveThroughBox(rig, sx, sy, kSavedName, boxPixels);
    // The library's top (its local and user folders): a save goes to the folder the list offers.
    const std::filesystem::path library
        = std::filesystem::path(presetFolder).parent_path().parent_path();
    const std::string written = findPresetFile(library, std::string(kSavedName) + ".vzp");
    std::string after;
    const std::string savedFile = rig.host.state(after) ? patchName(after) : std::string();
    const bool current = savedFile == kSavedName;
    captureBox(rig, emptyList, emptyAfter);
    const int64_t crossing = differing(emptyBefore, emptyAfter);

    rig.driver.moveTo(rig.window, bx, by);
    rig.driver.click(1);
    rig.host.pump(0.1);
    std::vector<uint32_t> again;
    captureBox(rig, inner, again);
    int64_t restored = 0;
    for (size_t i = 0; i < std::min(closed.size(), again.size()); ++i)
        restored += closed[i] == again[i] ? 1 : 0;
    const bool hidden = !again.empty() && restored * 2 > int64_t(again.size());

    char line[1024];
    std::snprintf(line, sizeof line,
        "\"Presets\" at %d,%d: the page %s (%lld of %zu pixels changed); folder row 2, preset row "
        "1: the patch is \"%s\", %s Freq=%s Res=%s (the preset: %s, %s); \"Up\", folder row 1, "
        "preset row 0: \"%s\"; the Save Preset box changed %lld pixels; saved \"%s\"%s: %s%s "
        "(%lld pixels of the empty list changed), "
        "the patch is \"%s\"; "
        "closed again: %s",
        bx, by, shown ? "shows" : "does not show", static_cast<long long>(changed), opened.size(),
        file.c_str(), kFixtureModule, freq.c_str(), res.c_str(), chosen.freq, chosen.res,
        climbed.c_str(), static_cast<long long>(boxPixels), kSavedName,
        typed ? "" : " (keys missing)", written.empty() ? "no file" : "written to ",
        written.c_str(), static_cast<long long>(crossing), savedFile.c_str(),
        hidden ? "yes" : "no");
    rig.report(shown && loaded && climbed == lead && boxPixels > 1000 && crossing == 0 && typed
            && !written.empty() && current && hidden,
        line);
}

// ---- the library's operations from the preset page --------------------------------------------

/** The root point of the row `row` of the preset view `control` (where `clickRow` clicks). */
bool rowRootPoint(Rig& rig, const std::string& control, int row, int& rootX, int& rootY)
{
    int x = 0;
    int y = 0;
    SkinBox box;
    if (!rig.centre(control, x, y, &box))
        return false;
    const double unit = rig.scale;
    return rig.driver.toRoot(rig.window, int(std::lround(box.x + 80.0 * unit)),
        int(std::lround(box.y + (1.0 + (row + 0.5) * kPresetRowHeight) * unit)), rootX, rootY);
}

/** A right click on row `row` of the preset view and the menu path chosen by a person; what the
    person walked (or why not) in `said`. */
bool rowMenuPath(Rig& rig, const std::string& control, int row,
    const std::vector<std::string>& path, std::string& said, const std::string& pictureName = {})
{
    int rootX = 0;
    int rootY = 0;
    if (!rowRootPoint(rig, control, row, rootX, rootY)) {
        said = "no point for " + control;
        return false;
    }
    MenuPerson person;
    person.hostWindow = rig.window;
    const char* pictures = std::getenv("ZARN_INTERACT_PICTURES");
    if (pictures != nullptr && !pictureName.empty())
        person.picture = std::string(pictures) + "/" + pictureName + ".png";
    person.startPath(rootX, rootY, path, MenuPerson::Choose::kClick);
    for (int wait = 0; wait < 1200 && !person.done(); ++wait)
        rig.host.pump(0.025);
    person.finish();
    rig.host.pump(0.2);
    said.clear();
    for (const std::string& walked : person.walked)
        said += (said.empty() ? "" : " > ") + walked;
    if (!person.error.empty())
        said += (said.empty() ? "" : "; ") + person.error;
    return person.chose;
}

/** Replaces the text of the "Enter Text" box (its whole text is selected) and confirms it. */
bool enterText(Rig& rig, const std::string& text)
{
    rig.host.pump(0.1);
    rig.driver.focus(rig.editor);
    const bool typed = typeText(rig, text) && rig.driver.key(XK_Return);
    rig.host.pump(0.2);
    return typed;
}

/** A click on the confirming button of the two-button question box (a pane of 290 x 220 laid
    out at the window's middle, the button at 180, 180, 100 x 30). */
void confirmQuestion(Rig& rig)
{
    rig.host.pump(0.1);
    const int x = int(std::lround(rig.all.w * rig.scale * 0.5 + (230.0 - 145.0) * rig.scale));
    const int y = int(std::lround(rig.all.h * rig.scale * 0.5 + (195.0 - 110.0) * rig.scale));
    rig.driver.moveTo(rig.window, x, y);
    rig.driver.click(1);
    rig.host.pump(0.2);
}

/** With ZARN_INTERACT_PICTURES naming a folder, the window as it is now goes there as
    "<name>.png" (to see what a step did). */
void stepPicture(Rig& rig, const std::string& name)
{
    const char* folder = std::getenv("ZARN_INTERACT_PICTURES");
    Picture picture;
    if (folder == nullptr || !rig.display.capture(rig.window, picture))
        return;
    std::string error;
    const std::string path = std::string(folder) + "/" + name + ".png";
    if (!writePng(picture, path, error))
        std::fprintf(stderr, "%s\n", error.c_str());
}

/** Whether a file in the Trash of the test's home holds `text`. */
bool trashHolds(const std::string& text)
{
    const char* home = std::getenv("ZARN_HOME");
    if (home == nullptr)
        return false;
    std::error_code code;
    const std::filesystem::path files
        = std::filesystem::path(home) / ".local" / "share" / "Trash" / "files";
    for (auto it = std::filesystem::recursive_directory_iterator(files, code);
         !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code)) {
        if (!it->is_regular_file())
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string held(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (held == text)
            return true;
    }
    return false;
}

std::string readWhole(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/** The files below `folder` (recursively) whose content is `text`, relative to it. */
std::vector<std::string> filesHolding(const std::filesystem::path& folder, const std::string& text)
{
    std::vector<std::string> found;
    std::error_code code;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, code);
         !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code))
        if (it->is_regular_file() && readWhole(it->path()) == text)
            found.push_back(std::filesystem::relative(it->path(), folder, code).string());
    return found;
}

/** The preset page's open button and its "Up" button, as the staged-folder checks use them. */
struct PresetPageButtons {
    int openX = 0;
    int openY = 0;
    int upX = 0;
    int upY = 0;
};

/** Both buttons' centres; false when the skin has either not. */
bool findPresetPageButtons(Rig& rig, PresetPageButtons& buttons)
{
    return rig.centre("Open_PresetPage", buttons.openX, buttons.openY)
        && rig.centre("PresetPage_Up", buttons.upX, buttons.upY);
}

/** A click on the page's open button (it opens or closes the page), then the editor's ticks. */
void togglePresetPage(Rig& rig, const PresetPageButtons& buttons, double settle)
{
    rig.driver.moveTo(rig.window, buttons.openX, buttons.openY);
    rig.driver.click(1);
    rig.host.pump(settle);
}

/** Up to the tree's top, where Local (row 0) shows its folders in name order, and the folder at
    `row` chosen: listed, it heads the tree (row 0) over its sub-folders. */
void chooseLocalFolder(Rig& rig, const PresetPageButtons& buttons, int row)
{
    for (int i = 0; i < 3; ++i) {
        rig.driver.moveTo(rig.window, buttons.upX, buttons.upY);
        rig.driver.click(1);
        rig.host.pump(0.1);
    }
    clickRow(rig, "PresetPage_Folders", row);
}

/** From the preset page alone, as a musician: in the staged folder "Interact Work" (presets "Op
    Pad" and "Other Pad") a preset is renamed, tagged, moved to another folder, copied to the User
    folder and deleted to the Trash through the preset list's menu, and the folder itself is
    renamed and deleted to the Trash through the folder tree's menu. Each step is checked on the
    disk. */
void checkPresetOperations(Rig& rig, const std::string& presetFolder)
{
    namespace fs = std::filesystem;
    PresetPageButtons buttons;
    if (!findPresetPageButtons(rig, buttons))
        return;
    const fs::path local(presetFolder);
    // The library's top: its local and user folders.
    const fs::path library = local.parent_path().parent_path();
    const fs::path work = local / "Interact Work";
    const std::string otherText = readWhole(work / "Other Pad.vzp");
    togglePresetPage(rig, buttons, 0.2);
    // The staged folder is Local's third ("Interact Work", row 3).
    auto toFolder = [&rig, &buttons]() { chooseLocalFolder(rig, buttons, 3); };
    toFolder();
    stepPicture(rig, "preset-ops-0-folder");

    struct Step {
        std::string what;
        bool pass;
        std::string said;
    };
    std::vector<Step> steps;
    std::string said;

    // Rename: "Op Pad" (row 0) becomes "Renamed Pad"; the list is then Other Pad, Renamed Pad.
    bool chose = rowMenuPath(rig, "PresetPage_List", 0, { "Rename" }, said, "preset-menu");
    const bool typed = chose && enterText(rig, "Renamed Pad");
    stepPicture(rig, "preset-ops-1-renamed");
    steps.push_back({ "rename",
        typed && fs::exists(work / "Renamed Pad.vzp") && !fs::exists(work / "Op Pad.vzp"), said });

    // Tag: "Renamed Pad" (row 1) gets the category Bass:Acid, written into its meta header
    // before the unchanged body.
    const std::string untagged = readWhole(work / "Renamed Pad.vzp");
    chose = rowMenuPath(rig, "PresetPage_List", 1, { "Tags", "Categories", "Bass", "Acid" }, said,
        "preset-menu-tags");
    const std::string tagged = readWhole(work / "Renamed Pad.vzp");
    stepPicture(rig, "preset-ops-2-tagged");
    const size_t body = untagged.find("#KT=");
    steps.push_back({ "tag",
        chose && tagged.find("Bass:Acid") != std::string::npos && body != std::string::npos
            && tagged.find(untagged.substr(body)) != std::string::npos,
        said });

    // Move: "Renamed Pad" (row 1) goes to "Interact Leads".
    chose = rowMenuPath(
        rig, "PresetPage_List", 1, { "Move to Folder", "Local/Interact Leads" }, said);
    stepPicture(rig, "preset-ops-3-moved");
    steps.push_back({ "move",
        chose && !tagged.empty()
            && readWhole(local / "Interact Leads" / "Renamed Pad.vzp") == tagged
            && !fs::exists(work / "Renamed Pad.vzp"),
        said });

    // Duplicate: with "Always Save Into User Folder" on (the default) the copy of "Other Pad"
    // (row 0) goes to the User folder; the original stays.
    const size_t copiesBefore = filesHolding(library, otherText).size();
    chose = rowMenuPath(rig, "PresetPage_List", 0, { "Copy to User Folder" }, said);
    stepPicture(rig, "preset-ops-4-duplicated");
    const std::vector<std::string> copies = filesHolding(library, otherText);
    std::string copy;
    for (const std::string& file : copies)
        if (file.find("Interact Work") == std::string::npos)
            copy = file;
    steps.push_back({ "duplicate",
        chose && !otherText.empty() && copies.size() == copiesBefore + 1
            && readWhole(work / "Other Pad.vzp") == otherText,
        said + (copy.empty() ? "" : "; the copy: " + copy) });

    // Delete: "Other Pad" (row 0 of the folder again) goes to the Trash after the question.
    toFolder();
    chose = rowMenuPath(rig, "PresetPage_List", 0, { "Delete" }, said);
    stepPicture(rig, "preset-ops-5-delete-question");
    if (chose)
        confirmQuestion(rig);
    steps.push_back({ "delete to the Trash",
        chose && !fs::exists(work / "Other Pad.vzp") && trashHolds(otherText), said });

    // The folder, heading the tree (row 0): renamed...
    chose = rowMenuPath(rig, "PresetPage_Folders", 0, { "Rename" }, said, "folder-menu");
    const bool named = chose && enterText(rig, "Interact Zone");
    stepPicture(rig, "preset-ops-6-folder-renamed");
    steps.push_back({ "rename a folder",
        named && fs::is_directory(local / "Interact Zone") && !fs::exists(work), said });

    // ... and deleted to the Trash with what it holds (a preset saved into it first).
    const std::string marker = "#KT=Zarn\n#Vers=10001\n#cm=VCF1\nFreq=12.00\n";
    {
        std::ofstream(local / "Interact Zone" / "Kept Pad.vzp", std::ios::binary) << marker;
    }
    toFolder();
    chose = rowMenuPath(rig, "PresetPage_Folders", 0, { "Delete" }, said);
    if (chose)
        confirmQuestion(rig);
    stepPicture(rig, "preset-ops-7-folder-deleted");
    steps.push_back({ "delete a folder to the Trash",
        chose && !fs::exists(local / "Interact Zone") && trashHolds(marker), said });

    togglePresetPage(rig, buttons, 0.1);
    for (const Step& step : steps)
        rig.report(step.pass,
            "preset page, " + step.what + (step.said.empty() ? "" : " (" + step.said + ")"));
    // Beside the pictures, the plug-in's log of the steps.
    const char* pictures = std::getenv("ZARN_INTERACT_PICTURES");
    const char* home = std::getenv("ZARN_HOME");
    if (pictures != nullptr && home != nullptr) {
        std::error_code code;
        fs::copy_file(fs::path(home) / "Desktop" / "Zarn.log",
            fs::path(pictures) / "preset-ops-plugin.log", fs::copy_options::overwrite_existing,
            code);
    }
}

/** Every file in the preset folders of the data folder `data` (its local and user folders,
    recursively) with its content, by its path relative to `data`. */
std::map<std::string, std::string> presetFiles(const std::filesystem::path& data)
{
    std::map<std::string, std::string> files;
    for (const char* kind : { "Presets", "UserPresets" }) {
        std::error_code code;
        for (auto it = std::filesystem::recursive_directory_iterator(data / kind, code);
             !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code))
            if (it->is_regular_file())
                files[std::filesystem::relative(it->path(), data, code).string()]
                    = readWhole(it->path());
    }
    return files;
}

/** What changed from `before` to `after`: "+name", "-name" and "~name", one a blank apart. */
std::string filesChanged(const std::map<std::string, std::string>& before,
    const std::map<std::string, std::string>& after)
{
    std::string changes;
    auto add = [&changes](char mark, const std::string& name) {
        changes += (changes.empty() ? "" : " ") + std::string(1, mark) + name;
    };
    for (const auto& [name, text] : before) {
        const auto found = after.find(name);
        if (found == after.end())
            add('-', name);
        else if (found->second != text)
            add('~', name);
    }
    for (const auto& [name, text] : after)
        if (before.count(name) == 0)
            add('+', name);
    return changes;
}

/** From the preset page alone, by the pointer: in the staged folder "Interact Zoo" (presets
    "Alpha Pad" and "Alpha Tone", sub-folder "Bin"), a preset row dragged onto the sub-folder in the
   folder tree moves the preset there, and dragged with Control held it is copied there. The drag's
   own loop holds the host's thread from its first move to the release, so a person of its own
    drives it (DragPerson). Each drag is checked on the disk: only the dragged file changed. */
void checkPresetDrag(Rig& rig, const std::string& presetFolder)
{
    namespace fs = std::filesystem;
    PresetPageButtons buttons;
    if (!findPresetPageButtons(rig, buttons))
        return;
    const fs::path local(presetFolder);
    const fs::path data = local.parent_path().parent_path();
    const fs::path zoo = local / "Interact Zoo";
    const fs::path zooRelative = fs::relative(zoo, data);
    togglePresetPage(rig, buttons, 0.2);
    // "Interact Zoo" is Local's fourth folder (row 4); chosen, its sub-folder "Bin" is row 1.
    chooseLocalFolder(rig, buttons, 4);
    stepPicture(rig, "preset-drag-0-folder");

    struct Case {
        const char* what;
        const char* preset;
        int row;
        bool copy;
    };
    // The list holds the presets of the folder and its sub-folder in name order: "Alpha Pad",
    // "Alpha Tone", "Bin Pad", the same after the move.
    const Case cases[] = { { "drag onto a folder moves", "Alpha Pad", 0, false },
        { "Ctrl-drag onto a folder copies", "Alpha Tone", 1, true } };
    for (const Case& c : cases) {
        const std::string file = std::string(c.preset) + ".vzp";
        const std::string text = readWhole(zoo / file);
        const std::map<std::string, std::string> before = presetFiles(data);
        int fromX = 0;
        int fromY = 0;
        int toX = 0;
        int toY = 0;
        std::string said;
        if (!rowRootPoint(rig, "PresetPage_List", c.row, fromX, fromY)
            || !rowRootPoint(rig, "PresetPage_Folders", 1, toX, toY)) {
            said = "no point for the rows";
        } else {
            DragPerson person;
            person.start(fromX, fromY, toX, toY, c.copy);
            // The person's waits are bounded (about two seconds); the drag's loop runs inside
            // this pump from the first move to the release.
            for (int wait = 0; wait < 400 && !person.done(); ++wait)
                rig.host.pump(0.025);
            person.finish();
            rig.host.pump(0.2);
            said = person.error;
        }
        stepPicture(rig, std::string("preset-drag-") + (c.copy ? "2-copied" : "1-moved"));
        const std::map<std::string, std::string> after = presetFiles(data);
        const std::string changes = filesChanged(before, after);
        const std::string dropped = (zooRelative / "Bin" / file).string();
        const std::string source = (zooRelative / file).string();
        const std::string expected = c.copy ? "+" + dropped : "-" + source + " +" + dropped;
        const auto landed = after.find(dropped);
        const bool pass = !text.empty() && landed != after.end() && landed->second == text
            && changes == expected;
        rig.report(pass,
            std::string("preset page, ") + c.what + ": \"" + c.preset
                + "\" from the list onto \"Bin\" in the tree; on the disk "
                + (changes.empty() ? "nothing changed" : changes)
                + (pass ? "" : " (expected " + expected + ")") + (said.empty() ? "" : "; " + said));
        // The folder chosen again: its list is read anew.
        clickRow(rig, "PresetPage_Folders", 0);
    }
    togglePresetPage(rig, buttons, 0.1);
}

// ---- the info line and the XY pad -------------------------------------------------------------

/** A drag of `steps` equal moves from (x0, y0) to (x1, y1) with button 1 held. */
void dragFromTo(Rig& rig, int x0, int y0, int x1, int y1, int steps)
{
    rig.driver.moveTo(rig.window, x0, y0);
    rig.driver.button(1, true);
    for (int step = 1; step <= steps; ++step)
        rig.driver.moveTo(rig.window, x0 + (x1 - x0) * step / steps, y0 + (y1 - y0) * step / steps);
    rig.driver.button(1, false);
    rig.host.pump(0.1);
}

/** The info line in the header: a click lists the current folder's presets, and choosing one
    ("Dark Pad" of the staged library) loads it and shows its name there. A drag on a knob shows
    that knob's value instead; hovering over the line brings the very same name picture back. */
void checkInfoLine(Rig& rig)
{
    constexpr const char* kChosen = "Dark Pad";
    int ix = 0;
    int iy = 0;
    int kx = 0;
    int ky = 0;
    SkinBox line;
    if (!rig.centre("Header_Info", ix, iy, &line) || !rig.centre("VCF1_Fback", kx, ky))
        return;
    std::vector<uint32_t> before;
    std::vector<uint32_t> named;
    std::vector<uint32_t> touched;
    std::vector<uint32_t> back;
    rig.host.pump(0.3);
    captureBox(rig, line, before);
    int rootX = 0;
    int rootY = 0;
    MenuPerson person;
    person.openButton = 1;
    if (rig.driver.toRoot(rig.window, ix, iy, rootX, rootY))
        knobMenuChoice(rig, rootX, rootY, kChosen, false, person);
    // Past the line's hold-off after a load.
    rig.host.pump(0.6);
    std::string bytes;
    const std::string loaded = rig.host.state(bytes) ? patchName(bytes) : std::string();
    captureBox(rig, line, named);
    dragFromTo(rig, kx, ky, kx, ky - 12, 4);
    captureBox(rig, line, touched);
    rig.driver.moveTo(rig.window, ix, iy);
    rig.host.pump(0.2);
    captureBox(rig, line, back);
    const int64_t shown = differing(before, named);
    const int64_t value = differing(named, touched);
    const int64_t again = differing(named, back);
    char text[768];
    std::snprintf(text, sizeof text,
        "info line at %d,%d: menu %s%s%s; chose \"%s\": the patch is \"%s\", %lld pixels of the "
        "line changed; a drag on VCF1_Fback changed %lld; hovering over the line: %lld differ "
        "from the name",
        ix, iy, person.found ? "shown" : "missing", person.error.empty() ? "" : ": ",
        person.error.c_str(), kChosen, loaded.c_str(), static_cast<long long>(shown),
        static_cast<long long>(value), static_cast<long long>(again));
    rig.report(person.chose && loaded == kChosen && shown > 20 && value > 20 && again == 0, text);
}

/** The XY pad of the low-pass filter: one drag from its lower left to past its upper right
    corner takes both "Freq" (across) and "Res" (up) to their tops in the engine, each inside its
    own edit gesture. */
void checkXYPad(Rig& rig)
{
    uint32_t freq = 0;
    uint32_t res = 0;
    int x = 0;
    int y = 0;
    SkinBox pad;
    if (!rig.parameter("VCF1", "Freq", "Frequency", freq)
        || !rig.parameter("VCF1", "Res", "Resonance", res)
        || !rig.centre("VCF1_Freq_XY", x, y, &pad))
        return;
    rig.host.pump(0.05);
    rig.host.takeEdits();
    const double freqBefore = rig.host.normalized(freq);
    const double resBefore = rig.host.normalized(res);
    const int x0 = int(std::lround(pad.x + pad.w * 0.2f));
    const int y0 = int(std::lround(pad.y + pad.h * 0.8f));
    // Past the upper right corner: the pad holds both at their tops.
    const int x1 = int(std::lround(pad.x + pad.w + 6.f));
    const int y1 = int(std::lround(pad.y - 6.f));
    dragFromTo(rig, x0, y0, x1, y1, 6);
    const double freqAfter = rig.host.normalized(freq);
    const double resAfter = rig.host.normalized(res);
    const std::vector<EditRecord> edits = rig.host.takeEdits();
    int begins = 0;
    int ends = 0;
    bool freqMoved = false;
    bool resMoved = false;
    for (const EditRecord& e : edits) {
        begins += e.kind == EditRecord::Kind::kBegin ? 1 : 0;
        ends += e.kind == EditRecord::Kind::kEnd ? 1 : 0;
        freqMoved = freqMoved || (e.kind == EditRecord::Kind::kPerform && e.id == freq);
        resMoved = resMoved || (e.kind == EditRecord::Kind::kPerform && e.id == res);
    }
    char text[512];
    std::snprintf(text, sizeof text,
        "drag across VCF1_Freq_XY (%d,%d -> %d,%d): Freq %.4g -> %.4g, Res %.4g -> %.4g; %d "
        "begin, %d end, both performed: %s",
        x0, y0, x1, y1, freqBefore, freqAfter, resBefore, resAfter, begins, ends,
        freqMoved && resMoved ? "yes" : "no");
    rig.report(std::fabs(freqAfter - 1.0) < 1e-3 && std::fabs(resAfter - 1.0) < 1e-3
            && resAfter > resBefore && freqMoved && resMoved && begins == 2 && ends == 2,
        text);
}

// ---- a preset shared between runs (--save-preset, --expect-preset) -----------------------------

/** The shape mix `checkTyping` types: the value the shared preset carries. */
constexpr double kSharedShapeMix = 12.5;
/** How many of the folder tree's and the preset list's first rows the search goes through. */
constexpr int kSearchedFolderRows = 8;
constexpr int kSearchedPresetRows = 4;

/** A click on the centre of the skin's control `control`; false (reported) when it is unknown. */
bool pressControl(Rig& rig, const char* control)
{
    int x = 0;
    int y = 0;
    if (!rig.centre(control, x, y))
        return false;
    rig.driver.moveTo(rig.window, x, y);
    rig.driver.click(1);
    rig.host.pump(0.1);
    return true;
}

/** The filter's shape mix in `text` (a state text or a preset file), NaN when it holds none. */
double shapeMixIn(const std::string& text)
{
    const std::string value = stateValue(text, "VCF1", "ShpMix");
    return value.empty() ? std::nan("") : std::atof(value.c_str());
}

bool isSharedShapeMix(double value)
{
    return std::fabs(value - kSharedShapeMix) < 1e-3;
}

/** The shape mix typed (`checkTyping`), then the patch saved as `name` through the preset page's
    Save Preset box: the file is written in the plug-in's data folder `dataFolder` with the typed
    value, and the patch is that preset now. */
void saveSharedPreset(Rig& rig, const std::string& name, const std::string& dataFolder)
{
    const std::string file = name + ".vzp";
    const std::string earlier = findPresetFile(dataFolder, file);
    if (!earlier.empty()) {
        rig.report(false, "a preset \"" + name + "\" is in " + dataFolder + " already: " + earlier);
        return;
    }
    checkTyping(rig);
    int sx = 0;
    int sy = 0;
    if (!pressControl(rig, "Open_PresetPage") || !rig.centre("PresetPage_Save", sx, sy))
        return;
    int64_t boxPixels = 0;
    const bool typed = saveThroughBox(rig, sx, sy, name, boxPixels);
    const std::string written = findPresetFile(dataFolder, file);
    const double saved = written.empty()
        ? std::nan("")
        : shapeMixIn(readWhole(std::filesystem::path(dataFolder) / written));
    std::string state;
    const std::string current = rig.host.state(state) ? patchName(state) : std::string();
    pressControl(rig, "Open_PresetPage");
    char line[1024];
    std::snprintf(line, sizeof line,
        "saved \"%s\" through the Save Preset box (it changed %lld pixels)%s: %s%s in %s, its "
        "VCF1 ShpMix %.4g; the patch is \"%s\"",
        name.c_str(), static_cast<long long>(boxPixels), typed ? "" : " (keys missing)",
        written.empty() ? "no file" : "written to ", written.c_str(), dataFolder.c_str(), saved,
        current.c_str());
    rig.report(
        typed && boxPixels > 1000 && !written.empty() && isSharedShapeMix(saved) && current == name,
        line);
}

/** The preset page lists the preset `name` and it loads: from the whole tree ("All"), each of
    the folder tree's first rows is chosen in turn and its first presets clicked until the patch
    is that preset (where the save went is the library's choice); the engine then holds the
    typed shape mix, which the fresh instance did not, and the file lies in this plug-in's data
    folder `dataFolder`. */
void expectSharedPreset(Rig& rig, const std::string& name, const std::string& dataFolder)
{
    uint32_t id = 0;
    if (!rig.parameter("VCF1", "ShpMix", "ShapeMix", id))
        return;
    double before = std::nan("");
    rig.host.plain(id, before);
    const std::string file = findPresetFile(dataFolder, name + ".vzp");
    if (!pressControl(rig, "Open_PresetPage"))
        return;
    int folderRow = -1;
    int presetRow = -1;
    for (int folder = 0; folder < kSearchedFolderRows && folderRow < 0; ++folder) {
        if (!pressControl(rig, "PresetPage_All"))
            return;
        clickRow(rig, "PresetPage_Folders", folder);
        for (int preset = 0; preset < kSearchedPresetRows && folderRow < 0; ++preset) {
            clickRow(rig, "PresetPage_List", preset);
            std::string state;
            if (rig.host.state(state) && patchName(state) == name) {
                folderRow = folder;
                presetRow = preset;
            }
        }
    }
    rig.host.pump(0.1);
    double after = std::nan("");
    const bool read = rig.host.plain(id, after);
    std::string state;
    const double held = rig.host.state(state) ? shapeMixIn(state) : std::nan("");
    pressControl(rig, "Open_PresetPage");
    char line[1024];
    std::snprintf(line, sizeof line,
        "\"%s\" %s on the preset page (folder row %d, preset row %d); VCF1 ShpMix %.4g -> %.4g, "
        "the state holds %.4g (the preset: %.4g); its file %s%s in %s",
        name.c_str(), folderRow >= 0 ? "is listed" : "is not listed", folderRow, presetRow, before,
        after, held, kSharedShapeMix, file.empty() ? "is missing" : "is ", file.c_str(),
        dataFolder.c_str());
    rig.report(folderRow >= 0 && !isSharedShapeMix(before) && read && isSharedShapeMix(after)
            && isSharedShapeMix(held) && !file.empty(),
        line);
}

/** The driver and the rig over the editor open in `window`, built from the skin `skinPath`, for
    `checks`; false when one failed or the editor or the skin is missing (said on stderr). */
bool withRig(InteractHost& host, HostDisplay& display, unsigned long window,
    const std::string& skinPath, const std::function<void(Rig&)>& checks)
{
    std::string error;
    std::unique_ptr<XTestDriver> driver = XTestDriver::open(
        display, [&host] { host.pump(0.03); }, error);
    if (!driver) {
        std::fprintf(stderr, "%s interact: %s\n", host.label(), error.c_str());
        return false;
    }
    const std::vector<unsigned long> children = display.children(window);
    if (children.empty()) {
        std::fprintf(stderr, "%s interact: the host's window has no editor\n", host.label());
        return false;
    }
    Rig rig { host, display, *driver, window, children.front(), {}, {}, 1.0, true, {} };
    if (!readSkinLines(skinPath, rig.lines, rig.all)) {
        std::fprintf(
            stderr, "%s interact: no top-level control in %s\n", host.label(), skinPath.c_str());
        return false;
    }
    // The editor opens at GUI scale 1; should it not, the window's width tells the scale.
    Picture picture;
    if (display.capture(window, picture) && picture.width > 0)
        rig.scale = double(picture.width) / double(rig.all.w);
    std::printf("%s interact: window %d x %d, skin %g x %g, scale %.3f\n", host.label(),
        picture.width, picture.height, double(rig.all.w), double(rig.all.h), rig.scale);
    // The window comes to the top, so that the pointer's events go to it.
    display.raiseWindow(window);
    host.pump(0.1);
    checks(rig);
    return rig.good;
}

} // namespace

std::string stagePlugin(const std::string& path, bool bundle, const std::string& home,
    std::string& presetFolder, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    fs::path source = fs::absolute(fs::path(path), code);
    if (source.filename().empty())
        source = source.parent_path();
    const fs::path stage = fs::path(home) / "plugin";
    // A data folder of links: its "Data" (skins, pictures, fonts) and the rest the real one has,
    // but a preset library, database and user folder of its own.
    auto stageData = [&](const fs::path& from, const fs::path& to) {
        fs::create_directories(to, code);
        for (const fs::directory_entry& entry : fs::directory_iterator(from, code)) {
            const std::string name = entry.path().filename().string();
            // The preferences and the MIDI-assign file are copied: what the checks learn stays
            // in the copy.
            if (name == "Support")
                fs::copy(entry.path(), to / name, fs::copy_options::recursive, code);
            else if (name != "Presets" && name != "UserPresets" && name != "PresetDatabase")
                fs::create_symlink(entry.path(), to / name, code);
            if (code)
                return false;
        }
        return !code;
    };
    fs::path load;
    fs::path data;
    std::string product;
    if (bundle) {
        load = stage / source.filename();
        fs::path resources;
        for (auto it = fs::recursive_directory_iterator(source, code);
             !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
            const fs::path relative = fs::relative(it->path(), source, code);
            const fs::path target = load / relative;
            if (it->is_directory() && it->path().extension() == ".data"
                && it->path().parent_path().filename() == "Resources") {
                data = target;
                product = it->path().stem().string();
                if (!stageData(it->path(), target))
                    break;
                it.disable_recursion_pending();
            } else if (it->is_directory()) {
                fs::create_directories(target, code);
            } else {
                fs::create_symlink(it->path(), target, code);
            }
        }
    } else {
        fs::create_directories(stage, code);
        load = stage / source.filename();
        product = source.stem().string();
        if (!code)
            fs::create_symlink(source, load, code);
        const fs::path realData = source.parent_path() / (product + ".data");
        data = stage / (product + ".data");
        if (!code && !stageData(realData, data) && !code)
            code = std::make_error_code(std::errc::io_error);
    }
    if (code || data.empty()) {
        error = "cannot stage " + path + " in " + stage.string()
            + (code ? ": " + code.message() : ": it has no data folder");
        return {};
    }
    const fs::path folder = data / "Presets" / product;
    for (const FixturePreset& preset : kFixturePresets) {
        const fs::path file = folder / (std::string(preset.file) + ".vzp");
        fs::create_directories(file.parent_path(), code);
        std::ofstream(file, std::ios::binary) << fixtureText(preset);
        if (code || !fs::exists(file)) {
            error = "cannot write " + file.string();
            return {};
        }
    }
    presetFolder = folder.string();
    return load.string();
}

bool runInteractChecks(InteractHost& host, HostDisplay& display, unsigned long window,
    const std::string& skinPath, const std::string& presetFolder)
{
    return withRig(host, display, window, skinPath, [&](Rig& rig) {
        if (!presetFolder.empty())
            rig.dataFolder
                = std::filesystem::path(presetFolder).parent_path().parent_path().string();
        checkButton(rig);
        checkKnobDrag(rig);
        checkWheel(rig);
        checkTyping(rig);
        checkKnobMenu(rig);
        checkCable(rig);
        checkKeyboard(rig, skinPath);
        checkScope(rig);
        if (rig.lines.count("MidiLearnPane") != 0)
            checkRoutingTable(rig);
        if (rig.lines.count("VCF1_Freq_XY") != 0)
            checkXYPad(rig);
        // It loads a preset of the staged library.
        if (rig.lines.count("Header_Info") != 0 && !presetFolder.empty())
            checkInfoLine(rig);
        // Last: it loads and saves presets, which changes the patch.
        if (!presetFolder.empty()) {
            checkPresetPage(rig, presetFolder);
            checkPresetDrag(rig, presetFolder);
            checkPresetOperations(rig, presetFolder);
        }
    });
}

bool runSharedPresetChecks(InteractHost& host, HostDisplay& display, unsigned long window,
    const std::string& skinPath, const SharedPreset& preset)
{
    return withRig(host, display, window, skinPath, [&](Rig& rig) {
        rig.dataFolder = preset.dataFolder;
        if (!preset.save.empty())
            saveSharedPreset(rig, preset.save, preset.dataFolder);
        if (!preset.expect.empty())
            expectSharedPreset(rig, preset.expect, preset.dataFolder);
    });
}

std::string pluginDataFolder(const std::string& path, bool bundle)
{
    namespace fs = std::filesystem;
    std::error_code code;
    fs::path plugin = fs::absolute(fs::path(path), code);
    if (plugin.filename().empty())
        plugin = plugin.parent_path();
    const std::string product = plugin.stem().string();
    // The library finds it beside itself or, inside a bundle, in Contents/Resources; either may
    // be a link to the user's shared folder, which is what the checks look into.
    const fs::path data = bundle ? plugin / "Contents" / "Resources" / (product + ".data")
                                 : plugin.parent_path() / (product + ".data");
    const fs::path resolved = fs::canonical(data, code);
    return code || !fs::is_directory(resolved, code) ? std::string() : resolved.string();
}

namespace {

/** A small XDND source of the check's own: its connection and a hidden window that owns the
 *  drag's selection and hands the file list over. */
class DropPeer {
public:
    DropPeer()
        : mDisplay(XOpenDisplay(nullptr))
    {
        if (mDisplay == nullptr)
            return;
        mSource
            = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), -10, -10, 1, 1, 0, 0, 0);
        XSync(mDisplay, False);
    }
    ~DropPeer()
    {
        if (mDisplay == nullptr)
            return;
        XDestroyWindow(mDisplay, mSource);
        XCloseDisplay(mDisplay);
    }
    DropPeer(const DropPeer&) = delete;
    DropPeer& operator=(const DropPeer&) = delete;
    bool valid() const { return mDisplay != nullptr; }

    /** Drops `list` on the editor's window `target` at root point (x, y): whether the editor
     *  answered it would take it and whether it said it took it; false when it did not answer. */
    bool drop(InteractHost& host, unsigned long target, int x, int y, const std::string& list,
        bool& willing, bool& taken)
    {
        Display* d = mDisplay;
        const Atom selection = XInternAtom(d, "XdndSelection", False);
        const Atom uriList = XInternAtom(d, "text/uri-list", False);
        const Atom copy = XInternAtom(d, "XdndActionCopy", False);
        XSetSelectionOwner(d, selection, mSource, CurrentTime);
        send(target, "XdndEnter", long(mSource), 5L << 24, long(uriList), 0, 0);
        send(target, "XdndPosition", long(mSource), 0, long(x) << 16 | y, CurrentTime, long(copy));
        XEvent status {};
        if (!waitFor(host, "XdndStatus", status, list))
            return false;
        willing = (status.xclient.data.l[1] & 1) != 0;
        send(target, "XdndDrop", long(mSource), 0, CurrentTime, 0, 0);
        XEvent finished {};
        if (!waitFor(host, "XdndFinished", finished, list))
            return false;
        taken = (finished.xclient.data.l[1] & 1) != 0;
        return true;
    }

private:
    void send(unsigned long to, const char* type, long l0, long l1, long l2, long l3, long l4)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = to;
        e.xclient.message_type = XInternAtom(mDisplay, type, False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = l0;
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = l3;
        e.xclient.data.l[4] = l4;
        XSendEvent(mDisplay, to, False, NoEventMask, &e);
        XFlush(mDisplay);
    }
    /** Pumps the editor and answers its requests for the list until a message of `type`
     *  reaches the source window (at most 200 rounds). */
    bool waitFor(InteractHost& host, const char* type, XEvent& out, const std::string& list)
    {
        const Atom wanted = XInternAtom(mDisplay, type, False);
        for (int round = 0; round < 200; ++round) {
            host.pump(0.02);
            while (XPending(mDisplay) > 0) {
                XEvent e;
                XNextEvent(mDisplay, &e);
                if (e.type == ClientMessage && e.xclient.window == mSource
                    && e.xclient.message_type == wanted) {
                    out = e;
                    return true;
                }
                if (e.type == SelectionRequest)
                    answer(e.xselectionrequest, list);
            }
        }
        return false;
    }
    void answer(const XSelectionRequestEvent& r, const std::string& list)
    {
        XSelectionEvent s {};
        s.type = SelectionNotify;
        s.requestor = r.requestor;
        s.selection = r.selection;
        s.target = r.target;
        s.time = r.time;
        s.property = None;
        if (r.target == XInternAtom(mDisplay, "text/uri-list", False)) {
            XChangeProperty(mDisplay, r.requestor, r.property, r.target, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
            s.property = r.property;
        }
        XSendEvent(mDisplay, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&s));
        XFlush(mDisplay);
    }

    Display* mDisplay = nullptr;
    Window mSource = 0;
};

/** The files under `root` (outside `except`) whose name starts with `prefix`. */
std::vector<std::string> filesNamed(const std::filesystem::path& root,
    const std::filesystem::path& except, const std::string& prefix)
{
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().parent_path() == except)
            continue;
        if (it->path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(it->path().string());
    }
    return found;
}

std::string logText()
{
    const char* home = std::getenv("ZARN_HOME");
    std::ifstream file(std::string(home != nullptr ? home : "") + "/Desktop/Zarn.log");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

bool runXdndChecks(InteractHost& host, HostDisplay& display, unsigned long window,
    const std::string& skinPath, const std::string& presetFolder)
{
    std::string error;
    std::unique_ptr<XTestDriver> driver = XTestDriver::open(
        display, [&host] { host.pump(0.03); }, error);
    const std::vector<unsigned long> children = display.children(window);
    const char* home = std::getenv("ZARN_HOME");
    if (!driver || children.empty() || home == nullptr || presetFolder.empty()) {
        std::fprintf(stderr, "%s xdnd: no XTest, editor, home or staged library\n", host.label());
        return false;
    }
    Rig rig { host, display, *driver, window, children.front(), {}, {}, 1.0, true, {} };
    if (!readSkinLines(skinPath, rig.lines, rig.all))
        return false;
    display.raiseWindow(window);
    host.pump(0.1);
    int bx = 0;
    int by = 0;
    int lx = 0;
    int ly = 0;
    if (!rig.centre("Open_PresetPage", bx, by) || !rig.centre("PresetPage_List", lx, ly))
        return false;
    rig.driver.moveTo(rig.window, bx, by);
    rig.driver.click(1);
    rig.host.pump(0.1);
    int rootX = 0;
    int rootY = 0;
    DropPeer peer;
    if (!peer.valid() || !rig.driver.toRoot(rig.window, lx, ly, rootX, rootY)) {
        rig.report(false, "no peer connection or no list position");
        return false;
    }
    // Files in a folder of another program, outside the library.
    const std::filesystem::path outside = std::filesystem::path(home) / "xdnd-outside";
    std::filesystem::create_directories(outside);
    const FixturePreset dropped { "Dropped Keys", "77.00", "44.00" };
    const std::filesystem::path good = outside / "Dropped Keys.vzp";
    const std::filesystem::path broken = outside / "Broken Keys.vzp";
    std::ofstream(good, std::ios::binary) << fixtureText(dropped);
    std::ofstream(broken, std::ios::binary) << std::string("\x00\x13\x7f not a preset", 16);
    auto uri = [](const std::filesystem::path& file) {
        std::string text = "file://";
        for (const char c : file.string())
            text += c == ' ' ? std::string("%20") : std::string(1, c);
        return text + "\r\n";
    };

    bool willing = false;
    bool taken = false;
    const bool answered
        = peer.drop(host, children.front(), rootX, rootY, uri(good), willing, taken);
    host.pump(0.2);
    std::string bytes;
    const bool read = host.state(bytes);
    const std::string name = read ? patchName(bytes) : std::string();
    const std::string freq = read ? stateValue(bytes, kFixtureModule, "Freq") : std::string();
    const std::vector<std::string> copies = filesNamed(home, outside, "Dropped Keys");
    char text[1024];
    std::snprintf(text, sizeof text,
        "a preset file dropped on the list from outside: %s, %s, %s; the patch is \"%s\" (Freq "
        "%s); %d cop%s in the library (%s); the original %s",
        answered ? "answered" : "no answer", willing ? "welcome" : "refused over the list",
        taken ? "taken" : "not taken", name.c_str(), freq.c_str(), int(copies.size()),
        copies.size() == 1 ? "y" : "ies", copies.empty() ? "" : copies.front().c_str(),
        std::filesystem::exists(good) ? "stays" : "is gone");
    rig.report(answered && willing && taken && name == "Dropped Keys"
            && std::fabs(std::atof(freq.c_str()) - 77.0) < 1e-3 && copies.size() == 1
            && std::filesystem::exists(good),
        text);

    const size_t logBefore = logText().size();
    willing = false;
    taken = true;
    const bool answeredBroken
        = peer.drop(host, children.front(), rootX, rootY, uri(broken), willing, taken);
    host.pump(0.2);
    const bool readAfter = host.state(bytes);
    const std::string nameAfter = readAfter ? patchName(bytes) : std::string();
    const std::vector<std::string> brokenCopies = filesNamed(home, outside, "Broken Keys");
    const std::string log = logText();
    const bool told
        = log.size() > logBefore && log.find("Broken Keys", logBefore) != std::string::npos;
    std::snprintf(text, sizeof text,
        "a damaged preset file dropped from outside: %s, %s; the patch is still \"%s\"; %d "
        "file(s) of its name in the library; the refusal %s",
        answeredBroken ? "answered" : "no answer", taken ? "taken" : "not taken", nameAfter.c_str(),
        int(brokenCopies.size()), told ? "logged with its name" : "not told");
    rig.report(
        answeredBroken && !taken && nameAfter == "Dropped Keys" && brokenCopies.empty() && told,
        text);
    return rig.good;
}

bool skinControlBox(
    const std::string& skinPath, const std::string& name, float& x, float& y, float& w, float& h)
{
    std::map<std::string, SkinLine> lines;
    SkinBox all;
    SkinBox box;
    if (!readSkinLines(skinPath, lines, all) || !windowBox(lines, all, name, box))
        return false;
    x = box.x;
    y = box.y;
    w = box.w;
    h = box.h;
    return true;
}

} // namespace ZarnInteract

// ---- the designer page: a stack built, saved, and read back ----------------------------------

namespace ZarnInteract {

namespace {

/** The picture the check puts in its stack: one the shipped skin has, at the top of "Add
 *  Graphic" (its pictures have no category). */
constexpr const char* kDesignerImage = "KeyboardBackground";
/** Per channel: what drawing the same stack twice may differ by. */
constexpr int kDesignerTolerance = 8;

/** How far the staged skin's top-level controls move right, to leave the root free there. */
constexpr float kDesignerRootStrip = 24.f;

/** A designer step's line. */
void designerReport(InteractHost& host, bool& good, bool pass, const std::string& what)
{
    std::printf("%s designer: %s: %s\n", host.label(), pass ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    good = good && pass;
}

/** Where the designer's controls are in the window: the editor opens at GUI scale 1, and the
 *  edit tools hang below the editor's own root, at the window's corner. */
struct DesignerPlaces {
    std::map<std::string, SkinLine> setup;

    bool read(const std::string& scripts)
    {
        SkinBox unused;
        readSkinLines(scripts + "/EditorSetup.txt", setup, unused);
        setup["editRootControl"] = SkinLine { "root", {} };
        return setup.count("DsStackEditor") != 0;
    }
    bool box(const std::string& name, SkinBox& out) const
    {
        return windowBox(setup, SkinBox {}, name, out);
    }
};

/** The rectangle `box` of `picture` (clipped). */
Picture designerCut(const Picture& picture, const SkinBox& box)
{
    Picture out;
    const int x0 = std::max(0, int(box.x));
    const int y0 = std::max(0, int(box.y));
    const int x1 = std::min(picture.width, int(box.x + box.w));
    const int y1 = std::min(picture.height, int(box.y + box.h));
    if (x1 <= x0 || y1 <= y0)
        return out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            out.pixels.push_back(picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]);
    return out;
}

/** Pixels whose red, green or blue differ by more than `tolerance`; -1 when the sizes differ. */
int64_t designerDiffering(const Picture& a, const Picture& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return -1;
    int64_t count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (const int shift : { 0, 8, 16 }) {
            const int pa = int((a.pixels[i] >> shift) & 0xFFu);
            const int pb = int((b.pixels[i] >> shift) & 0xFFu);
            if (std::abs(pa - pb) > tolerance) {
                ++count;
                break;
            }
        }
    return count;
}

/** A right-click at (x, y) of `window` and the menu rows of `path` chosen by a person. */
bool designerMenu(InteractHost& host, XTestDriver& driver, unsigned long window, int x, int y,
    const std::vector<std::string>& path, std::string& said, std::vector<MenuRow>* firstRows)
{
    int rootX = 0;
    int rootY = 0;
    if (!driver.toRoot(window, x, y, rootX, rootY)) {
        said = "the point is off the screen";
        return false;
    }
    MenuPerson person;
    person.hostWindow = window;
    person.startPath(rootX, rootY, path, MenuPerson::Choose::kClick);
    for (int wait = 0; wait < 1200 && !person.done(); ++wait)
        host.pump(0.025);
    person.finish();
    host.pump(0.2);
    if (firstRows != nullptr)
        *firstRows = person.firstRows;
    said.clear();
    for (const std::string& row : person.walked)
        said += (said.empty() ? "" : " > ") + row;
    if (!person.error.empty()) {
        said += (said.empty() ? "" : "; ") + person.error + "; rows:";
        for (const MenuRow& row : person.rows)
            said += " '" + row.text + "'";
    }
    return person.chose && person.error.empty();
}

bool designerShow(XTestDriver& driver, InteractHost& host, unsigned long editor)
{
    driver.focus(editor);
    // F3 is the editor's key for the designer page ("s").
    const bool typed = driver.key(XK_F3);
    host.pump(0.3);
    return typed;
}

bool designerCapture(HostDisplay& display, unsigned long window, const DesignerPlaces& places,
    Picture& whole, Picture& area)
{
    SkinBox box;
    if (!display.capture(window, whole) || !places.box("DsStackEditor", box))
        return false;
    area = designerCut(whole, box);
    return area.width > 0;
}

void designerSave(const Picture& picture, const std::string& path)
{
    std::string error;
    if (writePng(picture, path, error))
        std::printf("designer picture: %s\n", path.c_str());
    else
        std::fprintf(stderr, "%s\n", error.c_str());
}

std::string designerReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

/** The plug-in's log next to the pictures: what the editor said while it was driven. */
void designerKeepLog(const DesignerState& state)
{
    const char* home = std::getenv("ZARN_HOME");
    std::error_code code;
    if (home != nullptr)
        std::filesystem::copy_file(std::string(home) + "/Desktop/Zarn.log",
            state.picturePrefix + "-plugin.log", std::filesystem::copy_options::overwrite_existing,
            code);
}

} // namespace

std::string stageOwnScripts(const std::string& presetFolder, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code code;
    const fs::path data = fs::path(presetFolder).parent_path().parent_path() / "Data";
    const fs::path real = fs::read_symlink(data, code);
    if (code) {
        error = data.string() + " is no link to the plug-in's data: " + code.message();
        return {};
    }
    fs::remove(data, code);
    fs::create_directories(data, code);
    for (const fs::directory_entry& entry : fs::directory_iterator(real, code)) {
        const fs::path to = data / entry.path().filename();
        if (entry.path().filename() == "Scripts")
            fs::copy(entry.path(), to, fs::copy_options::recursive, code);
        else
            fs::create_symlink(entry.path(), to, code);
        if (code)
            break;
    }
    if (code || !fs::is_regular_file(data / "Scripts" / "EditorSetup.txt")) {
        error = "cannot give " + data.string() + " scripts of its own"
            + (code ? ": " + code.message() : std::string());
        return {};
    }
    // The shipped skin covers the whole root with its top-level pane, so no click reaches the
    // root's edit menu (where "save changes" is). The copy moves the top-level controls right by
    // a strip and anchors the skin's corner with a dot, so that the strip shows the root.
    const fs::path skin = data / "Scripts" / "Zarn.txt";
    std::ifstream in(skin);
    std::string text;
    bool moved = false;
    for (std::string line; std::getline(in, line);) {
        SkinBox b;
        if (line.rfind("CONTROL ", 0) == 0 && quotedField(line, "parent") == "root"
            && std::sscanf(
                   quotedField(line, "bounds").c_str(), "%f %f %f %f", &b.x, &b.y, &b.w, &b.h)
                == 4) {
            const std::string old = "bounds='" + quotedField(line, "bounds") + "'";
            char bounds[128];
            std::snprintf(bounds, sizeof bounds, "bounds='%.2f %.2f %.2f %.2f'",
                double(b.x + kDesignerRootStrip), double(b.y), double(b.w), double(b.h));
            line.replace(line.find(old), old.size(), bounds);
            moved = true;
        }
        text += line + "\n";
    }
    in.close();
    text += "CONTROL type='Label' name='DesignerCheckAnchor' bounds='0.00 0.00 1.00 1.00' "
            "parent='root' layerMask='ffffffff'\n";
    std::ofstream(skin, std::ios::binary | std::ios::trunc) << text;
    if (!moved) {
        error = skin.string() + " has no top-level control";
        return {};
    }
    return (data / "Scripts").string();
}

bool runDesignerBuild(
    InteractHost& host, HostDisplay& display, unsigned long window, DesignerState& state)
{
    bool good = true;
    std::string error;
    std::unique_ptr<XTestDriver> driver = XTestDriver::open(
        display, [&host] { host.pump(0.03); }, error);
    const std::vector<unsigned long> children = display.children(window);
    if (!driver || children.empty()) {
        designerReport(host, good, false, driver ? "the host's window has no editor" : error);
        return false;
    }
    display.raiseWindow(window);
    host.pump(0.2);
    Picture whole;
    DesignerPlaces places;
    SkinBox editor;
    if (!display.capture(window, whole) || !places.read(state.scripts)
        || !places.box("DsStackEditor", editor)) {
        designerReport(host, good, false, "no designer page in " + state.scripts);
        return false;
    }
    Picture hidden;
    Picture area;
    designerCapture(display, window, places, whole, hidden);
    designerShow(*driver, host, children.front());
    designerCapture(display, window, places, whole, area);
    const int64_t shown = designerDiffering(hidden, area, 8);
    designerReport(host, good, shown > 0,
        "F3 shows the designer page (" + std::to_string(shown) + " pixels changed)");
    if (!good)
        return false;

    // A stack, an image layer in it, and the layer made wider.
    const int cx = int(editor.x + editor.w * 0.5f);
    const int cy = int(editor.y + editor.h * 0.5f);
    std::string said;
    const bool made = designerMenu(host, *driver, window, cx, cy, { "New Stack" }, said, nullptr);
    designerReport(host, good, made, "stack editor menu: " + said);
    std::vector<MenuRow> top;
    const bool added = made
        && designerMenu(
            host, *driver, window, cx, cy, { "Add Graphic", kDesignerImage }, said, &top);
    designerReport(host, good, added, "stack editor menu: " + said);
    // The stack's name: the ticked row after "New Stack" (the edited one).
    for (size_t i = 0; i + 1 < top.size(); ++i)
        if (top[i].text == "New Stack")
            state.stack = top[i + 1].text;
    designerCapture(display, window, places, whole, area);
    const Picture withLayer = area;
    // The top row's third cell of five is the selection's width: a drag upward widens it.
    const float cellWidth = editor.w / 5.f;
    const int wx = int(editor.x + cellWidth * 2.5f);
    const int wy = int(editor.y + 20.f);
    driver->moveTo(window, wx, wy);
    driver->button(1, true);
    for (int step = 1; step <= 10; ++step)
        driver->moveTo(window, wx, wy - step * 4);
    driver->button(1, false);
    host.pump(0.3);
    designerCapture(display, window, places, whole, area);
    const int64_t widened = designerDiffering(withLayer, area, 8);
    designerReport(host, good, added && widened > 0,
        "a drag on the w cell changes the stack editor (" + std::to_string(widened) + " pixels)");
    state.built = area;
    designerSave(whole, state.picturePrefix + "-built.png");

    // The skin saved from the root's edit menu: a context click in the strip the staged skin
    // leaves free, left of the designer page.
    const int rx = int(kDesignerRootStrip / 2.f);
    const int ry = int(editor.y + editor.h * 0.5f);
    std::vector<MenuRow> rootRows;
    state.saved = designerMenu(host, *driver, window, rx, ry, { "save changes" }, said, &rootRows);
    const std::string title = rootRows.empty() ? std::string("no menu") : rootRows.front().text;
    designerReport(host, good, state.saved,
        "the edit menu at " + std::to_string(rx) + "," + std::to_string(ry) + " (" + title
            + "): " + said);
    designerKeepLog(state);
    return good;
}

/** The middle of the layer tree's second row (the image layer under its folder). */
constexpr float kDesignerLayerRowY = 23.f;

bool runDesignerCompare(
    InteractHost& host, HostDisplay& display, unsigned long window, DesignerState& state)
{
    bool good = true;
    std::string error;
    std::unique_ptr<XTestDriver> driver = XTestDriver::open(
        display, [&host] { host.pump(0.03); }, error);
    const std::vector<unsigned long> children = display.children(window);
    Picture whole;
    DesignerPlaces places;
    SkinBox editor;
    if (!driver || children.empty() || !display.capture(window, whole)
        || !places.read(state.scripts) || !places.box("DsStackEditor", editor)) {
        designerReport(host, good, false, "the reopened editor cannot be driven");
        return false;
    }
    display.raiseWindow(window);
    host.pump(0.2);
    designerShow(*driver, host, children.front());
    // The saved skin holds the stack: it is not only the memory of the first opening.
    const std::string saved = designerReadText(state.scripts + "/Zarn.txt");
    designerReport(host, good,
        !state.stack.empty() && saved.find("'" + state.stack + "'") != std::string::npos
            && saved.find(kDesignerImage) != std::string::npos,
        "the saved skin names the stack '" + state.stack + "' and its picture");
    // The stack editor starts empty: the designer picks the saved stack again.
    std::string said;
    const int cx = int(editor.x + editor.w * 0.5f);
    const int cy = int(editor.y + editor.h * 0.5f);
    const bool picked = !state.stack.empty()
        && designerMenu(host, *driver, window, cx, cy, { state.stack }, said, nullptr);
    designerReport(host, good, picked, "the saved stack '" + state.stack + "' chosen: " + said);
    // Nothing is selected after a reload ("selected" is not saved): the designer clicks the
    // image layer's row in the layer tree, so the cells show its bounds again, widened or not.
    SkinBox tree;
    if (picked && places.box("DsNodeView", tree)) {
        driver->moveTo(window, int(tree.x + 40.f), int(tree.y + kDesignerLayerRowY));
        driver->click(1);
        host.pump(0.3);
        if (!display.capture(window, whole))
            designerReport(host, good, false, "the reopened editor cannot be captured");
    }
    Picture area;
    designerCapture(display, window, places, whole, area);
    designerSave(whole, state.picturePrefix + "-reloaded.png");
    const int64_t differing = designerDiffering(state.built, area, kDesignerTolerance);
    designerReport(host, good, differing == 0,
        "the stack editor's area as saved and read again: " + std::to_string(differing)
            + " pixels differ by more than " + std::to_string(kDesignerTolerance));
    designerKeepLog(state);
    return good;
}

} // namespace ZarnInteract
