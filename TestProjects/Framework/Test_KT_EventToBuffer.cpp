// Cases of the event-to-buffer converter at audio rate (one value per frame) and modulation rate
// (one value per four frames): a constant block, a short block, three events in one block.

#include "ObjectLibrary/DSP/KT_EventToBuffer.h"

#include <boost/test/unit_test.hpp>

BOOST_AUTO_TEST_CASE(TEST_EventToBufferConverter_AudioBuffer)
{
    float row[64] = {};
    EventToBufferConverter<1> converter(row);

    converter.addEvent(0, 1.0f);
    converter.process(64);
    bool correctOutput = true;
    for (int i = 0; i < 64; ++i)
        correctOutput = correctOutput && row[i] == 1.0f;
    BOOST_CHECK(correctOutput);

    converter.addEvent(0, 0.0f);
    converter.process(48);
    correctOutput = true;
    for (int i = 0; i < 64; ++i)
        correctOutput = correctOutput && row[i] == (i < 48 ? 0.0f : 1.0f);
    BOOST_CHECK(correctOutput);

    for (float& v : row)
        v = 0.0f;
    converter.addEvent(5, 1.0f);
    converter.addEvent(10, 2.0f);
    converter.addEvent(32, 3.0f);
    converter.process(64);
    correctOutput = true;
    for (int i = 0; i < 64; ++i) {
        const float want = i < 5 ? 0.0f : i < 10 ? 1.0f : i < 32 ? 2.0f : 3.0f;
        correctOutput = correctOutput && row[i] == want;
    }
    BOOST_CHECK(correctOutput);
}

BOOST_AUTO_TEST_CASE(TEST_EventToBufferConverter_ModBuffer)
{
    float row[16] = {};
    EventToBufferConverter<4> converter(row);

    converter.addEvent(0, 1.0f);
    converter.process(64);
    bool correctOutput = true;
    for (int i = 0; i < 16; ++i)
        correctOutput = correctOutput && row[i] == 1.0f;
    BOOST_CHECK(correctOutput);

    converter.addEvent(0, 0.0f);
    converter.process(48);
    correctOutput = true;
    for (int i = 0; i < 64; ++i)
        correctOutput = correctOutput && row[i / 4] == (i < 48 ? 0.0f : 1.0f);
    BOOST_CHECK(correctOutput);

    for (float& v : row)
        v = 0.0f;
    converter.addEvent(5, 1.0f);
    converter.addEvent(10, 2.0f);
    converter.addEvent(32, 3.0f);
    converter.process(64);
    correctOutput = true;
    for (int i = 0; i < 64; ++i) {
        const float want = i < 4 ? 0.0f : i < 8 ? 1.0f : i < 32 ? 2.0f : 3.0f;
        correctOutput = correctOutput && row[i / 4] == want;
    }
    BOOST_CHECK(correctOutput);
}
