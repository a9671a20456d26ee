#include "tools/zarn_editor_host_interact.h"

#include "tools/pluginhost/EditorHost.h"
#include "tools/pluginhost/XTestDriver.h"
#include "tools/zarn_editor_host_menu.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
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

/** A right-click on a knob opens our menu window above the editor; choosing "MidiLearn" there
    (a click in one format, the keys in the other) has the engine learn the next controller: a
    controller that moved nothing before now moves the knob's parameter, and "MidiUnLearn" ends
    that again (which also leaves the build's assignment file as it was). */
void checkKnobMenu(Rig& rig)
{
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

} // namespace

bool runInteractChecks(
    InteractHost& host, HostDisplay& display, unsigned long window, const std::string& skinPath)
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
    Rig rig { host, display, *driver, window, children.front(), {}, {} };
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
    checkButton(rig);
    checkKnobDrag(rig);
    checkWheel(rig);
    checkTyping(rig);
    checkKnobMenu(rig);
    checkCable(rig);
    checkKeyboard(rig, skinPath);
    return rig.good;
}

} // namespace ZarnInteract
