#include "KT_VST/KT_VstSpeakers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using namespace KT_Vst;

// One entry per channel count, from one channel upward.
constexpr int32_t kTypes[KT_VstSpeakers::kMaxTypedChannels] = {
    kArrangementMono,
    kArrangementStereo,
    kArrangement30Cine,
    kArrangement40Cine,
    kArrangement50,
    kArrangement51,
    kArrangement70Cine,
    kArrangement71Cine,
    kArrangement81Cine,
    kArrangement81Cine,
    kArrangement81Cine,
    kArrangement102,
};

/** Speaker types of the first six channels of the film layouts: L R C Lfe Ls Rs. */
constexpr int32_t kSpeakerOrder[6] = { kSpeakerLeft, kSpeakerRight, kSpeakerCenter, kSpeakerLfe,
    kSpeakerLeftSurround, kSpeakerRightSurround };
constexpr const char* kSpeakerNames[6] = { "L", "R", "C", "Lfe", "Ls", "Rs" };

} // namespace

int32_t KT_VstSpeakers::typeForChannels(int32_t channels)
{
    if (channels < 1 || channels > kMaxTypedChannels)
        return kArrangementUserDefined;
    return kTypes[channels - 1];
}

void KT_VstSpeakers::fill(SpeakerArrangement& arrangement, int32_t channels)
{
    channels = std::max(0, channels);
    std::memset(&arrangement, 0, sizeof arrangement);
    arrangement.type = channels == 0 ? kArrangementEmpty : typeForChannels(channels);
    arrangement.numChannels = channels;
    const int32_t described = std::min<int32_t>(channels, 8);
    for (int32_t k = 0; k < described; ++k) {
        SpeakerProperties& speaker = arrangement.speakers[k];
        if (channels == 1) {
            speaker.type = kSpeakerMono;
            std::snprintf(speaker.name, sizeof speaker.name, "M");
        } else if (k < 6 && (channels == 2 || channels >= 5)) {
            // Stereo, and the film layouts from 5.0 on, begin L R C Lfe Ls Rs (5.0 without Lfe).
            const int32_t slot = channels == 5 && k >= 3 ? k + 1 : k;
            if (slot < 6) {
                speaker.type = kSpeakerOrder[slot];
                std::snprintf(speaker.name, sizeof speaker.name, "%s", kSpeakerNames[slot]);
            }
        } else {
            speaker.type = kSpeakerUndefined;
            std::snprintf(speaker.name, sizeof speaker.name, "%d", int(k + 1));
        }
    }
}

int32_t KT_VstSpeakers::channelsWithin(const SpeakerArrangement& arrangement, int32_t limit)
{
    return std::clamp(arrangement.numChannels, int32_t(0), std::max(0, limit));
}
