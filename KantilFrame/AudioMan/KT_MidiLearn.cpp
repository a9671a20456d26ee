// Control changes: the fixed controllers, MIDI learn of the marked parameters, 14-bit pairs,
// and the MIDI assignments that move parameters and editor pages.
//
// This runs on the thread that delivers MIDI (normally the audio thread): the map is only
// tried (a change held by the UI thread postpones learning to the next controller message),
// and nothing here writes a file: a change marks the assignments dirty and the timer's UI-side
// tick writes them; the log lines go through the real-time log.

#include "KantilFrame/AudioMan/KT_MidiInput.h"

#include "KT_Files/KT_Filesystem.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/AudioMan/KT_ProgramBanks.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Midi/KT_MidiPrograms.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "ObjectLibrary/KT_PreferencesAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

bool sameEntry(const MidiAssignEntry& a, const MidiAssignEntry& b)
{
    return a.mChannel == b.mChannel && a.mController == b.mController
        && a.mParameter == b.mParameter && a.mMode == b.mMode && a.mPage == b.mPage
        && a.mAccumulator == b.mAccumulator && a.mType == b.mType && a.mLoaded == b.mLoaded
        && a.mLoaded2 == b.mLoaded2 && a.mPageBound == b.mPageBound;
}

/** Steps of modes normal, integer, fine, octaves and semitone. */
constexpr float kModeSteps[5] = { 1.f, 1.f, 0.01f, 12.f, 0.1f };

} // namespace

MidiAssignMap* KT_MidiInput::midiAssignMapOrNull()
{
    KT_PreferencesAudio* preferences = mOwner.services().getAudioPreferences();
    MidiAssignMap* map = preferences != nullptr ? preferences->getMidiAssign() : nullptr;
    mMidiAssignMap.store(map);
    return map;
}

void KT_MidiInput::prepareMidiRealTime()
{
    mOwner.programBanks().getMidiProgramBank();
    midiAssignMapOrNull();
}

double KT_MidiInput::midiLearnClock(int32_t time) const
{
    const KT_RenderIO* io = mOwner.getIORecord();
    if (io == nullptr)
        return 0.0;
    const double rate = io->mSampleRate > 0.f ? double(io->mSampleRate) : 44100.0;
    return (double(io->mSubBlockCounter) * 16.0 + double(std::max(0, time))) / rate;
}

void KT_MidiInput::handleMidiLearn(int32_t channel, int32_t controller, int32_t value, int32_t time)
{
    if (channel < 0 || channel > 15 || controller < 0 || controller > 127)
        return;
    value = std::clamp(value, 0, 127);
    const float scaled = float(value) / 127.f;
    const uint32_t stamp = time > 0 ? uint32_t(time) : 0;

    const KT_ParaMan* paraMan = mOwner.mParaMan;
    if (paraMan != nullptr) {
        if (paraMan->getControlA() != 0 && controller == paraMan->getControlA())
            mOwner.receiveMidiEvent(KT_EVENT_ControlA, channel, float(controller), scaled, stamp);
        if (paraMan->getControlB() != 0 && controller == paraMan->getControlB())
            mOwner.receiveMidiEvent(KT_EVENT_ControlB, channel, float(controller), scaled, stamp);
    }
    if (controller == KT_CC_BankSelect) {
        mBankSelect = value;
        KT_RTLog::post("MidiBankSelect %d", int(value));
        return;
    }
    if (controller == KT_CC_ModWheel)
        mOwner.receiveMidiEvent(KT_EVENT_ModWheel, channel, 1.f, scaled, stamp);
    if (controller == KT_CC_Sustain) {
        mOwner.receiveMidiEvent(KT_EVENT_Sustain, channel, 64.f, float(value), stamp);
        return;
    }
    if (controller == KT_CC_AllNotesOff) {
        mOwner.receiveMidiEvent(KT_EVENT_AllNotesOff, channel, 123.f, float(value), stamp);
        return;
    }
    mOwner.receiveMidiEvent(KT_EVENT_Controller, channel, float(controller), scaled, stamp);

    MidiAssignMap* map = midiAssignMapRealTime();
    if (map == nullptr)
        return;
    const double now = midiLearnClock(time);
    if (mNumMarkedIndices > 0)
        learnController(*map, channel, controller, now);
    pairFourteenBit(*map, channel, controller, now);
    applyAssignments(*map, channel, controller, value);
}

void KT_MidiInput::learnController(
    MidiAssignMap& map, int32_t channel, int32_t controller, double now)
{
    std::unique_lock<MidiAssignMap> guard(map, std::try_to_lock);
    if (!guard.owns_lock())
        return; // the UI thread is changing the map: the marks wait for the next message
    for (int32_t i = 0; i < mNumMarkedIndices; ++i) {
        const int32_t index = mMarkedIndices[i];
        if (index < 0)
            continue;
        const ParameterInfo* learn
            = mOwner.parameterAccess().findParameterRealTime("PCore", "MidiL");
        KT_RTLog::post("Midi Learning %d", int(index));
        const int32_t mode
            = learn != nullptr ? int32_t(mOwner.getParameterValue(learn->ParamID, false)) : 0;
        KT_RTLog::post("mode %d", int(mode));
        const ParameterInfo* typeInfo = mode != 0
            ? mOwner.parameterAccess().findParameterRealTime("PCore", "MidiT")
            : nullptr;
        if (typeInfo != nullptr) {
            const int32_t type = int32_t(mOwner.getParameterValue(typeInfo->ParamID, false));
            int32_t page = mOwner.parameterAccess().getCurrentPage();
            if (page < 0 || map.getPageCount() == 0)
                page = 0;
            KT_RTLog::post("ch %d, cc %d, page %d, mode %d, type %d, parameter %d", int(channel),
                int(controller), int(page), int(mode), int(type), int(index));
            MidiAssignEntry entry {};
            entry.mChannel = uint8_t(channel + 1);
            entry.mController = uint8_t(controller);
            entry.mParameter = index;
            entry.mMode = uint8_t(mode);
            entry.mPage = uint8_t(page);
            entry.mType = uint8_t(type);
            entry.mPageBound = page > 0 ? 1 : 0;
            bool used = false;
            const MidiAssignEntry* entries = map.getEntries();
            for (int32_t j = 0; j < map.getMidiAssignCount() && !used; ++j) {
                const MidiAssignEntry& e = entries[j];
                used = e.mChannel == entry.mChannel && e.mController == entry.mController
                    && e.mParameter == entry.mParameter && e.mMode == entry.mMode
                    && e.mPage == entry.mPage && e.mPageBound == entry.mPageBound && e.mLoaded == 0;
            }
            if (used)
                KT_RTLog::post("MIDI assign not added because controller is already used");
            else if (map.add(entry)) {
                mLastLearnTime = float(now);
                KT_RTLog::post("updated timestamp for last MIDI learn");
                mLastLearned = entry;
            }
        }
        // The file is written by the timer's tick, off this thread.
        mMidiAssignDirty.store(true);
    }
    mNumMarkedIndices = 0;
}

void KT_MidiInput::pairFourteenBit(
    MidiAssignMap& map, int32_t channel, int32_t controller, double now)
{
    if (mLastLearnTime < 0.f)
        return;
    const int32_t learned = mLastLearned.mController;
    if ((controller != learned + 32 && controller != learned - 32)
        || channel + 1 != mLastLearned.mChannel)
        return;
    KT_RTLog::post("checking for 14 bit midi cc!");
    const double elapsed = now - double(mLastLearnTime);
    if (elapsed <= 0.01) {
        std::unique_lock<MidiAssignMap> guard(map, std::try_to_lock);
        if (!guard.owns_lock())
            return; // still waiting: the next partner message decides
        KT_RTLog::post("14 bit midi cc detected!");
        MidiAssignEntry* entries = map.getEntries();
        for (int32_t j = 0; j < map.getMidiAssignCount(); ++j) {
            if (sameEntry(entries[j], mLastLearned))
                entries[j].mType = kMidiController_Continuous14bit;
        }
        mMidiAssignDirty.store(true);
    } else {
        KT_RTLog::post("stop waiting for 14 bit cc. time passed since last learn %.2fs", elapsed);
    }
    mLastLearnTime = -1.f;
}

void KT_MidiInput::applyAssignments(
    MidiAssignMap& map, int32_t channel, int32_t controller, int32_t value)
{
    std::unique_lock<MidiAssignMap> guard(map, std::try_to_lock);
    if (!guard.owns_lock())
        return;
    MidiAssignEntry* entries = map.getEntries();
    for (int32_t j = 0; j < map.getMidiAssignCount(); ++j) {
        MidiAssignEntry& e = entries[j];
        const bool lowPart
            = controller == e.mController + 32 && e.mType == kMidiController_Continuous14bit;
        if ((e.mController != controller && !lowPart)
            || (e.mChannel != 0 && e.mChannel != channel + 1))
            continue;
        if (e.mPage != 0) {
            if (e.mPageBound == 0)
                mOwner.parameterAccess().setCurrentPage(e.mPage);
            else {
                const int32_t current = mOwner.parameterAccess().getCurrentPage();
                KT_RTLog::post("if page %d selected - it is %d", int(e.mPage), int(current));
                if (e.mPage != current)
                    continue;
            }
        }
        applyAssignment(e, controller, value);
    }
}

void KT_MidiInput::applyAssignment(MidiAssignEntry& e, int32_t controller, int32_t value)
{
    int32_t mode = e.mMode;
    if (mode >= kMidiAssign_page) {
        if (mode <= kMidiAssign_pageLeftRight || value <= 0)
            return;
        const MidiAssignPage* record = getPageRecord(mOwner.parameterAccess().getCurrentPage());
        int32_t destination = 0;
        if (mode == kMidiAssign_pageLeft) {
            destination = record != nullptr ? record->mLeft : 0;
            KT_RTLog::post("we are at page '%s' going LEFT to %d",
                record != nullptr ? record->mName : "", int(destination));
        } else if (mode == kMidiAssign_pageRight) {
            destination = record != nullptr ? record->mRight : 0;
            KT_RTLog::post("we are at page '%s' going RIGHT to %d",
                record != nullptr ? record->mName : "", int(destination));
        } else if (mode == kMidiAssign_pageUp)
            destination = record != nullptr ? record->mUp : 0;
        else
            destination = record != nullptr ? record->mDown : 0;
        mOwner.parameterAccess().setCurrentPage(destination != 0 ? destination : 1);
        return;
    }
    if (mode == kMidiAssign_none)
        return;

    int32_t target = e.mParameter;
    if (e.mType == kMidiController_Continuous14bit && controller >= 32 && controller <= 63) {
        mode = kMidiAssign_fine;
        mLastTouched = target;
    } else if (mode == kMidiAssign_selected || mode == kMidiAssign_fineSelected) {
        target = mLastTouched;
        if (target == 0)
            return;
        const ParameterInfo* info = mOwner.getParameterInfo(target, false);
        if (info == nullptr)
            return;
        const bool discrete = (info->type & 0xff) != KT_PARAM_CONTINUOUS;
        mode = discrete || mode == kMidiAssign_selected ? kMidiAssign_integer : kMidiAssign_fine;
    } else
        mLastTouched = target;

    const ParameterInfo* info = mOwner.getParameterInfo(target, false);
    if (info == nullptr)
        return;
    const float minimum = info->minValue;
    const float maximum = info->maxValue;
    const float v = mOwner.getParameterValue(target, false);
    float nv = v;
    const float step = kModeSteps[mode - 1];
    if (e.mType == kMidiController_Encoder127 || e.mType == kMidiController_Encoder64) {
        const int32_t delta = e.mType == kMidiController_Encoder127
            ? (value < 64 ? value : value - 128)
            : value - 64;
        if (step != 1.f)
            nv = v + step * float(delta);
        else {
            e.mAccumulator += delta;
            const int32_t divisor
                = std::clamp(int32_t(128.f / std::max(1.f, maximum - minimum)), 1, 10);
            nv = v + float(e.mAccumulator / divisor);
            e.mAccumulator %= divisor;
        }
    } else {
        const float range = maximum - minimum;
        const float position = range != 0.f ? (v - minimum) / range : 0.f;
        const int32_t q = int32_t(std::floor(position * 16128.f + 0.5f));
        const int32_t newPosition = mode == kMidiAssign_fine
            ? (q & ~127) + value
            : value * 128 + (e.mType == kMidiController_Continuous14bit ? (q & 127) : 0);
        nv = std::min(float(newPosition) * range / 16128.f + minimum, maximum);
    }
    if (mode == kMidiAssign_integer)
        nv = v + std::floor(nv - v + 0.5f);
    else if (mode == kMidiAssign_octaves) {
        nv = (std::floor((nv + 120.f) / 12.f) - std::floor((v + 120.f) / 12.f)) * 12.f + v;
        if (nv < minimum || nv > maximum)
            nv = v;
    } else if (mode == kMidiAssign_semitone && e.mType >= kMidiController_Continuous7bit) {
        nv = float(int32_t(float(value) * 118.f / 127.f) + 1) * 0.1f
            + (std::floor((v + 126.f) / 12.f) * 12.f - 126.f);
        nv = std::clamp(nv, minimum, maximum);
    }
    nv = std::isnan(nv) ? minimum : std::clamp(nv, minimum, maximum);
    // A source selector sweeps the product's menu in menu order (the product overrides the hook).
    if ((info->flags & KT_PF_ModSource) != 0)
        nv = mOwner.mapOntoModulationMenu(nv, maximum);
    if (nv == v)
        return;
    mOwner.setParameterValue(target, nv, false);
    if (mOwner.mHostCallback.load() != nullptr)
        mOwner.callHost(1, target);
    else
        KT_RTLog::post("No Host-Callback!");
}

MidiAssignPage* KT_MidiInput::getPageRecord(int32_t page)
{
    // Reached from the MIDI thread too: only the map kept by the UI side.
    MidiAssignMap* map = midiAssignMapRealTime();
    if (map != nullptr) {
        MidiAssignPage* pages = map->getPages();
        for (int32_t i = 0; i < map->getPageCount(); ++i) {
            if (pages[i].mPageID == page)
                return &pages[i];
        }
    }
    KT_RTLog::post("can't find page %d", int(page));
    return nullptr;
}

void KT_MidiInput::deleteMidiAssignsOfParameter(int32_t index)
{
    MidiAssignMap* map = midiAssignMapOrNull();
    if (map == nullptr)
        return;
    map->removeParameter(index);
    writeMidiAssignFile();
}

void KT_MidiInput::deleteAllMidiAssigns()
{
    MidiAssignMap* map = midiAssignMapOrNull();
    if (map == nullptr)
        return;
    map->setNumberOfMIDIassigns(0);
    // "All" includes the lines of parameters this build lacks.
    map->clearKeptLines();
    writeMidiAssignFile();
}

void KT_MidiInput::writeMidiAssignFile()
{
    const KT_PluginInfo& info = mOwner.mPluginInfo;
    if (std::strcmp(info.productName, "KT_Plugin") == 0)
        return;
    KT_ASSERT_AT(mOwner.mFilesystem != nullptr, "KantilFrame/KT_AudioManager", 2751,
        "Plugin must call createFilesystem() in it's constructor!");
    KT_PreferencesAudio* preferences = mOwner.services().getAudioPreferences();
    if (preferences != nullptr) {
        preferences->getMidiAssign()->writeFile(*mOwner.mFilesystem,
            path(MidiAssignMap::getMidiAssignPath(info.productName, info.vendor)), &mOwner);
        preferences->sendUpdateMessage(mOwner.getInterCom());
    }
    mOwner.programBanks().writeMidiBankCache();
}

// ---- marked parameters ----------------------------------------------------------------------

bool KT_MidiInput::setMarkedIndex(int32_t index)
{
    mNumMarkedIndices = 0;
    if (index < 0)
        return false;
    mMarkedIndices[0] = index;
    mNumMarkedIndices = 1;
    return true;
}

void KT_MidiInput::clearMarkedIndices()
{
    mNumMarkedIndices = 0;
}

void KT_MidiInput::addMarkedIndex(int32_t index)
{
    if (index >= 0 && mNumMarkedIndices < 8)
        mMarkedIndices[mNumMarkedIndices++] = index;
}
