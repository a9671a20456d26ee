// Cases of the tuning table: the identity table, the two sections of a tuning text, comments,
// other keys, blanks, line ends and the accepted suffixes.

#include "KT_Files/KT_TuneFile.h"

#include <boost/test/unit_test.hpp>

BOOST_AUTO_TEST_CASE(KT_TuneFile_empty)
{
    KT_TuneFile tf;
    for (int i = 0; i < 128; ++i)
        BOOST_CHECK_EQUAL(tf.getTargetNote(i), (float)i);
}

BOOST_AUTO_TEST_CASE(KT_TuneFile_parse_tun)
{
    KT_TuneFile tf("tun",
        "; Created by a tuning editor\n"
        "; 5 Tone Equal Temperament\n"
        "[Tuning]\n"
        "note 0=-8400\n"
        "note 1=-8160\n"
        "; exact section\n"
        "[Exact Tuning]\n"
        "note 0=-8400.009000\n"
        "note 1=-8160.005000\n");
    // Only the exact value of note 0 lies within the tolerance; the ordinary one does not.
    BOOST_CHECK_CLOSE(tf.getTargetNote(0), -84.00009f, 0.0001f);
    BOOST_CHECK_CLOSE(tf.getTargetNote(1), -81.60005f, 0.0001f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(2), 2);
}

BOOST_AUTO_TEST_CASE(KT_TuneFile_parse_tun_spaces)
{
    KT_TuneFile tf("tun",
        "; Created by a tuning editor\n"
        "[Tuning]\n"
        "note 0= -8400\n"
        "; exact section\n"
        "[Exact Tuning]\n"
        "note 0= -8400.000000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -84.f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), 1.f);
    // Each further text changes only note 0; note 1 keeps its identity value throughout.
    tf.parse("tun",
        "[Tuning]\n"
        "note 0 =-8500\n"
        "; exact section\n"
        "[Exact Tuning]\n"
        "note 0 =-8500.000000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -85.f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), 1.f);
    tf.parse("tun",
        "[Tuning]\n"
        " note 0 =-8500\n"
        "; exact section\n"
        "[Exact Tuning]\n"
        " note 0 =-8500.000000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -85.f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), 1.f);
    tf.parse("tun",
        "[Tuning]\n"
        "  note 0   =    -8600\n"
        "; exact section\n"
        "[Exact Tuning]\n"
        "   note 0   = -8600.000000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -86.f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), 1.f);
}

BOOST_AUTO_TEST_CASE(KT_TuneFile_parse_tun_no_exact)
{
    KT_TuneFile tf("tun",
        "[Tuning]\n"
        "note 0=-8400\n"
        "note 1=-8160\n"
        "; exact section\n");
    BOOST_CHECK_CLOSE(tf.getTargetNote(0), -84.f, 0.0001f);
    BOOST_CHECK_CLOSE(tf.getTargetNote(1), -81.6f, 0.0001f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(2), 2);
}

BOOST_AUTO_TEST_CASE(KT_TuneFile_parse_tun_no_ordinary)
{
    KT_TuneFile tf("tun",
        "[Exact Tuning]\n"
        "note 0=-8400.000000\n"
        "note 1=-8160.000000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -84.f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), -81.6f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(2), 2);
}

BOOST_AUTO_TEST_CASE(KT_TuneFile_parse_tun_other_keys)
{
    KT_TuneFile tf("tun",
        "[Exact Tuning]\n"
        "factory thing=99\n"
        "note 0=-8400.000000\n"
        "string between=\"lalaolo\"\n"
        "function_between=(parameters)\n"
        ";comment inbetween\n"
        "note 1=-8160.000000\n"
        ";note 1=999.00000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -84.f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), -81.6f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(2), 2);
}

BOOST_AUTO_TEST_CASE(KT_TuneFile_parse_tun_notes_in_comments)
{
    KT_TuneFile tf("tun",
        "[Exact Tuning]\n"
        "note 0=-8400.000000\n"
        "note 1=-8160.000000\n"
        ";note 1=999.00000\n"
        ";note 2=12.00000\n");
    BOOST_CHECK_EQUAL(tf.getTargetNote(0), -84.f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(1), -81.6f);
    BOOST_CHECK_EQUAL(tf.getTargetNote(2), 2);
}

BOOST_AUTO_TEST_CASE(KT_TuneFile_parse_tun_line_ends)
{
    KT_TuneFile tf_nl("tun",
        "; Created by a tuning editor\n"
        "; 5 Tone Equal Temperament\n"
        "; exact section\n"
        "[Exact Tuning]\n"
        "note 0=-8400.000000\n"
        "note 1=-8160.000000\n"
        "\n");
    BOOST_CHECK_EQUAL(tf_nl.getTargetNote(0), -84.f);
    BOOST_CHECK_EQUAL(tf_nl.getTargetNote(1), -81.6f);
    BOOST_CHECK_EQUAL(tf_nl.getTargetNote(2), 2);
    KT_TuneFile tf_crnl("tun",
        "; Created by \r\n"
        "a tuning editor\r\n"
        "; 5 Tone Equal Temperament\r\n"
        "; exact section\r\n"
        "[Exact Tuning]\r\n"
        "note 0=-8400.000000\r\n"
        "note 1=-8160.000000\r\n"
        "\r\n");
    BOOST_CHECK_EQUAL(tf_crnl.getTargetNote(0), -84.f);
    BOOST_CHECK_EQUAL(tf_crnl.getTargetNote(1), -81.6f);
    BOOST_CHECK_EQUAL(tf_crnl.getTargetNote(2), 2);
}

BOOST_AUTO_TEST_CASE(KT_TuneFile_get_type)
{
    BOOST_CHECK_EQUAL(KT_TuneFile::isSuffixSupported("tun"), true);
    BOOST_CHECK_EQUAL(KT_TuneFile::isSuffixSupported("TuN"), true);
    BOOST_CHECK_EQUAL(KT_TuneFile::isSuffixSupported(".TuN"), true);
    BOOST_CHECK_EQUAL(KT_TuneFile::isSuffixSupported("msf"), false);
    BOOST_CHECK_EQUAL(KT_TuneFile::isSuffixSupported("MsF"), false);
    BOOST_CHECK_EQUAL(KT_TuneFile::isSuffixSupported("foo"), false);
}
