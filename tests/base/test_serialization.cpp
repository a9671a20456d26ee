#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_Serialization.h"
#include "tests/support/TestLog.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::ostringstream& s)
{
    const std::string text = s.str();
    return Bytes(text.begin(), text.end());
}

std::istringstream streamOf(const Bytes& bytes)
{
    return std::istringstream(std::string(bytes.begin(), bytes.end()));
}

std::string assertText(int line)
{
    return "Assert failed at KT_Files/KT_Serialization line " + std::to_string(line)
        + ": \"s.good()\"";
}

auto failsAt(int line)
{
    return [text = assertText(line)](const char* m) { return std::string(m) == text; };
}

// Accepts `room` bytes, then refuses, so a write fails in the middle of a value.
class LimitedBuffer : public std::streambuf {
public:
    explicit LimitedBuffer(size_t room)
        : mStore(room)
    {
        setp(mStore.data(), mStore.data() + room);
    }

private:
    std::vector<char> mStore;
};

// Two values; `failWrite`/`failRead` make the object spoil the stream after its own data.
struct Pair : KT_Serializable {
    int32_t a = 0;
    float b = 0.f;
    bool failWrite = false;
    bool failRead = false;

    int32_t getSerializedSize() const override { return 8; }
    void write(std::ostream& s) const override
    {
        KT_Serialization::writeFloat(KT_Serialization::writeInt(s, a), b);
        if (failWrite)
            s.setstate(std::ios::badbit);
    }
    void read(std::istream& s) override
    {
        KT_Serialization::readFloat(KT_Serialization::readInt(s, a), b);
        if (failRead)
            s.setstate(std::ios::failbit);
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(Serialization)

BOOST_AUTO_TEST_CASE(scalars_are_little_endian_words)
{
    std::ostringstream s;
    KT_Serialization::writeInt(s, -2);
    KT_Serialization::writeFloat(s, 1.0f);
    KT_Serialization::writeUInt(s, 0xDEADBEEFu);
    KT_Serialization::writeInt(s, 0x01020304);
    KT_Serialization::writeFloat(s, -2.5f);
    const Bytes expected { 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0xEF, 0xBE, 0xAD, 0xDE,
        0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x20, 0xC0 };
    const Bytes written = bytesOf(s);
    BOOST_TEST(written == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(calls_chain_and_values_read_back)
{
    const float denormal = std::numeric_limits<float>::denorm_min();
    std::ostringstream out;
    KT_Serialization::writeFloat(
        KT_Serialization::writeUInt(
            KT_Serialization::writeInt(KT_Serialization::writeInt(out, INT32_MIN), INT32_MAX),
            UINT32_MAX),
        denormal);
    KT_Serialization::writeFloat(out, -0.0f);
    KT_Serialization::writeFloat(out, std::numeric_limits<float>::infinity());
    BOOST_TEST(out.str().size() == 24u);

    std::istringstream in(out.str());
    int32_t lo = 0, hi = 0;
    uint32_t u = 0;
    float d = 0.f, negZero = 1.f, inf = 0.f;
    KT_Serialization::readFloat(
        KT_Serialization::readUInt(
            KT_Serialization::readInt(KT_Serialization::readInt(in, lo), hi), u),
        d);
    KT_Serialization::readFloat(KT_Serialization::readFloat(in, negZero), inf);
    BOOST_TEST(lo == INT32_MIN);
    BOOST_TEST(hi == INT32_MAX);
    BOOST_TEST(u == UINT32_MAX);
    BOOST_TEST(std::memcmp(&d, &denormal, 4) == 0);
    BOOST_TEST((negZero == 0.f && std::signbit(negZero)));
    BOOST_TEST(std::isinf(inf));
}

BOOST_AUTO_TEST_CASE(reading_past_the_end_fails_after_the_read_and_keeps_the_value)
{
    // At the very end, and with only part of a value left.
    for (const Bytes& data : { Bytes {}, Bytes { 1, 2, 3 } }) {
        BOOST_TEST_CONTEXT("bytes left " << data.size())
        {
            int32_t i = 77;
            uint32_t u = 78;
            float f = 79.f;
            auto s1 = streamOf(data);
            BOOST_CHECK_EXCEPTION(KT_Serialization::readInt(s1, i), const char*, failsAt(89));
            auto s2 = streamOf(data);
            BOOST_CHECK_EXCEPTION(KT_Serialization::readUInt(s2, u), const char*, failsAt(98));
            auto s3 = streamOf(data);
            BOOST_CHECK_EXCEPTION(KT_Serialization::readFloat(s3, f), const char*, failsAt(107));
            BOOST_TEST(i == 77);
            BOOST_TEST(u == 78u);
            BOOST_TEST(f == 79.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_last_value_of_a_stream_reads_cleanly)
{
    auto s = streamOf(Bytes { 0x2A, 0, 0, 0 });
    int32_t v = 0;
    KT_Serialization::readInt(s, v);
    BOOST_TEST(v == 42);
}

BOOST_AUTO_TEST_CASE(a_bad_stream_fails_the_first_assertion_of_every_function)
{
    Pair object;
    int32_t i = 0;
    uint32_t u = 0;
    float f = 0.f;
    struct Case {
        const char* name;
        int line;
        std::function<void()> call;
    };
    std::ostringstream out;
    out.setstate(std::ios::failbit);
    std::istringstream in(std::string(8, '\0'));
    in.setstate(std::ios::failbit);
    const std::vector<Case> cases {
        { "writeInt", 39, [&] { KT_Serialization::writeInt(out, 1); } },
        { "writeUInt", 47, [&] { KT_Serialization::writeUInt(out, 1); } },
        { "writeFloat", 55, [&] { KT_Serialization::writeFloat(out, 1.f); } },
        { "writeObject", 63, [&] { KT_Serialization::writeObject(out, object); } },
        { "readInt", 87, [&] { KT_Serialization::readInt(in, i); } },
        { "readUInt", 96, [&] { KT_Serialization::readUInt(in, u); } },
        { "readFloat", 105, [&] { KT_Serialization::readFloat(in, f); } },
        { "readObject", 114, [&] { KT_Serialization::readObject(in, object); } },
    };
    for (const Case& c : cases)
        BOOST_TEST_CONTEXT(c.name)
        {
            BOOST_CHECK_EXCEPTION(c.call(), const char*, failsAt(c.line));
        }
    BOOST_TEST(out.str().empty());
}

BOOST_AUTO_TEST_CASE(a_stream_that_fails_during_a_value_fails_the_second_assertion)
{
    struct Case {
        const char* name;
        int line;
        std::function<void(std::ostream&)> call;
    };
    const std::vector<Case> cases {
        { "writeInt", 41, [](std::ostream& s) { KT_Serialization::writeInt(s, 1); } },
        { "writeUInt", 49, [](std::ostream& s) { KT_Serialization::writeUInt(s, 1); } },
        { "writeFloat", 57, [](std::ostream& s) { KT_Serialization::writeFloat(s, 1.f); } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            LimitedBuffer buffer(2);
            std::ostream s(&buffer);
            BOOST_CHECK_EXCEPTION(c.call(s), const char*, failsAt(c.line));
        }
    }
}

BOOST_AUTO_TEST_CASE(objects_write_and_read_through_their_own_operations)
{
    Pair written;
    written.a = -7;
    written.b = 0.25f;
    std::ostringstream out;
    KT_Serialization::writeObject(out, written);
    BOOST_TEST(out.str().size() == size_t(written.getSerializedSize()));

    std::istringstream in(out.str());
    Pair read;
    KT_Serialization::readObject(in, read);
    BOOST_TEST(read.a == -7);
    BOOST_TEST(read.b == 0.25f);
}

BOOST_AUTO_TEST_CASE(an_object_that_spoils_the_stream_fails_the_second_assertion)
{
    Pair object;
    object.failWrite = true;
    std::ostringstream out;
    BOOST_CHECK_EXCEPTION(KT_Serialization::writeObject(out, object), const char*, failsAt(65));

    object.failRead = true;
    std::istringstream in(std::string(8, '\0'));
    BOOST_CHECK_EXCEPTION(KT_Serialization::readObject(in, object), const char*, failsAt(116));
}

BOOST_AUTO_TEST_CASE(a_failed_assertion_is_logged)
{
    ZarnTest::LogCapture log;
    std::istringstream in;
    int32_t v = 0;
    BOOST_CHECK_THROW(KT_Serialization::readInt(in, v), const char*);
    BOOST_TEST(log.contains(assertText(89)));
}

BOOST_AUTO_TEST_SUITE_END()
