// The edit-controller face of the VST3 plug-in object: what the host sees of the parameters
// (IDs in KT_Vst3ParamIds.h), their values and texts both ways, and the MIDI mapping.
//
// An ID that names nothing answers 0 where a value is asked and `kInvalidArgument` where a result
// code is. Every published index and internal index is checked against the tables first.

#include "KT_VST3/KT_VST3_Processor.h"

#include "KT_VST3/KT_VST3_ViewInterface.h"
#include "KT_VST3/KT_Vst3ParamIds.h"
#include "KT_VST3/KT_Vst3Parameter.h"
#include "KT_VST3/KT_Vst3Text.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_STD.h"
#include "ObjectLibrary/KT_MidiAssign.h"
#include "ObjectLibrary/KT_PreferencesAudio.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

using namespace KT_Vst3;

namespace {

/** Whether a fixed name field reads "bypass" in any letter case. */
template <size_t N> bool isBypassName(const char (&field)[N])
{
    static constexpr char kBypass[] = "bypass";
    const size_t length = strnlen(field, N);
    if (length != sizeof kBypass - 1)
        return false;
    for (size_t k = 0; k < length; ++k)
        if (std::tolower(static_cast<unsigned char>(field[k])) != kBypass[k])
            return false;
    return true;
}

/** A host value 0..1 as a MIDI value 0..127. */
int32_t midiValue(double value)
{
    return std::clamp(int32_t(std::floor(value * 127.0 + 0.5)), 0, 127);
}

/** Reads a whole number from UTF-8 text; false when it holds none. */
bool readInteger(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text;
}

/** The engine parameter of a record, for its conversions and texts; none without a record. */
std::optional<KT_Vst3Parameter> asParameter(const ::ParameterInfo* record)
{
    if (record == nullptr)
        return std::nullopt;
    return KT_Vst3Parameter(*record);
}

} // namespace

const ::ParameterInfo* KT_VST3_Processor::engineRecord(ParamID id)
{
    KT_Vst3AudioMan* audioMan = mAudioMan.get();
    if (audioMan == nullptr || id >= KT_Vst3Ids::kMidiBase)
        return nullptr;
    if (id < KT_Vst3Ids::kInternalBase)
        return int32_t(id) < mPublishedCount ? audioMan->getParameterInfo(int32_t(id), true)
                                             : nullptr;
    if (int32_t(id - KT_Vst3Ids::kInternalBase) < audioMan->getNumAllParameters())
        return audioMan->getParameterInfo(int32_t(id - KT_Vst3Ids::kInternalBase), false);
    return nullptr;
}

tresult KT_VST3_Processor::setComponentState(IBStream* state)
{
    return kResultOk;
}

int32_t KT_VST3_Processor::getParameterCount()
{
    takeHostThreadWork();
    if (mAudioMan == nullptr)
        return 0;
    return mPublishedCount + KT_Vst3Ids::kMidiParameterCount + (mHostHasOwnPrograms ? 0 : 1);
}

tresult KT_VST3_Processor::getParameterInfo(int32_t index, KT_Vst3::ParameterInfo& info)
{
    if (mAudioMan == nullptr || index < 0)
        return kInvalidArgument;
    const int32_t n = mPublishedCount;
    if (!mHostHasOwnPrograms && index == n + KT_Vst3Ids::kMidiParameterCount) {
        std::memset(&info, 0, sizeof info);
        info.id = KT_Vst3Ids::kProgramChange;
        KT_Vst3Text::toUtf16(info.title, 128, "Program");
        KT_Vst3Text::toUtf16(info.shortTitle, 128, "PRG");
        info.stepCount = KT_Vst3Ids::kProgramCount - 1;
        info.flags = kParamIsProgramChange;
        return kResultOk;
    }
    if (index >= n && index < n + KT_Vst3Ids::kMidiParameterCount) {
        const int32_t r = index - n;
        const KT_Vst3Ids::MidiKind& kind = KT_Vst3Ids::kMidiKinds[r / KT_Vst3Ids::kChannels];
        const int32_t channel = r % KT_Vst3Ids::kChannels;
        std::memset(&info, 0, sizeof info);
        info.id = KT_Vst3Ids::midiId(channel, kind.controller);
        char title[64];
        std::snprintf(title, sizeof title, kind.title, int(channel + 1));
        KT_Vst3Text::toUtf16(info.title, 128, title);
        KT_Vst3Text::toUtf16(info.shortTitle, 128, kind.shortTitle);
        info.stepCount = 127;
        info.defaultNormalizedValue = kind.controller == 1 ? 0.5 : 0.0;
        return kResultOk;
    }
    if (index >= n)
        return kInvalidArgument;
    const ::ParameterInfo* record = mAudioMan->getParameterInfo(index, true);
    if (record == nullptr)
        return kInvalidArgument;
    const KT_Vst3Parameter parameter(*record);
    parameter.fillInfo(info);
    info.id = ParamID(index);
    if (isBypassName(record->longName) || isBypassName(record->shortName)) {
        info.flags |= kParamIsBypass;
        info.stepCount = 1;
    }
    return kResultOk;
}

tresult KT_VST3_Processor::getParamStringByValue(ParamID id, ParamValue value, String128 text)
{
    if (text == nullptr || !std::isfinite(value))
        return kInvalidArgument;
    char result[129] {};
    if ((id == KT_Vst3Ids::kProgramChange && !mHostHasOwnPrograms) || KT_Vst3Ids::isMidiId(id)) {
        std::snprintf(result, sizeof result, "%d", int(midiValue(value)));
    } else {
        const auto parameter = asParameter(engineRecord(id));
        if (!parameter)
            return kInvalidArgument;
        const ::ParameterInfo& record = parameter->record();
        parameter->toString(value, result, sizeof result);
        if ((record.type & 0xff) == KT_PARAM_DISCRETE) {
            KT_ValueText* list = nullptr;
            const int32_t count = mAudioMan->getValueList(record.ParamID, &list, false);
            const double position = std::trunc(parameter->toPlain(value) - record.minValue);
            if (list != nullptr && count > 0 && position >= 0.0 && position < double(count)) {
                const KT_ValueText& entry = list[int32_t(position)];
                std::snprintf(result, sizeof result, "%.*s", int(sizeof entry.text), entry.text);
            }
        }
    }
    KT_Vst3Text::toUtf16(text, 128, result);
    return kResultOk;
}

tresult KT_VST3_Processor::getParamValueByString(ParamID id, TChar* text, ParamValue& value)
{
    if (text == nullptr)
        return kInvalidArgument;
    char utf8[512];
    KT_Vst3Text::toUtf8(utf8, sizeof utf8, text, 128);
    if ((id == KT_Vst3Ids::kProgramChange && !mHostHasOwnPrograms) || KT_Vst3Ids::isMidiId(id)) {
        long number = 0;
        if (!readInteger(utf8, number))
            return kInvalidArgument;
        // A number past the MIDI range is its nearest end.
        value = double(std::clamp(number, 0L, 127L)) / 127.0;
        return kResultOk;
    }
    const auto parameter = asParameter(engineRecord(id));
    if (!parameter)
        return kInvalidArgument;
    const ::ParameterInfo& record = parameter->record();
    // The caller's value changes only with an answer of ok, and then to a normalised value: a
    // number beyond the range is its nearest end, one too large for the engine is refused.
    auto take = [&value](double read) {
        if (!std::isfinite(read))
            return kResultFalse;
        value = std::clamp(read, 0.0, 1.0);
        return kResultOk;
    };
    double read = value;
    if ((record.type & 0xff) == KT_PARAM_DISCRETE) {
        // A stepped parameter with a list reads its entries' texts, as `getParamStringByValue`
        // writes them; a number is its plain value, and a text that is neither answers false.
        KT_ValueText* list = nullptr;
        const int32_t count = mAudioMan->getValueList(record.ParamID, &list, false);
        // Only the entries within the parameter's range: a longer list has no value for more.
        const int32_t positions = std::min(count, int32_t(record.maxValue - record.minValue) + 1);
        if (list != nullptr && positions > 0) {
            const size_t typed = std::strlen(utf8);
            for (int32_t i = 0; i < positions; ++i) {
                const size_t length = strnlen(list[i].text, sizeof list[i].text);
                if (length > 0 && typed == length && std::memcmp(utf8, list[i].text, length) == 0)
                    return take(parameter->toNormalized(double(record.minValue) + double(i)));
            }
            return parameter->fromString(utf8, read) ? take(read) : kResultFalse;
        }
    }
    // A continuous parameter's text without a number leaves the value as it was.
    if (!parameter->fromString(utf8, read))
        return kResultOk;
    return take(read);
}

ParamValue KT_VST3_Processor::normalizedParamToPlain(ParamID id, ParamValue value)
{
    if (id == KT_Vst3Ids::kProgramChange && !mHostHasOwnPrograms)
        return std::min(value * 127.0, 127.0);
    if (KT_Vst3Ids::isMidiId(id))
        return std::floor(value * 127.0 + 0.5);
    const auto parameter = asParameter(engineRecord(id));
    return parameter ? parameter->toPlain(value) : 0.0;
}

ParamValue KT_VST3_Processor::plainParamToNormalized(ParamID id, ParamValue plain)
{
    if ((id == KT_Vst3Ids::kProgramChange && !mHostHasOwnPrograms) || KT_Vst3Ids::isMidiId(id))
        return plain / 127.0;
    const auto parameter = asParameter(engineRecord(id));
    return parameter ? parameter->toNormalized(plain) : 0.0;
}

ParamValue KT_VST3_Processor::getParamNormalized(ParamID id)
{
    takeHostThreadWork();
    if (mAudioMan == nullptr)
        return 0.0;
    if (id == KT_Vst3Ids::kProgramChange && !mHostHasOwnPrograms)
        return double(mCurrentProgram.load()) / 127.0;
    int32_t channel = 0;
    int32_t controller = 0;
    if (KT_Vst3Ids::splitMidiId(id, channel, controller)) {
        // The wheels follow the engine's own meters of them.
        const int32_t meter = controller == 1 ? mModWheelMeterIndex
            : controller == kCtrlPitchBend    ? mPitchWheelMeterIndex
                                              : -2;
        if (meter >= 0) {
            const ::ParameterInfo* info = mAudioMan->getParameterInfo(meter, false);
            return info != nullptr
                ? KT_Vst3Parameter(*info).toNormalized(mAudioMan->getParameterValue(meter, false))
                : 0.0;
        }
        if (meter == -1)
            return 0.0;
        const int32_t kind = KT_Vst3Ids::kindOfController(controller);
        return kind >= 0 ? double(mControllerValues[kind].load()) / 127.0 : 0.0;
    }
    const auto parameter = asParameter(engineRecord(id));
    if (!parameter)
        return 0.0;
    return parameter->toNormalized(
        mAudioMan->getParameterValue(parameter->record().ParamID, false));
}

tresult KT_VST3_Processor::setParamNormalized(ParamID id, ParamValue value)
{
    takeHostThreadWork();
    if (mAudioMan == nullptr)
        return kInvalidArgument;
    if (const ::ParameterInfo* record = engineRecord(id)) {
        // The engine's parameters: the audio manager's gate checks, holds and converts.
        const auto gate
            = mAudioMan->parameterAccess().setParameterNormalized(record->ParamID, value, false);
        if (gate == KT_ParameterAccess::Gate::NonFinite)
            return kInvalidArgument;
        noteForView(record->ParamID);
        return kResultOk;
    }
    // The adapter's own parameters need a finite value in 0..1 for their MIDI values.
    if (!std::isfinite(value))
        return kInvalidArgument;
    value = std::clamp(value, 0.0, 1.0);
    if (id == KT_Vst3Ids::kProgramChange && !mHostHasOwnPrograms) {
        changeProgram(midiValue(value), false);
        return kResultOk;
    }
    if (KT_Vst3Ids::isMidiId(id)) {
        int32_t channel = 0;
        int32_t controller = 0;
        if (!KT_Vst3Ids::splitMidiId(id, channel, controller))
            return kInvalidArgument;
        const int32_t kind = KT_Vst3Ids::kindOfController(controller);
        if (kind >= 0)
            mControllerValues[kind].store(midiValue(value), std::memory_order_relaxed);
        // The engine takes controllers on the audio thread: they wait for the next block.
        pushUiMidi(channel, controller, value);
        return kResultOk;
    }
    return kInvalidArgument;
}

tresult KT_VST3_Processor::setComponentHandler(IComponentHandler* handler)
{
    mComponentHandler = handler;
    takeHostThreadWork();
    return kResultOk;
}

IPlugView* KT_VST3_Processor::createView(FIDString name)
{
    if (name == nullptr || (std::strcmp(name, "editor") != 0 && std::strcmp(name, "Editor") != 0))
        return nullptr;
    // One view per instance: the processor keeps the first reference, and every caller gets a
    // reference of its own, as a host releases each view it was handed.
    KT_VST3_ViewInterface* view = mView.load();
    if (view == nullptr) {
        view = new (std::nothrow) KT_VST3_ViewInterface(this);
        if (view == nullptr)
            return nullptr;
        mView.store(view);
    }
    view->addRef();
    return view;
}

void KT_VST3_Processor::viewGone(KT_VST3_ViewInterface* view)
{
    KT_VST3_ViewInterface* expected = view;
    mView.compare_exchange_strong(expected, nullptr);
}

void KT_VST3_Processor::editFromView(int32_t index, EditStep step)
{
    IComponentHandler* handler = mComponentHandler.load();
    if (handler == nullptr || mAudioMan == nullptr)
        return;
    const ::ParameterInfo* record = mAudioMan->getParameterInfo(index, false);
    if (record == nullptr || (record->flags & KT_PF_Automatable) == 0)
        return;
    const KT_Vst3Parameter parameter(*record);
    switch (step) {
    case EditStep::kBegin:
        handler->beginEdit(parameter.getId());
        break;
    case EditStep::kPerform:
        handler->performEdit(
            parameter.getId(), parameter.toNormalized(mAudioMan->getParameterValue(index, false)));
        break;
    case EditStep::kEnd:
        handler->endEdit(parameter.getId());
        break;
    }
}

tresult KT_VST3_Processor::getMidiControllerAssignment(
    int32_t busIndex, int16_t channel, CtrlNumber controller, ParamID& id)
{
    if (mAudioMan == nullptr || channel < 0 || channel >= KT_Vst3Ids::kChannels || controller < 0
        || controller >= KT_Vst3Ids::kControllersPerChannel)
        return kResultFalse;
    if (KT_Vst3Ids::kindOfController(controller) >= 0) {
        id = KT_Vst3Ids::midiId(channel, controller);
        return kResultOk;
    }
    KT_PreferencesAudio* preferences = mAudioMan->services().getAudioPreferences();
    MidiAssignMap* map = preferences != nullptr ? preferences->getMidiAssign() : nullptr;
    if (map == nullptr || controller >= 128)
        return kResultFalse;
    std::lock_guard<MidiAssignMap> lock(*map);
    const MidiAssignEntry* entry = map->findEntry(channel + 1, controller);
    if (entry == nullptr || entry->mParameter < 0)
        return kResultFalse;
    const ::ParameterInfo* info = mAudioMan->getParameterInfo(entry->mParameter, false);
    if (info == nullptr || (info->flags & KT_PF_Automatable) == 0 || info->hostIndex < 0)
        return kResultFalse;
    id = ParamID(info->hostIndex);
    return kResultOk;
}
