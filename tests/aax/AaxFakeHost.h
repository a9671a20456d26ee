#pragma once
// The host's side of one AAX instance for the tests: a controller that records what the effect
// tells it (latency, packets, automation gestures) and an instance made and initialised as a
// host makes it (construct from a plug-in definition row, `Initialize` with the controller, and
// `Uninitialize` before deletion).
#include "KT_AAX/KT_AAX_Parameters.h"
#include "KT_AAX/common/KT_AaxApi.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AaxFakeHost {

/** One packet the effect posted to an algorithm field. */
struct PostedPacket {
    int32_t field = -1;
    std::vector<uint8_t> bytes;
};

/** A host controller that records every call. */
class Controller : public KT_Aax::Controller {
public:
    bool getSampleRate(float* rate) override
    {
        if (!hasRate || rate == nullptr)
            return false;
        *rate = sampleRate;
        return true;
    }
    KT_Aax::Result setSignalLatency(int32_t samples) override
    {
        latencies.push_back(samples);
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result postPacket(int32_t field, const void* data, uint32_t bytes) override
    {
        if (!acceptPackets)
            return KT_Aax::kErrorNullObject;
        PostedPacket packet;
        packet.field = field;
        const auto* begin = static_cast<const uint8_t*>(data);
        packet.bytes.assign(begin, begin + bytes);
        packets.push_back(std::move(packet));
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result touchParameter(const std::string& id) override
    {
        touched.push_back(id);
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result releaseParameter(const std::string& id) override
    {
        released.push_back(id);
        return KT_Aax::kSuccess;
    }

    /** What the host answers for its rate. */
    bool hasRate = true;
    float sampleRate = 48000.f;
    /** False: every packet is refused, as a host without the field would. */
    bool acceptPackets = true;

    std::vector<int32_t> latencies;
    std::vector<PostedPacket> packets;
    std::vector<std::string> touched;
    std::vector<std::string> released;
};

/**
 * One initialised effect with its own controller. Definition row 0 is the product's own
 * ('ZaRn'). The effect is uninitialised and deleted with the instance.
 */
class Instance {
public:
    explicit Instance(int32_t rowIndex = 0)
        : Instance(std::make_unique<KT_AAX_Parameters>(rowIndex))
    {
    }
    /** An effect of the test's own (a subclass), initialised here. */
    explicit Instance(std::unique_ptr<KT_AAX_Parameters> effect)
        : mEffect(std::move(effect))
    {
        BOOST_REQUIRE(mEffect->Initialize(&mController) == KT_Aax::kSuccess);
        BOOST_REQUIRE(mEffect->getAudioMan() != nullptr);
    }
    ~Instance()
    {
        if (mEffect != nullptr)
            mEffect->Uninitialize();
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    KT_AAX_Parameters& effect() { return *mEffect; }
    KT_Aax::EffectParametersAccess& access() { return *mEffect; }
    Controller& controller() { return mController; }
    Zarn_AudioMan& audioMan() { return *mEffect->getAudioMan(); }

    /** The chunk as a host saves it: size query, then the chunk with its header. */
    std::vector<uint8_t> chunk()
    {
        uint32_t size = 0;
        BOOST_REQUIRE(mEffect->GetChunkSize(KT_AaxCustomData::kChunkId, &size) == KT_Aax::kSuccess);
        std::vector<uint8_t> bytes(KT_Aax::kChunkHeaderBytes + size, 0);
        BOOST_REQUIRE(
            mEffect->GetChunk(KT_AaxCustomData::kChunkId, bytes.data(), uint32_t(bytes.size()))
            == KT_Aax::kSuccess);
        return bytes;
    }
    KT_Aax::Result setChunk(const std::vector<uint8_t>& bytes)
    {
        return mEffect->SetChunk(KT_AaxCustomData::kChunkId, bytes.data(), uint32_t(bytes.size()));
    }

    /** A custom-data block as the GUI reads it: its size first, then the block. */
    std::vector<uint8_t> block(KT_Aax::TypeId block)
    {
        uint32_t size = block;
        uint32_t written = 0;
        BOOST_REQUIRE(
            mEffect->GetCustomData(KT_AaxCustomData::kPropertySize, sizeof size, &size, &written)
            == KT_Aax::kSuccess);
        BOOST_REQUIRE_EQUAL(written, 4u);
        std::vector<uint8_t> bytes(size, 0);
        written = 0;
        BOOST_REQUIRE(
            mEffect->GetCustomData(block, size, bytes.data(), &written) == KT_Aax::kSuccess);
        BOOST_REQUIRE_EQUAL(written, size);
        return bytes;
    }

    /** The published index's host parameter value from the host's side (normalised). */
    double normalized(int32_t publishedIndex)
    {
        double value = -1.0;
        BOOST_REQUIRE(mEffect->GetParameterNormalizedValue(
                          KT_AAX_Parameters::parameterIdOf(publishedIndex), &value)
            == KT_Aax::kSuccess);
        return value;
    }

private:
    Controller mController;
    std::unique_ptr<KT_AAX_Parameters> mEffect;
};

} // namespace AaxFakeHost
