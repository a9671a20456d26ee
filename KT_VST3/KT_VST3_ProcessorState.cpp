// The state stream of the VST3 plug-in object (framing in KT_Vst3StateStream.h): the same
// stream for the component and the controller; a restore tells a project load from a preset
// load and takes the preset's name from the host's preset file path.

#include "KT_VST3/KT_VST3_Processor.h"

#include "KT_VST3/KT_Vst3StateStream.h"
#include "KT_VST3/KT_Vst3Text.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/Base/KT_STD.h"
#include "Platform/KT_Platform.h"

#include <cstdio>
#include <cstring>
#include <vector>

using namespace KT_Vst3;

namespace {

/** A state this soon after the instance was made belongs to the project being opened. */
constexpr uint32_t kProjectLoadWindowMs = 1000;
/** Modes of `setStateInfo`: a preset, or a state saved with a project. */
constexpr int32_t kPresetMode = 0;
constexpr int32_t kSavedStateMode = 1;
/** Rooms of the two stream attributes read on restore, in characters. */
constexpr uint32_t kStateTypeRoom = 128;
constexpr uint32_t kFilePathRoom = 1024;
/** Longest program name logged from the "#pgm=" line. */
constexpr size_t kLoggedNameRoom = 29;

/** The "PFile" text of "PCore" (the current preset file name), at most 122 bytes. */
void presetFileText(KT_Vst3AudioMan& audioMan, char* text, size_t room)
{
    text[0] = 0;
    const ::ParameterInfo* info = audioMan.findParameter("PCore", "PFile");
    const char* stored = info != nullptr
        ? static_cast<const char*>(audioMan.getParameterDataPointer(info->ParamID))
        : nullptr;
    if (stored == nullptr)
        return;
    const size_t capacity
        = info->maxValue >= 1.f && info->maxValue < 4096.f ? size_t(info->maxValue) : 0;
    std::snprintf(text, room, "%.*s", int(strnlen(stored, capacity)), stored);
}

/** Reads the two preset attributes the host may attach to the stream. */
void readAttributes(IBStream& stream, KT_Vst3AudioMan& audioMan)
{
    IStreamAttributes* attributes = nullptr;
    if (stream.queryInterface(kIID_IStreamAttributes.data(), reinterpret_cast<void**>(&attributes))
            != kResultOk
        || attributes == nullptr) {
        KT_STD::debugPrint("No stream pointer");
        return;
    }
    IAttributeList* list = attributes->getAttributes();
    if (list == nullptr) {
        KT_STD::debugPrint("No stream attributes");
        attributes->release();
        return;
    }
    TChar type[kStateTypeRoom] {};
    if (list->getString("StateType", type, sizeof type) != kResultOk) {
        KT_STD::debugPrint("No PresetAttributes::kStateType");
    } else {
        char text[kStateTypeRoom * 3];
        KT_Vst3Text::toUtf8(text, sizeof text, type, kStateTypeRoom);
        if (std::strncmp(text, "Project", 7) == 0)
            audioMan.getPluginInfo()->mProjectState = true;
        else
            KT_STD::debugPrint("Not StateType::kProject");
    }
    TChar path[kFilePathRoom] {};
    if (list->getString("FilePathString", path, sizeof path) != kResultOk) {
        KT_STD::debugPrint("No PresetAttributes::kFilePathStringType");
    } else {
        char text[kFilePathRoom * 3];
        KT_Vst3Text::toUtf8(text, sizeof text, path, kFilePathRoom);
        KT_STD::debugPrint("Preset path: '%s'", text);
        char name[kFilePathRoom * 3];
        KT_Vst3State::presetNameFromPath(text, name, sizeof name);
        KT_STD::debugPrint("Preset name: '%s'", name);
        audioMan.stateExchange().setPresetFileName(name);
    }
    attributes->release();
}

} // namespace

tresult KT_VST3_Processor::getState(IBStream* state)
{
    takeHostThreadWork();
    if (state == nullptr || mAudioMan == nullptr)
        return kInvalidArgument;
    KT_STD::debugPrint("getState called on processor");
    char name[123];
    presetFileText(*mAudioMan, name, sizeof name);
    char header[128];
    std::snprintf(header, sizeof header, "#pgm=%s", name);
    KT_STD::debugPrint("Save preset with chunk-header %s", header);
    int32_t size = 0;
    const char* text = mAudioMan->getStateInfo(&size, true, header);
    if (text == nullptr || size < 0)
        return kInternalError;
    if (!KT_Vst3State::write(*state, text, size)) {
        KT_STD::debugPrint("getState: the host's stream took less than %d bytes", int(size));
        return kResultFalse;
    }
    KT_STD::debugPrint("done with getState on processor");
    return kResultOk;
}

tresult KT_VST3_Processor::setState(IBStream* state)
{
    takeHostThreadWork();
    if (state == nullptr || mAudioMan == nullptr)
        return kInvalidArgument;
    KT_STD::debugPrint("setState called on processor");
    std::vector<char> text;
    int32_t count = 0;
    switch (KT_Vst3State::read(*state, text, count)) {
    case KT_Vst3State::ReadResult::kText:
        break;
    case KT_Vst3State::ReadResult::kEmpty:
        KT_STD::debugPrint("done with setState on processor");
        return kResultOk;
    case KT_Vst3State::ReadResult::kNoMemory:
        KT_STD::debugPrint("setState: no memory for %d bytes", int(count));
        return kInternalError;
    case KT_Vst3State::ReadResult::kNoCount:
        KT_STD::debugPrint("setState: the stream ends inside its byte count; the state is kept");
        return kResultFalse;
    case KT_Vst3State::ReadResult::kBadCount:
        KT_STD::debugPrint(
            "setState: a byte count of %d is refused; the state is kept", int(count));
        return kResultFalse;
    case KT_Vst3State::ReadResult::kShort:
        KT_STD::debugPrint(
            "setState: the stream ends before its %d bytes; the state is kept", int(count));
        return kResultFalse;
    }

    const bool projectLoad = KT_Platform::tickCountMs() - mCreationMs < kProjectLoadWindowMs;
    if (projectLoad) {
        mAudioMan->getPluginInfo()->mProjectState = true;
        KT_STD::debugPrint("IN SONG!");
    }
    char name[kLoggedNameRoom];
    if (KT_Vst3State::programName(text.data(), text.size(), name, sizeof name))
        KT_STD::debugPrint("hasProgramName %s", name);
    else
        KT_STD::debugPrint("hasProgramName false");
    mAudioMan->setStateInfo(
        text.data(), int32_t(text.size()), projectLoad ? kSavedStateMode : kPresetMode);
    readAttributes(*state, *mAudioMan);
    noteAllForView();
    KT_STD::debugPrint("done with setState on processor");
    return kResultOk;
}
