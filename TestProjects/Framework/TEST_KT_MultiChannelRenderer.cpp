// Cases of the block renderer: an algorithm that upper-cases whole blocks of text serves two
// calls of 50 and 32 characters, with its four characters of latency carried across them.

#include "ObjectLibrary/DSP/KT_BlockRenderer.h"

#include <boost/test/unit_test.hpp>

#include <cstring>

namespace {

template <typename T> struct UppercaseAlgorithm {
    using Sample = T;
    T* mText = nullptr;
    T* mOutText = nullptr;
    T mBuffer[17] = { 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 0 };

    int32_t getNumSamples() const
    {
        return static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(mText)));
    }
    void processBlocks(int32_t numBlocks)
    {
        for (int32_t i = 0; i < numBlocks * 4; ++i) {
            if (mBuffer[i] >= 97 && mBuffer[i] <= 122)
                mBuffer[i] = static_cast<T>(mBuffer[i] - 32);
        }
    }
};

const char kFirst[] = "wir haben hier einen tollen string, den wir zuerst";
const char kSecond[] = " mal uppercased und dann gleich ";

} // namespace

BOOST_AUTO_TEST_CASE(kt_std_RenderAlgoString)
{
    char mutableString[100];
    UppercaseAlgorithm<char> algorithm;
    algorithm.mText = mutableString;
    algorithm.mOutText = mutableString;
    KT_BlockRenderer<UppercaseAlgorithm<char>> renderer(&algorithm);
    renderer.addChannel(mutableString, mutableString, algorithm.mBuffer, algorithm.mBuffer);

    std::memcpy(mutableString, kFirst, sizeof(kFirst));
    renderer.process();
    BOOST_CHECK_EQUAL(mutableString, "    WIR HABEN HIER EINEN TOLLEN STRING, DEN WIR ZU");
    std::memcpy(mutableString, kSecond, sizeof(kSecond));
    renderer.process();
    BOOST_CHECK_EQUAL(mutableString, "ERST MAL UPPERCASED UND DANN GLE");
}

BOOST_AUTO_TEST_CASE(kt_std_RenderAlgoUChar)
{
    unsigned char mutableString[100];
    UppercaseAlgorithm<unsigned char> algorithm;
    algorithm.mText = mutableString;
    algorithm.mOutText = mutableString;
    KT_BlockRenderer<UppercaseAlgorithm<unsigned char>> renderer(&algorithm);
    renderer.addChannel(mutableString, mutableString, algorithm.mBuffer, algorithm.mBuffer);

    std::memcpy(mutableString, kFirst, sizeof(kFirst));
    renderer.process();
    BOOST_CHECK_EQUAL((char*)mutableString, "    WIR HABEN HIER EINEN TOLLEN STRING, DEN WIR ZU");
    std::memcpy(mutableString, kSecond, sizeof(kSecond));
    renderer.process();
    BOOST_CHECK_EQUAL((char*)mutableString, "ERST MAL UPPERCASED UND DANN GLE");
}
