#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_FileErrors.h"
#include "KT_Files/KT_VirtualFile_KTFile.h"
#include "tests/base/file_test_support.h"
#include "tests/support/TestLog.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace bdata = boost::unit_test::data;
using FileTest::kContent;
using FileTest::readText;
using FileTest::ScratchFolder;
using FileTest::writeText;

namespace {

struct VirtualFileFolder : ScratchFolder {
    VirtualFileFolder()
        : ScratchFolder("virtual-file")
    {
        KT_FileErrors::resetMessageBoxFlagsForTesting();
    }
    std::unique_ptr<KT_VirtualFile_KTFile> openFile(
        const std::string& name, const std::string& text, int mode)
    {
        writeText(*this / name, text);
        return std::make_unique<KT_VirtualFile_KTFile>(KT_File(*this / name), mode, false);
    }
};

struct ErrorFileCase {
    const char* operation;
    int line;
    std::function<void(KT_VirtualFile&)> call;
};
std::ostream& operator<<(std::ostream& s, const ErrorFileCase& c)
{
    return s << c.operation;
}

const ErrorFileCase kErrorFileCases[] = {
    { "getSize", 141, [](KT_VirtualFile& f) { f.getSize(); } },
    { "getDateModified", 142, [](KT_VirtualFile& f) { f.getDateModified(0); } },
    { "seek", 144, [](KT_VirtualFile& f) { f.seek(0, 0); } },
    { "tell", 145, [](KT_VirtualFile& f) { f.tell(); } },
    { "write", 147, [](KT_VirtualFile& f) { f.write("x", 1); } },
    { "getContentBuffer", 148, [](KT_VirtualFile& f) { f.getContentBuffer(); } },
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(VirtualFiles, VirtualFileFolder)

BOOST_AUTO_TEST_CASE(read_mode_gives_the_whole_content_zero_terminated)
{
    auto file = openFile("p.vzp", kContent, KT_VirtualFile_KTFile::kModeRead);
    BOOST_REQUIRE(!file->hasError());
    BOOST_CHECK(file->isOpen());
    BOOST_CHECK(file->canRead());
    const char* content = file->getContentBuffer();
    BOOST_REQUIRE(content != nullptr);
    BOOST_CHECK_EQUAL(std::string(content), kContent);
    BOOST_CHECK_EQUAL(content[19], '\0');
    BOOST_CHECK_EQUAL(file->getSize(), 19);
    BOOST_CHECK_EQUAL(file->getContentBuffer(), content); // the same buffer again
    BOOST_CHECK_EQUAL(file->getChar(0), 'p');
    BOOST_CHECK_EQUAL(file->getChar(-1), 't');
    BOOST_CHECK_EQUAL(file->getChar(-19), 'p');
    BOOST_CHECK_EQUAL(file->getChar(19), '\0');
    BOOST_CHECK_EQUAL(file->getChar(20), '\0');
    BOOST_CHECK_EQUAL(file->getChar(-20), '\0');
    BOOST_CHECK(file->getDateModified(0) > 2000 * 65536);
    BOOST_CHECK_EQUAL(file->getDateModified(1), 0);
}

BOOST_AUTO_TEST_CASE(can_write_on_a_read_file_is_false_and_touches_nothing)
{
    auto file = openFile("r.txt", "abc", KT_VirtualFile_KTFile::kModeRead);
    BOOST_CHECK(!file->canWrite());
    BOOST_CHECK(!file->hasError());
    BOOST_CHECK_EQUAL(readText(*this / "r.txt"), "abc");
}

BOOST_AUTO_TEST_CASE(can_read_on_a_write_file_is_false)
{
    auto file = openFile("w.txt", "abc", KT_VirtualFile_KTFile::kModeWrite);
    BOOST_CHECK(!file->hasError());
    BOOST_CHECK(!file->canRead());
}

BOOST_AUTO_TEST_CASE(write_discards_the_buffer)
{
    auto file = openFile("rw.txt", "abc", KT_VirtualFile_KTFile::kModeReadWrite);
    BOOST_CHECK_EQUAL(std::string(file->getContentBuffer()), "abc");
    BOOST_CHECK(!file->seek(0, KT_VirtualFile::kFromEnd));
    BOOST_CHECK_EQUAL(file->write("XYZ", 3), 3);
    BOOST_CHECK_EQUAL(file->tell(), 6);
    BOOST_CHECK(!file->seek(0, KT_VirtualFile::kFromStart));
    BOOST_CHECK_EQUAL(std::string(file->getContentBuffer()), "abcXYZ");
    BOOST_CHECK_EQUAL(readText(*this / "rw.txt"), "abcXYZ");
    // Origin 2 moves from the current position.
    BOOST_CHECK(!file->seek(2, KT_VirtualFile::kFromStart));
    BOOST_CHECK(!file->seek(1, KT_VirtualFile::kFromCurrent));
    BOOST_CHECK_EQUAL(file->tell(), 3);
}

BOOST_AUTO_TEST_CASE(write_probe_leaves_bytes_unchanged)
{
    // A new, empty file: the probe writes nothing and reports the open, writable file.
    {
        auto file = openFile("empty.txt", "", KT_VirtualFile_KTFile::kModeReadWrite);
        BOOST_CHECK(file->canWrite());
        BOOST_CHECK_EQUAL(readText(*this / "empty.txt"), "");
    }
    // Position moved, no buffer yet: the probe must not shift the bytes.
    {
        auto file = openFile("moved.txt", "0123456789", KT_VirtualFile_KTFile::kModeReadWrite);
        BOOST_CHECK(!file->seek(4, KT_VirtualFile::kFromStart));
        BOOST_CHECK(file->canWrite());
        BOOST_CHECK_EQUAL(file->tell(), 4);
        BOOST_CHECK_EQUAL(readText(*this / "moved.txt"), "0123456789");
    }
    // A buffer taken from a later position holds only the tail: the probe must not write it
    // over the start.
    {
        auto file = openFile("tail.txt", "0123456789", KT_VirtualFile_KTFile::kModeReadWrite);
        BOOST_CHECK(!file->seek(6, KT_VirtualFile::kFromStart));
        BOOST_CHECK_EQUAL(std::string(file->getContentBuffer()), "6789");
        BOOST_CHECK(file->canWrite());
        BOOST_CHECK_EQUAL(readText(*this / "tail.txt"), "0123456789");
    }
}

BOOST_AUTO_TEST_CASE(formatted_writing_and_its_limit)
{
    auto file = openFile("fmt.txt", "", KT_VirtualFile_KTFile::kModeReadWrite);
    {
        ZarnTest::LogCapture log;
        file->fprintf(10, "%d:%s", 42, "abcdef"); // 9 characters: maxLen - 1
        BOOST_CHECK(!log.contains("fprintv: length exceeded maxLen!"));
    }
    BOOST_CHECK_EQUAL(readText(*this / "fmt.txt"), "42:abcdef");
    {
        ZarnTest::LogCapture log;
        file->fprintf(10, "%s", "0123456789");
        BOOST_CHECK(log.contains("fprintv: length exceeded maxLen!: 10 >= 10"));
    }
    {
        ZarnTest::LogCapture log;
        file->fprintf(10, "%s", "abcdefghijklmnopqrstuvwxyz");
        BOOST_CHECK(log.contains("fprintv: length exceeded maxLen!: 26 >= 10"));
    }
    // Over-long texts are cut to maxLen - 1 bytes.
    BOOST_CHECK_EQUAL(readText(*this / "fmt.txt"), "42:abcdef012345678abcdefghi");
}

BOOST_AUTO_TEST_CASE(error_flag_is_sticky_and_neutral)
{
    auto file = openFile("sticky.txt", "abc", KT_VirtualFile_KTFile::kModeReadWrite);
    BOOST_CHECK(file->seek(-5, KT_VirtualFile::kFromStart)); // before the start: fails
    BOOST_CHECK(file->hasError());
    BOOST_CHECK(!file->isOpen());
    BOOST_CHECK(file->seek(0, KT_VirtualFile::kFromStart));
    BOOST_CHECK_EQUAL(file->getSize(), 0);
    BOOST_CHECK_EQUAL(file->tell(), 0);
    BOOST_CHECK(file->getContentBuffer() == nullptr);
    BOOST_CHECK_EQUAL(file->write("x", 1), 0);
    BOOST_CHECK(!file->canRead());
    BOOST_CHECK(!file->canWrite());
    BOOST_CHECK_EQUAL(file->getChar(0), '\0');
    BOOST_CHECK_EQUAL(file->getDateModified(0), 0);
    file->fprintf(64, "never %d", 1);
    BOOST_CHECK_EQUAL(readText(*this / "sticky.txt"), "abc");
}

BOOST_AUTO_TEST_CASE(failed_flag_and_failed_open_start_with_an_error)
{
    writeText(*this / "there.txt", "abc");
    KT_VirtualFile_KTFile flagged(KT_File(*this / "there.txt"), 0, true);
    BOOST_CHECK(flagged.hasError());
    BOOST_CHECK(!flagged.isOpen());

    ZarnTest::LogCapture log;
    KT_VirtualFile_KTFile missing(KT_File(*this / "missing.txt"), 0, false);
    BOOST_CHECK(missing.hasError());
    BOOST_CHECK(!missing.canRead());
    BOOST_CHECK(log.contains("Message box \"k-vz Error 3\": file couldn't be opened "));
}

BOOST_AUTO_TEST_CASE(oversized_content_is_refused)
{
    const std::string big = *this / "big.bin";
    writeText(big, "");
    // A sparse file: no disk space is used.
    BOOST_REQUIRE_EQUAL(::truncate(big.c_str(), KT_VirtualFile_KTFile::kMaxContentBytes + 1), 0);
    KT_VirtualFile_KTFile file(KT_File(big), 0, false);
    BOOST_CHECK(file.getContentBuffer() == nullptr);
    BOOST_CHECK(file.hasError());
}

BOOST_AUTO_TEST_CASE(error_file_answers_queries_and_keeps_text_operations_quiet)
{
    KT_VirtualErrorFile file;
    BOOST_CHECK(file.hasError());
    BOOST_CHECK(!file.isOpen());
    BOOST_CHECK(!file.canRead());
    BOOST_CHECK(!file.canWrite());
    BOOST_CHECK(!file.commit());
    BOOST_CHECK_EQUAL(file.getChar(0), '\0');
    BOOST_CHECK_NO_THROW(file.fprintf(16, "%d", 5));
}

BOOST_DATA_TEST_CASE(error_file_data_operations_assert, bdata::make(kErrorFileCases), c)
{
    KT_VirtualErrorFile file;
    const std::string expected = "Assert failed at kt_files/KT_FileService line "
        + std::to_string(c.line) + ": \"!hasError()\"";
    BOOST_CHECK_EXCEPTION(
        c.call(file), const char*, [&](const char* m) { return std::string(m) == expected; });
}

BOOST_AUTO_TEST_SUITE_END()
