#pragma once
/**
 * Speaker arrangements of the VST2 adapter: the layout type for a channel count and the
 * plug-in's own arrangement records.
 *
 * Thread contract: any thread (no state).
 */
#include "KT_VST/common/KT_VstAbi.h"

#include <cstdint>

namespace KT_VstSpeakers {

/** Channel counts with a layout of their own (1 to this). */
constexpr int32_t kMaxTypedChannels = 12;

/**
 * The layout type of `channels` channels: mono, stereo, 3.0, 4.0, 5.0, 5.1, 7.0, 7.1, then 8.1
 * up to 11 channels and 10.2 for 12. Other counts are user-defined.
 */
int32_t typeForChannels(int32_t channels);

/**
 * Fills `arrangement` with `channels` speakers (at most the 8 the record holds are described)
 * of the layout `typeForChannels` gives. `channels` below 0 count as 0.
 */
void fill(KT_Vst::SpeakerArrangement& arrangement, int32_t channels);

/** Channels of a host's arrangement that a reader may trust: 0 .. `limit`. */
int32_t channelsWithin(const KT_Vst::SpeakerArrangement& arrangement, int32_t limit);

} // namespace KT_VstSpeakers
