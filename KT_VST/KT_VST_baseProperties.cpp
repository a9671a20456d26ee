// What the VST2 plug-in object tells the host about itself: names, version, category,
// capabilities, pins and speaker layouts.

#include "KT_VST/KT_VST_base.h"

#include "KT_VST/KT_VstSpeakers.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using namespace KT_Vst;

constexpr const char* kCapabilities[] = {
    "receiveVstEvents",
    "receiveVstMidiEvent",
    "receiveVstTimeInfo",
    "2in2out",
    "plugAsChannelInsert",
    "plugAsSend",
};

} // namespace

bool KT_VST_base::getEffectName(char* name)
{
    std::snprintf(name, kEffectNameBytes, "%s",
        mAudioMan != nullptr ? mAudioMan->getProductName() : "empty fx");
    return true;
}

bool KT_VST_base::getProductString(char* text)
{
    std::snprintf(text, kVendorTextBytes, "%s",
        mAudioMan != nullptr ? mAudioMan->getPluginInfo()->className : "empty fx");
    return true;
}

bool KT_VST_base::getVendorString(char* text)
{
    std::snprintf(text, kVendorTextBytes, "%s",
        mAudioMan != nullptr ? mAudioMan->getPluginInfo()->vendor : "k-vz fx");
    return true;
}

int32_t KT_VST_base::getVendorVersion()
{
    return mAudioMan != nullptr ? mAudioMan->getProductVersion() : 0;
}

int32_t KT_VST_base::getPlugCategory()
{
    return mSynth ? kPlugCategorySynth : kPlugCategoryEffect;
}

int32_t KT_VST_base::canDo(const char* text)
{
    for (const char* capability : kCapabilities) {
        if (std::strcmp(text, capability) == 0)
            return 1;
    }
    return -1;
}

bool KT_VST_base::getInputProperties(int32_t index, PinProperties* properties)
{
    if (mAudioMan == nullptr)
        return true;
    const int32_t c = mLayout.channelsPerBus;
    if (index < 0 || index >= c * mLayout.inputBusses)
        return false;
    if (properties == nullptr)
        return true;
    const char* product = mAudioMan->getProductName();
    std::memset(properties, 0, sizeof *properties);
    if (mLayout.inputBusses == 2 && mLayout.outputBusses == 1 && index == 2)
        std::snprintf(
            properties->label, sizeof properties->label, "%s External Sidechain", product);
    else
        std::snprintf(properties->label, sizeof properties->label, "%s-In%d", product, int(index));
    std::snprintf(properties->shortLabel, sizeof properties->shortLabel, "%.6s%c", product,
        char('0' + std::min(index, 9)));
    properties->flags = kPinIsActive | (c != 1 ? kPinIsStereo : 0);
    return true;
}

bool KT_VST_base::getOutputProperties(int32_t index, PinProperties* properties)
{
    if (mAudioMan == nullptr)
        return true;
    const int32_t c = mLayout.channelsPerBus;
    if (index < 0 || index >= c * mLayout.outputBusses)
        return false;
    if (properties == nullptr)
        return true;
    const char* product = mAudioMan->getProductName();
    std::memset(properties, 0, sizeof *properties);
    std::snprintf(properties->label, sizeof properties->label, "%s-Out%d", product, int(index + 1));
    std::snprintf(properties->shortLabel, sizeof properties->shortLabel, "%.6s%c", product,
        char('1' + std::min(index, 8)));
    properties->flags = kPinIsActive | (c != 1 ? kPinIsStereo : 0);
    return true;
}

bool KT_VST_base::setSpeakerArrangement(SpeakerArrangement* input, SpeakerArrangement* output)
{
    if (mAudioMan == nullptr)
        return true;
    if (input == nullptr || output == nullptr)
        return false;
    const int32_t c = mLayout.channelsPerBus;
    KT_STD::debugPrint("KT_VST_base::setSpeakerArrangement, pluginInput->numChannels = %d, "
                       "ProcessDescription->channelsPerBus = %d",
        int(input->numChannels), int(c));
    bool taken = true;
    // A layout wider than the plug-in's is answered with its own; a narrower one is taken.
    const int32_t inputRoom = mLayout.inputBusses * c;
    if (input->numChannels > inputRoom) {
        KT_VstSpeakers::fill(mInputArrangement, inputRoom);
        taken = false;
    } else {
        KT_VstSpeakers::fill(mInputArrangement, KT_VstSpeakers::channelsWithin(*input, inputRoom));
        mInputArrangement.type = input->type;
    }
    if (output->numChannels > c) {
        KT_VstSpeakers::fill(mOutputArrangement, c);
        taken = false;
    } else {
        KT_VstSpeakers::fill(mOutputArrangement, KT_VstSpeakers::channelsWithin(*output, c));
        mOutputArrangement.type = output->type;
    }
    mInputChannels = mInputArrangement.numChannels;
    mOutputChannels = mOutputArrangement.numChannels;
    mArrangementNegotiated = true;
    KT_STD::debugPrint("resulting in SpeakerArrangement %d - %d",
        int(mInputArrangement.numChannels), int(mOutputArrangement.numChannels));
    return taken;
}

bool KT_VST_base::getSpeakerArrangement(SpeakerArrangement** input, SpeakerArrangement** output)
{
    *input = &mInputArrangement;
    *output = &mOutputArrangement;
    mArrangementNegotiated = true;
    return true;
}

void KT_VST_base::inputConnected(int32_t index, bool connected)
{
    if (index >= 1 && index < 16)
        mInputConnected[index] = connected;
}

void KT_VST_base::outputConnected(int32_t index, bool connected)
{
    if (index >= 1 && index < 16)
        mOutputConnected[index] = connected;
}
