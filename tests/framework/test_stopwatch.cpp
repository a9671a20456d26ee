#include <boost/test/unit_test.hpp>

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Parameters/KT_StandAloneParams.h"
#include "KantilFrame/AudioMan/KT_StopWatch.h"
#include "tests/support/TestLog.h"

#include <cstring>
#include <vector>

BOOST_AUTO_TEST_SUITE(StopWatch)

BOOST_AUTO_TEST_CASE(LoadOfOneMeasurement)
{
    KT_StopWatch watch(nullptr, "watch: watch", 0, nullptr);
    watch.measureAt(0, 512, 48000.0, 5000000);
    watch.measureAt(1, 512, 48000.0, 6000000);
    // 1000000 ns over 512 frames is 1 us per frame (truncated): 4.8 % at 48 kHz.
    BOOST_CHECK_CLOSE(watch.getLoad(), 4.8, 1e-9);
    BOOST_CHECK_CLOSE(watch.getMaxLoad(), 4.8, 1e-9);
    BOOST_CHECK_EQUAL(watch.getElapsedNs(), 1000000);
    BOOST_CHECK(!watch.isRunning());
}

BOOST_AUTO_TEST_CASE(MisuseOnlyLogs)
{
    KT_StopWatch watch(nullptr, "watch: watch", 0, nullptr);
    ZarnTest::LogCapture log;
    watch.measureAt(1, 64, 48000.0, 100);
    KT_RTLog::drain(); // the render measures on the audio thread: its lines take the queue
    BOOST_CHECK(log.contains("StopWatch watch: watch stopped while idle"));
    BOOST_CHECK_EQUAL(watch.getTotalFrames(), 0u);
    watch.measureAt(0, 64, 48000.0, 1000);
    watch.measureAt(0, 64, 48000.0, 9000);
    KT_RTLog::drain();
    BOOST_CHECK(log.contains("StopWatch watch: watch started while running"));
    watch.measureAt(1, 64, 48000.0, 3000);
    BOOST_CHECK_EQUAL(watch.getTotalNs(), 2000u); // the second start did not move the start
}

BOOST_AUTO_TEST_CASE(RingKeepsTheLastThousandSlots)
{
    KT_StopWatch watch(nullptr, "watch: watch", 0, nullptr);
    int64_t t = 0;
    for (int i = 0; i < 1500; ++i) {
        watch.measureAt(0, 64, 48000.0, t);
        t += 1000 + i; // each measurement lasts a different time
        watch.measureAt(1, 64, 48000.0, t);
    }
    uint64_t expected = 0;
    for (int i = 500; i < 1500; ++i)
        expected += uint64_t(1000 + i);
    BOOST_CHECK_EQUAL(watch.getTotalFrames(), 64000u);
    BOOST_CHECK_EQUAL(watch.getTotalNs(), expected);

    // 65 frames take two slots: the oldest two measurements leave the ring.
    const uint64_t before = watch.getTotalNs();
    watch.measureAt(0, 65, 48000.0, t);
    watch.measureAt(1, 65, 48000.0, t + 7);
    BOOST_CHECK_EQUAL(watch.getTotalFrames(), 64000u - 128u + 65u);
    BOOST_CHECK_EQUAL(watch.getTotalNs(), before - uint64_t(1000 + 500) - uint64_t(1000 + 501) + 7u);
}

BOOST_AUTO_TEST_CASE(ModuleWatchesFeedTheirRoot)
{
    KT_StopWatch rootWatch(nullptr, "watch: watch", 0, nullptr);
    KT_StopWatch start(nullptr, "W0: Start", 0, &rootWatch);
    KT_StopWatch stop(nullptr, "W1: Stop", 1, &rootWatch);
    int32_t first = 0, count = 4;
    start.process(&first, &count, nullptr, nullptr);
    BOOST_CHECK(rootWatch.isRunning());
    stop.process(&first, &count, nullptr, nullptr);
    BOOST_CHECK(!rootWatch.isRunning());
    BOOST_CHECK_EQUAL(rootWatch.getTotalFrames(), 64u);
    BOOST_CHECK_EQUAL(start.getTotalFrames(), 64u); // figures are the root's
}

BOOST_AUTO_TEST_CASE(RunningWatchAndDestructorLine)
{
    ZarnTest::LogCapture log;
    {
        KT_StopWatch running;
        BOOST_CHECK(running.isRunning());
        BOOST_CHECK_GE(running.getElapsedNs(), 0);
        BOOST_CHECK_EQUAL(running.getElapsedNs() % 1000, 0);
    }
    BOOST_CHECK(log.contains("max CPU @ StopWatch: 0.00"));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(StandAloneParams)

BOOST_AUTO_TEST_CASE(TableAndInterfaceList)
{
    KT_AudioMan audioMan(nullptr, 2, 0);
    KT_StandAloneParams params(&audioMan, "SAP: StandAlone");
    BOOST_CHECK_EQUAL(params.getNumParameters(false), 2);
    BOOST_CHECK_EQUAL(params.getSharedMemorySize(), 2052);

    const ParameterInfo* ifInfo = params.getParameterInfo(0);
    const ParameterInfo* listInfo = params.getParameterInfo(1);
    BOOST_REQUIRE(ifInfo && listInfo);
    BOOST_CHECK_EQUAL(ifInfo->shortName, "IF");
    BOOST_CHECK_EQUAL(ifInfo->longName, "Audio Interface");
    BOOST_CHECK_EQUAL(ifInfo->maxValue, 100.f);
    BOOST_CHECK_EQUAL(ifInfo->flags, 0x180);
    BOOST_CHECK_EQUAL(listInfo->shortName, "IFList");
    BOOST_CHECK_EQUAL(listInfo->type, KT_PARAM_COMPLEX_TEXT);
    BOOST_CHECK_EQUAL(listInfo->maxValue, 2048.f);
    BOOST_CHECK(params.getParameterInfo(2) == nullptr);

    BOOST_CHECK_EQUAL(static_cast<const char*>(params.getParameterData(1)), "comma separated,list");
    BOOST_CHECK(params.getParameterData(0) == nullptr);

    // Memory: the parameter pointers lie in the assigned block.
    std::vector<uint8_t> voice(16, 0xFF), shared(2064, 0);
    uint8_t* v = voice.data();
    uint8_t* s = shared.data();
    params.assignMemory(v, s, nullptr);
    BOOST_CHECK(params.getParameterPointer(0) == shared.data());
    BOOST_CHECK(params.getParameterPointer(1) == shared.data() + 4);
    BOOST_CHECK_EQUAL(voice[0] | voice[1] | voice[2] | voice[3], 0); // setup zeroes the voice word
}

BOOST_AUTO_TEST_SUITE_END()
