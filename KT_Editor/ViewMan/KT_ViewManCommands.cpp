// The view commands by their four-character codes, the MIDI learn requests to the audio side,
// links and folders opened by the desktop, the GUI scale and the clipboard.

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"

#include "KT_Editor/Control/KT_RootView.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Files/Presets/ModulePresetList.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace {

constexpr uint32_t cmdCode(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16)
        | (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

constexpr KT_ViewMan::CommandRow kCmdTable[] = {
    { cmdCode("nepr"), "next preset" },
    { cmdCode("pvpr"), "prev preset" },
    { cmdCode("undo"), "undo" },
    { cmdCode("redo"), "redo" },
    { cmdCode("xfrm"), "transform" },
    { cmdCode("xarr"), "array" },
    { cmdCode("alnt"), "align top" },
    { cmdCode("alnl"), "align left" },
    { cmdCode("alnr"), "align right" },
    { cmdCode("alnb"), "align bottom" },
    { cmdCode("_web"), "go website" },
    { cmdCode("rmaM"), "clear all MIDI assigns" },
    { cmdCode("mmCC"), "message box confirm" },
    { cmdCode("mmDC"), "message box abort" },
    { cmdCode("mmAC"), "message box disagree" },
    { cmdCode("tgsj"), "toggle show junk" },
    { cmdCode("tgef"), "toggle show empty folders" },
    { cmdCode("tgti"), "toggle tag inspector" },
    { cmdCode("folU"), "folder up" },
    { cmdCode("cleF"), "clear folder" },
    { cmdCode("resP"), "restore preset" },
    { cmdCode("pbSD"), "preset browser - show directory" },
    { cmdCode("pbSS"), "preset browser - show search" },
    { cmdCode("_pst"), "submit to k-vz" },
};
constexpr int32_t kCmdTableSize = int32_t(sizeof kCmdTable / sizeof kCmdTable[0]);
static_assert(kCmdTableSize == 24, "the command table's rows");

constexpr uint32_t kCmdLink = cmdCode("_lnk");
constexpr uint32_t kCmdFolder = cmdCode("_dir");
/** Alt held: 'nepr' and 'pvpr' go on stepping from the timer. */
constexpr uint32_t kCmdAlt = 8;
constexpr int32_t kCmdPresetSteps = 100;
/** Broadcasts of the preset browser commands (their views answer them). */
constexpr int32_t kCmdMsgFolderUp = 103;
constexpr int32_t kCmdMsgClearFolder = 104;
constexpr int32_t kCmdMsgRestorePreset = 105;
constexpr int32_t kCmdMsgShowDirectory = 113;
constexpr int32_t kCmdMsgShowSearch = 114;
constexpr int32_t kCmdMsgScaleChanged = 68;
/** The longest address handed to the desktop. */
constexpr size_t kCmdMaxAddress = 2048;

bool cmdSpawnDesktop(const char* program, const char* argument)
{
    char* const argv[] = { const_cast<char*>(program), const_cast<char*>(argument), nullptr };
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (error != 0) {
        KT_STD::debugPrint("could not start %s: %s", program, std::strerror(error));
        return false;
    }
    // xdg-open hands the target on and ends; its exit is collected beside the UI thread.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return true;
}

KT_ViewMan::DesktopLauncher gCmdLauncher = &cmdSpawnDesktop;

/** An http or https address of printable characters without blanks, within the length. */
bool cmdIsWebAddress(const char* text)
{
    const size_t length = strnlen(text, kCmdMaxAddress + 1);
    if (length > kCmdMaxAddress)
        return false;
    const bool http = std::strncmp(text, "http://", 7) == 0 && length > 7;
    const bool https = std::strncmp(text, "https://", 8) == 0 && length > 8;
    if (!http && !https)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c >= 0x7F)
            return false;
    }
    return true;
}

} // namespace

const KT_ViewMan::CommandRow* KT_ViewMan::getCommandTable(int32_t& count)
{
    count = kCmdTableSize;
    return kCmdTable;
}

void KT_ViewMan::setDesktopLauncher(DesktopLauncher launcher)
{
    gCmdLauncher = launcher != nullptr ? launcher : &cmdSpawnDesktop;
}

bool KT_ViewMan::openInDesktop(const char* target, bool folder)
{
    if (target == nullptr || target[0] == '\0') {
        KT_STD::debugPrint("openInDesktop: nothing to open");
        return false;
    }
    if (folder) {
        std::error_code error;
        // Only an absolute path that names a folder now: never an option, a URL or a file.
        const bool isFolder = target[0] == '/' && std::strlen(target) < 4096
            && std::filesystem::is_directory(std::filesystem::path(target), error);
        if (!isFolder) {
            KT_STD::debugPrint("openInDesktop: '%s' is no folder, not opened", target);
            return false;
        }
    } else if (!cmdIsWebAddress(target)) {
        // Logged cut short: the text came from a skin.
        char shown[201];
        std::snprintf(shown, sizeof shown, "%s", target);
        KT_STD::debugPrint("openInDesktop: '%s' is no http or https address, not opened", shown);
        return false;
    }
    return gCmdLauncher("xdg-open", target);
}

// ---- commands ---------------------------------------------------------------------------------

bool KT_ViewMan::performCommand(uint32_t code, const char* text, uint32_t modifiers)
{
    char name[5] = {};
    for (int32_t i = 0; i < 4; ++i) {
        const auto c = char((code >> (8 * (3 - i))) & 0xFFu);
        name[i] = c >= 32 && c < 127 ? c : '.';
    }
    KT_STD::debugPrint(
        "performCommand %X '%s' (%s)", unsigned(code), name, text != nullptr ? text : "no text");
    const bool hasText = text != nullptr && text[0] != '\0';
    switch (code) {
    case cmdCode("nepr"):
    case cmdCode("pvpr"): {
        const bool next = code == cmdCode("nepr");
        ModulePresetList* list = mViewInterface != nullptr
            ? mViewInterface->findModulePresetList(hasText ? text : "Presets")
            : nullptr;
        if (list == nullptr)
            return false;
        if (next)
            list->selectNextPreset();
        else
            list->selectPreviousPreset();
        if ((modifiers & kCmdAlt) != 0)
            mPresetStepCount = next ? kCmdPresetSteps : -kCmdPresetSteps;
        return true;
    }
    case cmdCode("undo"):
        mUndoHistory->undo();
        return true;
    case cmdCode("redo"):
        mUndoHistory->redo();
        return true;
    case cmdCode("xfrm"):
        return transformSelection();
    case cmdCode("xarr"):
        return arraySelection();
    case cmdCode("alnt"):
        return alignSelection(2);
    case cmdCode("alnl"):
        return alignSelection(12);
    case cmdCode("alnr"):
        return alignSelection(24);
    case cmdCode("alnb"):
        return alignSelection(4);
    case cmdCode("_web"):
    case kCmdLink:
        return openInDesktop(hasText ? text : kMakerAddress, false);
    case kCmdFolder:
        return openInDesktop(text, true);
    case cmdCode("rmaM"):
        clearAllMidiAssigns();
        return true;
    case cmdCode("mmCC"):
    case cmdCode("mmDC"):
    case cmdCode("mmAC"):
        return mMessageBoxes->answer(code);
    case cmdCode("tgsj"):
    case cmdCode("tgef"):
    case cmdCode("tgti"): {
        ModulePresetList* list
            = mViewInterface != nullptr ? mViewInterface->findModulePresetList("Presets") : nullptr;
        if (list == nullptr)
            return false;
        if (code == cmdCode("tgsj"))
            list->toggleShowJunk();
        else if (code == cmdCode("tgef"))
            list->resetShowEmptyFolders();
        else
            list->toggleShowTagInspector();
        return true;
    }
    case cmdCode("folU"):
    case cmdCode("cleF"):
    case cmdCode("resP"):
    case cmdCode("pbSD"):
    case cmdCode("pbSS"): {
        const int32_t message = code == cmdCode("folU") ? kCmdMsgFolderUp
            : code == cmdCode("cleF")                   ? kCmdMsgClearFolder
            : code == cmdCode("resP")                   ? kCmdMsgRestorePreset
            : code == cmdCode("pbSD")                   ? kCmdMsgShowDirectory
                                                        : kCmdMsgShowSearch;
        static char presets[] = "Presets";
        broadcastToObjects(message, 0, presets);
        return true;
    }
    case cmdCode("_pst"):
        KT_STD::debugPrint("not Saphyx");
        return false;
    default:
        break;
    }
    KT_STD::debugPrint("performCommand '%s': unknown command", name);
    return false;
}

void KT_ViewMan::tickPresetSteps()
{
    if (mPresetStepCount == 0)
        return;
    const bool next = mPresetStepCount > 0;
    mPresetStepCount += next ? -1 : 1;
    ModulePresetList* list
        = mViewInterface != nullptr ? mViewInterface->findModulePresetList("Presets") : nullptr;
    if (list == nullptr) {
        mPresetStepCount = 0;
        return;
    }
    if (next)
        list->selectNextPreset();
    else
        list->selectPreviousPreset();
}

void KT_ViewMan::broadcastToObjects(int32_t code, int32_t argument, void* pointer)
{
    if (mRootControl != nullptr)
        mRootControl->sendMessage(0, code, argument, pointer);
}

bool KT_ViewMan::transformSelection()
{
    const auto* root = dynamic_cast<const KT_RootView*>(mRootPane);
    KT_ViewControl* head = mSelectionHead;
    if (root == nullptr || head == nullptr)
        return false;
    const float dx = float(root->getTransformX());
    const float dy = float(root->getTransformY());
    const int32_t w = root->getTransformW();
    const int32_t h = root->getTransformH();
    if (w == 100 && h == 100) {
        KT_ControlEditing(*head).pushEditUndo(
            "move", KT_ControlEditing::kEditUndoPosition, false, false);
        head->moveBy(dx, dy, false, true);
    } else {
        KT_ControlEditing(*head).pushEditUndo(
            "scale", KT_ControlEditing::kEditUndoBounds, false, false);
        head->moveBy(dx, dy, false, true);
        KT_ControlEditing(*head).scaleBy(float(w) / 100.f, float(h) / 100.f, false, true);
    }
    commitUndo();
    return true;
}

bool KT_ViewMan::arraySelection()
{
    const auto* root = dynamic_cast<const KT_RootView*>(mRootPane);
    KT_ViewControl* head = mSelectionHead;
    if (root == nullptr || head == nullptr || KT_ControlLinks(*head).getPrototype() == nullptr)
        return false;
    const KT_Rect& at = head->getBounds();
    const KT_Rect& from = KT_ControlLinks(*head).getPrototype()->getBounds();
    const float dx = at.x - from.x;
    const float dy = at.y - from.y;
    const int32_t n = root->getCloneArray();
    KT_STD::debugPrint("doing %d clones now...", int(n));
    KT_ViewControl* last = head;
    for (int32_t i = 0; i < n - 2 && last != nullptr; ++i) {
        if (last->getCreator() == nullptr)
            break;
        KT_ViewControl* copy = last->clone(false, nullptr, dx, dy);
        rebuildSelection();
        if (copy == nullptr)
            break;
        mEventRouter->setTrackedControl(copy);
        last = copy;
    }
    return true;
}

bool KT_ViewMan::alignSelection(int32_t code)
{
    KT_ViewControl* head = mSelectionHead;
    if (head == nullptr || KT_ControlEditing(*head).getNextSelected() == nullptr)
        return false;
    KT_ControlEditing(*head).pushEditUndo(
        "move", KT_ControlEditing::kEditUndoPosition, false, false);
    const KT_Rect target = head->getBounds();
    KT_ControlEditing(*head).alignBounds(target, code, true);
    commitUndo();
    return true;
}

// ---- MIDI learn --------------------------------------------------------------------------------

void KT_ViewMan::sendMidiLearnRequest(int32_t index, int32_t command)
{
    if (mViewInterface == nullptr)
        return;
    const ParameterInfo* record = mViewInterface->findParameter("PCore", "MidiC");
    if (record == nullptr)
        return;
    const int32_t request[2] = { index, command };
    mViewInterface->setParameterFromEditor(record->ParamID, request);
}

void KT_ViewMan::startMidiLearn(int32_t index)
{
    setMidiLearnGroup(index);
    sendMidiLearnRequest(index, kMidiLearn);
}

void KT_ViewMan::addMidiLearn(int32_t index)
{
    if (mMidiLearnCount < kMidiLearnGroupSize)
        mMidiLearnGroup[mMidiLearnCount++] = index;
    sendMidiLearnRequest(index, kMidiLearnAdd);
}

void KT_ViewMan::midiUnlearn(int32_t index)
{
    mMidiLearnCount = 0;
    sendMidiLearnRequest(index, kMidiUnlearn);
}

void KT_ViewMan::cancelMidiLearn()
{
    mMidiLearnCount = 0;
    sendMidiLearnRequest(-1, kMidiLearn);
}

void KT_ViewMan::clearAllMidiAssigns()
{
    mMidiLearnCount = 0;
    sendMidiLearnRequest(0, kMidiClearAll);
}

void KT_ViewMan::setMidiLearnGroup(int32_t index)
{
    mMidiLearnGroup[0] = index;
    mMidiLearnCount = 1;
}

bool KT_ViewMan::isInMidiLearnGroup(int32_t index) const
{
    for (int32_t i = 0; i < mMidiLearnCount; ++i)
        if (mMidiLearnGroup[i] == index)
            return true;
    return false;
}

bool KT_ViewMan::hasMidiLearnPane() const
{
    return mRootControl != nullptr && findControlByName(mRootControl, "MidiLearnPane") != nullptr;
}

// ---- scale -------------------------------------------------------------------------------------

void KT_ViewMan::setGuiScale(float scale)
{
    if (!(scale >= 0.25f && scale <= 4.f)) {
        KT_STD::debugPrint("KT_ViewMan::setGuiScale: %f refused", double(scale));
        return;
    }
    setScale(scale);
    const KT_Rect root = rootBounds();
    // Whole pixels as the window context is sized (setScale), so that the host's window holds
    // the last row of the scaled editor: 891 units at 1.5 are 1337 pixels, as a reopened editor
    // asks.
    const auto width = int32_t(std::ceil(double(scale) * double(root.w) - 1e-3));
    const auto height = int32_t(std::ceil(double(scale) * double(root.h) - 1e-3));
    if (mViewInterface != nullptr)
        mViewInterface->resizeView(width, height);
    broadcastToObjects(kCmdMsgScaleChanged, 0, nullptr);
    redrawAll();
}

// ---- clipboard ---------------------------------------------------------------------------------

bool KT_ViewMan::copyTextToClipboard(const char* text)
{
    const std::string copy = text != nullptr ? text : "";
    if (mClipboard != nullptr && mClipboard->copyText(copy))
        return true;
    mLocalClipboard = copy;
    return true;
}

std::string KT_ViewMan::readTextFromClipboard()
{
    std::string text;
    if (mClipboard != nullptr && mClipboard->readText(text))
        return text;
    return mLocalClipboard;
}
