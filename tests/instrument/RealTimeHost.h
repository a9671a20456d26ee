#pragma once
// A host for the real-time tests: the engaged instrument driven as an adapter drives it, with
// the real-time probe armed around exactly what the host's audio thread calls (MIDI delivery
// and the render) and disarmed for the host's own work and the UI side (the timer).

#include "KT_Files/KT_Filesystem.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_RenderSession.h"
#include "tests/support/RealTimeProbe.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZarnTest {

/** The status byte of a note on, channel 1. */
inline constexpr uint8_t kNoteOn = 0x90;

struct RealTimeHost {
    static constexpr int32_t kBlock = 64;

    RealTimeHost()
    {
        KT_InstanceRecs::releaseUnusedForTesting();
        Zarn_RenderSession::Settings settings;
        settings.sampleRate = 48000.0;
        settings.blockSize = kBlock;
        session = std::make_unique<Zarn_RenderSession>(settings);
        left.assign(kBlock, 0.f);
        right.assign(kBlock, 0.f);
        probe.disarm();
    }
    ~RealTimeHost()
    {
        probe.disarm();
        session.reset();
        KT_InstanceRecs::releaseUnusedForTesting();
    }

    Zarn_AudioMan& am() { return session->audioMan(); }

    /** One MIDI message at a frame of the next block, delivered on the audio thread. */
    void deliver(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset)
    {
        const uint8_t bytes[3] = { status, data1, data2 };
        watch();
        am().putMidiEvent(bytes, offset);
        probe.disarm();
    }

    /** One host block on the audio thread; true when it held a sample that is not zero. */
    bool render()
    {
        KT_RenderIO* io = am().getIORecord();
        io->mBlockLength = kBlock;
        io->mOutputs[0] = left.data();
        io->mOutputs[1] = right.data();
        watch();
        am().render();
        probe.disarm();
        ++blocks;
        return std::any_of(left.begin(), left.end(), [](float x) { return x != 0.f; })
            || std::any_of(right.begin(), right.end(), [](float x) { return x != 0.f; });
    }

    /** One tick of the instance's 50 ms timer, as the UI thread's pump makes it (not watched). */
    void tick() { KT_TimerService::get().tick(am().getTimerID()); }

    /** The value of module:parameter (by short names). */
    float get(const char* module, const char* parameter)
    {
        const int32_t index = am().parameterAccess().findParameterID(module, parameter);
        BOOST_REQUIRE_MESSAGE(index >= 0, std::string("missing ") + module + " " + parameter);
        return am().getParameterValue(index, false);
    }

    /** Sets module:parameter to the share `fraction` of its range (discrete: rounded). */
    void setShare(const char* module, const char* parameter, float fraction)
    {
        const int32_t index = am().parameterAccess().findParameterID(module, parameter);
        BOOST_REQUIRE_MESSAGE(index >= 0, std::string("missing ") + module + " " + parameter);
        const ParameterInfo* info = am().getParameterInfo(index, false);
        float value = info->minValue + fraction * (info->maxValue - info->minValue);
        if ((info->type & 0xff) != KT_PARAM_CONTINUOUS)
            value = float(int32_t(value + 0.5f));
        am().setParameterValue(index, value, false);
    }

    /** The current patch as a preset file of the instance's file system. */
    void savePatch(const char* name)
    {
        int32_t size = 0;
        const char* text = am().getStateInfo(&size, true, nullptr);
        BOOST_REQUIRE(text != nullptr && size > 0);
        auto file = am().getFilesystem()->open(name, KT_Filesystem::kWrite);
        BOOST_REQUIRE(file->canWrite());
        BOOST_REQUIRE_EQUAL(file->write(text, size), size);
        BOOST_REQUIRE(file->commit());
    }

    std::unique_ptr<Zarn_RenderSession> session;
    std::vector<float> left, right;
    int64_t blocks = 0;
    RealTimeProbe probe;
    /** False: the audio thread's calls are not watched (tests of something else). */
    bool watching = true;

private:
    void watch()
    {
        if (watching)
            probe.arm();
    }
};

} // namespace ZarnTest
