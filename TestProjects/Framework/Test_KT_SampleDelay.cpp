// Cases of the ring-buffer sample delay: its constructors, reads and writes, the length and mask
// setter with its clamping, and interpolated reads. Eight framework assertions fail on purpose.

#include "KantilFrame/Base/KT_STD.h"
#include "ObjectLibrary/KT_SampleDelay.h"

#include <boost/test/unit_test.hpp>

BOOST_AUTO_TEST_CASE(KT_SampleDelay_empty)
{
    KT_STD::debugPrint("we expect 8 asserts to fail here. that's ok. we're feeding invalide "
                       "parameters to class for testing");
    float lent[16] = {};
    BOOST_CHECK_THROW(delete new KT_SampleDelay(3), const char*);
    BOOST_CHECK_THROW(delete new KT_SampleDelay(0), const char*);
    BOOST_CHECK_THROW(delete new KT_SampleDelay(6, lent), const char*);
    BOOST_CHECK_THROW(delete new KT_SampleDelay(12, lent), const char*);
}

BOOST_AUTO_TEST_CASE(KT_SampleDelay_single)
{
    KT_SampleDelay sd(1);
    BOOST_CHECK_EQUAL(sd.mask, 0);
    BOOST_CHECK_EQUAL(sd.len, 0);
    BOOST_CHECK_EQUAL(sd.max, 1);
    sd.clear();
    sd.write(99);
    BOOST_CHECK_EQUAL(sd.read(), 99);
    BOOST_CHECK_EQUAL(sd.read(88), 99);
    BOOST_CHECK_EQUAL(sd.read_ix(0), 88);
    BOOST_CHECK_EQUAL(sd.readF(0), 88);
}

// The check texts keep the spacing the log reports.
// clang-format off
BOOST_AUTO_TEST_CASE(KT_SampleDelay_integer)
{
    KT_SampleDelay sd(8);
    BOOST_CHECK_EQUAL(sd.mask, 7);
    BOOST_CHECK_EQUAL(sd.len, 7);
    BOOST_CHECK_EQUAL(sd.max, 8);
    for (int i = 0; i < 8; ++i) {
        sd.write(float(i));
        for (int j = 0; j <= i; ++j)
            BOOST_CHECK_EQUAL(sd.read_ix(j), i-j);
    }
    for (int i = 0; i < 8; ++i) {
        sd.write(float(i + 100));
        for (int j = 0; j <= i; ++j)
            BOOST_CHECK_EQUAL(sd.read_ix(j), i-j + 100);
    }
    for (int i = 0; i < 8; ++i) {
        BOOST_CHECK_EQUAL(sd.read( i+1000 ), i + 100);
        BOOST_CHECK_EQUAL(sd.read_ix( 0 ), i+1000);
    }
}

BOOST_AUTO_TEST_CASE(KT_SampleDelay_nonpower_length)
{
    KT_SampleDelay sd(8);
    sd.set(4);
    for (int i = 0; i < 5; ++i) {
        sd.write(float(i));
        for (int j = 0; j <= i; ++j)
            BOOST_CHECK_EQUAL(sd.read_ix(j), i-j);
    }
    for (int i = 0; i < 5; ++i) {
        sd.write(float(i + 100));
        for (int j = 0; j <= i; ++j)
            BOOST_CHECK_EQUAL(sd.read_ix(j), i-j + 100);
    }
    for (int i = 0; i < 5; ++i) {
        BOOST_CHECK_EQUAL(sd.read( i+1000 ), i + 100);
        BOOST_CHECK_EQUAL(sd.read_ix( 0 ), i+1000);
    }
}

// clang-format on

BOOST_AUTO_TEST_CASE(KT_SampleDelay_set)
{
    KT_SampleDelay sd(16);
    struct Row {
        int32_t len;
        int32_t newmask;
        int32_t mask;
        int32_t wantLen;
    };
    const Row rows[] = { { 0, -1, 15, 0 }, { 8, -1, 15, 8 }, { 15, -1, 15, 15 }, { 0, 0, 0, 0 },
        { 7, 7, 7, 7 }, { 15, 15, 15, 15 }, { 3, -1, 15, 3 }, { 7, -1, 15, 7 } };
    for (const Row& r : rows) {
        sd.set(r.len, r.newmask);
        BOOST_CHECK_EQUAL(sd.mask, r.mask);
        BOOST_CHECK_EQUAL(sd.len, r.wantLen);
        BOOST_CHECK_EQUAL(sd.max, 16);
    }
    BOOST_CHECK_THROW(sd.set(-1), const char*);
    BOOST_CHECK_THROW(sd.set(1, 2), const char*);
    BOOST_CHECK_THROW(sd.set(4, 5), const char*);
    BOOST_CHECK_THROW(sd.set(4, 31), const char*);
}

BOOST_AUTO_TEST_CASE(KT_SampleDelay_interpolation)
{
    KT_SampleDelay sd(2);
    BOOST_CHECK_EQUAL(sd.mask, 1);
    BOOST_CHECK_EQUAL(sd.len, 1);
    BOOST_CHECK_EQUAL(sd.max, 2);
    sd.write(5);
    sd.write(6);
    // clang-format off
    BOOST_CHECK_CLOSE(sd.readF( 0), 6.f, 1E-6);
    BOOST_CHECK_CLOSE(sd.readF( 1), 5.f, 1E-6);
    BOOST_CHECK_CLOSE(sd.readF(0.5), 5.5f, 1E-6);
    BOOST_CHECK_CLOSE(sd.readF(0.1), 5.9f, 1E-6);
    BOOST_CHECK_CLOSE(sd.readF( -0), 6.f, 1E-6);
    // clang-format on
}
