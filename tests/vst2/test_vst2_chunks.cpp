// The state chunks: bank and program chunks, a round trip through a fresh instance, and chunks
// that are too small, cut short or not a state at all.

#include "tests/support/TestLog.h"
#include "tests/vst2/ChunkData.h"
#include "tests/vst2/VstTestHost.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using namespace Vst2Test;
using namespace KT_Vst;

namespace {

/** A chunk up to its binary section (the first "$$$$"). */
std::string textPart(const std::string& chunk)
{
    return chunk.substr(0, chunk.find("$$$$"));
}

/** Text parameters of the state's binary section, by their key in the text. */
const char* const kDataTexts[] = { "PFold", "PFile", "MidiA", "MidiP", "DFold" };

/** `text` in an area of `room` bytes: the text cut to leave a terminator, then zeros. */
std::string inArea(const std::string& text, size_t room)
{
    std::string area = text.substr(0, room - 1);
    area.resize(room, '\0');
    return area;
}

/** A fresh instance's bank chunk with the data text `key` set to `text`. */
std::string chunkWithText(const std::string& key, const std::string& text)
{
    Instance source;
    ChunkData data(source.chunk());
    BOOST_REQUIRE(data.valid());
    const std::string area = data.bytes(key);
    BOOST_REQUIRE(!area.empty());
    data.setBytes(key, inArea(text, area.size()));
    return data.chunk();
}

/** The instance still plays a note with finite, audible output. */
void playsFinite(Instance& instance)
{
    std::vector<float> left, right;
    instance.send({ { 0x90, 60, 100, 0 } });
    instance.render(4800, left, right);
    instance.send({ { 0x80, 60, 0, 0 } });
    bool finite = true;
    for (size_t i = 0; i < left.size(); ++i)
        finite = finite && std::isfinite(left[i]) && std::isfinite(right[i]);
    BOOST_TEST(finite);
}

/** A changed instance: a few published parameters moved and a program name set by a chunk. */
std::string changedBankChunk(const std::string& programName)
{
    Instance source;
    for (int32_t i = 0; i < source.effect()->numParams; i += 5)
        source.set(i, source.get(i) > 0.5f ? 0.f : 1.f);
    std::string chunk = source.chunk();
    const size_t lineEnd = chunk.find('\n');
    return "#pgm=" + programName + chunk.substr(lineEnd);
}

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2Chunks)

BOOST_AUTO_TEST_CASE(bank_chunk_of_a_fresh_instance)
{
    Instance instance;
    const std::string chunk = instance.chunk();
    BOOST_TEST(chunk.substr(0, 16) == "#pgm=initialize\n");
    BOOST_TEST(chunk.find("#KT=Zarn") != std::string::npos);
    // The program chunk is the state text alone.
    const std::string program = instance.chunk(true);
    BOOST_TEST(program.substr(0, 5) != "#pgm=");
    BOOST_TEST(chunk.find(program.substr(0, 40)) != std::string::npos);
}

BOOST_AUTO_TEST_CASE(round_trip_through_a_fresh_instance)
{
    const std::string saved = changedBankChunk("Round Trip");
    Instance first;
    BOOST_TEST(first.setChunk(saved) == 1);
    const std::string written = first.chunk();
    const std::vector<float> values = publishedValues(first);

    Instance second;
    const std::vector<float> fresh = publishedValues(second);
    BOOST_TEST(second.setChunk(written) == 1);
    BOOST_TEST(second.programName() == "Round Trip");
    BOOST_TEST(second.chunk() == written);
    BOOST_TEST(publishedValues(second) == values, boost::test_tools::per_element());
    BOOST_TEST(values != fresh); // the chunk did carry a change
}

BOOST_AUTO_TEST_CASE(program_chunk_keeps_the_program_name)
{
    Instance source;
    for (int32_t i = 0; i < source.effect()->numParams; i += 3)
        source.set(i, 1.f);
    const std::string program = source.chunk(true);
    const std::vector<float> values = publishedValues(source);
    Instance target;
    std::string name = "Keep Me";
    target.dispatch(kEffSetProgramName, 0, 0, name.data());
    BOOST_TEST(target.setChunk(program, true) == 1);
    BOOST_TEST(target.programName() == "Keep Me");
    BOOST_TEST(publishedValues(target) == values, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(long_program_names_are_shown_cut)
{
    Instance instance;
    const std::string name(30, 'n');
    instance.setChunk(changedBankChunk(name));
    BOOST_TEST(instance.programName() == std::string(20, 'n') + "...");
    // The bank chunk carries the name as the host sees it.
    BOOST_TEST(instance.chunk().substr(0, 29) == "#pgm=" + std::string(20, 'n') + "...\n");
}

BOOST_AUTO_TEST_CASE(a_name_line_ending_in_cr_lf_keeps_the_cr)
{
    Instance instance;
    instance.setChunk(changedBankChunk("Lead\r"));
    BOOST_TEST(instance.programName() == "Lead\r");
}

BOOST_AUTO_TEST_CASE(the_name_that_stands_for_none)
{
    Instance instance;
    const size_t logged = pluginLogText().size();
    instance.setChunk(changedBankChunk("..."));
    BOOST_TEST(pluginLogText().find("Program Name is ...", logged) != std::string::npos);
}

BOOST_DATA_TEST_CASE(chunks_of_eight_bytes_or_less_change_nothing,
    bdata::make({ 0, 1, 5, 8 }), size)
{
    Instance instance;
    instance.setChunk(changedBankChunk("Before"));
    const std::string before = instance.chunk();
    const std::string small = std::string("#pgm=X\n#KT=Zarn\n").substr(0, size_t(size));
    BOOST_TEST(instance.setChunk(small) == 1);
    BOOST_TEST(instance.dispatch(kEffSetChunk, 0, 100, nullptr) == 1); // no data
    BOOST_TEST(instance.chunk() == before);
    BOOST_TEST(instance.programName() == "Before");
}

BOOST_AUTO_TEST_CASE(a_name_line_without_line_feed)
{
    Instance instance;
    // Nothing but the name line, cut before its line feed: an exactly sized block.
    BOOST_TEST(instance.setChunk("#pgm=" + std::string(600, 'q')) == 1);
    BOOST_TEST(instance.programName() == std::string(20, 'q') + "...");
    playsFinite(instance);
}

BOOST_AUTO_TEST_CASE(truncated_chunks_load_what_they_can)
{
    const std::string whole = changedBankChunk("Whole");
    Instance instance;
    for (size_t cut = 9; cut < whole.size(); cut += whole.size() / 23 + 1) {
        BOOST_TEST_CONTEXT("cut at " << cut)
        {
            BOOST_TEST(instance.setChunk(whole.substr(0, cut)) == 1);
            BOOST_TEST(!instance.chunk().empty());
        }
    }
    playsFinite(instance);
    // A whole chunk afterwards restores the patch text, the data texts and every published
    // value. (Not all of the binary section: it also holds what the instance's own running
    // sets, such as its render slice.)
    instance.setChunk(whole);
    Instance reference;
    reference.setChunk(whole);
    const std::string written = instance.chunk();
    const std::string expected = reference.chunk();
    BOOST_TEST(textPart(written) == textPart(expected));
    for (const char* key : kDataTexts)
        BOOST_TEST(ChunkData(written).bytes(key) == ChunkData(expected).bytes(key), key);
    BOOST_TEST(publishedValues(instance) == publishedValues(reference),
        boost::test_tools::per_element());
}

BOOST_DATA_TEST_CASE(data_texts_come_back_through_a_fresh_instance, bdata::make(kDataTexts), key)
{
    const std::string text = "...initialize.vzp...";
    const std::string saved = chunkWithText(key, text);
    Instance first;
    first.setChunk(saved);
    const std::string written = first.chunk();
    const std::string area = ChunkData(written).bytes(key);
    BOOST_TEST(area == inArea(text, area.size()));

    Instance second;
    second.setChunk(written);
    BOOST_TEST(second.chunk() == written);
}

BOOST_DATA_TEST_CASE(a_shorter_text_leaves_nothing_of_the_one_before, bdata::make(kDataTexts), key)
{
    // An older state may carry a text in a chunk shorter than the parameter's area.
    const std::string longer = chunkWithText(key, "/home/player/patches/initialize.vzp");
    ChunkData shorter(longer);
    shorter.setBytes(key, std::string("k-vz\0", 5));
    Instance instance;
    instance.setChunk(longer);
    instance.setChunk(shorter.chunk());
    const std::string written = instance.chunk();
    const std::string area = ChunkData(written).bytes(key);
    BOOST_TEST(area == inArea("k-vz", area.size()));

    Instance fresh;
    fresh.setChunk(written);
    BOOST_TEST(fresh.chunk() == written);
}

/** Ways a state lacks a data parameter's text. */
struct MissingData {
    const char* what;
    std::string (*strip)(const std::string& chunk, const std::string& key);
};
std::ostream& operator<<(std::ostream& os, const MissingData& c)
{
    return os << c.what;
}
const MissingData kMissingData[] = {
    { "no line", [](const std::string& chunk, const std::string& key) {
         std::string text = chunk;
         const size_t line = text.find("\n" + key + "=");
         return line == std::string::npos ? text
                                          : text.erase(line + 1, text.find('\n', line + 1) - line);
     } },
};

BOOST_DATA_TEST_CASE(a_state_without_a_data_text_gives_it_its_default,
    bdata::make(kMissingData) * bdata::make(kDataTexts), missing, key)
{
    const std::string withText = chunkWithText(key, "...initialize.vzp...");
    Instance instance;
    instance.setChunk(withText);
    BOOST_REQUIRE(ChunkData(instance.chunk()).bytes(key).substr(0, 5) == "...in");

    // The same state without the text: the instance then holds what a fresh one loading it
    // does. (The rest of the binary section is not compared: the voices' trim pots of a state
    // that lacks them stay each instance's own random ones.)
    const std::string without = missing.strip(withText, key);
    BOOST_REQUIRE(without != withText);
    instance.setChunk(without);
    Instance reference;
    reference.setChunk(without);
    const std::string written = instance.chunk();
    const std::string expected = reference.chunk();
    BOOST_TEST(ChunkData(written).bytes(key) == ChunkData(expected).bytes(key));
    BOOST_TEST(textPart(written) == textPart(expected));
}

BOOST_DATA_TEST_CASE(a_state_cut_before_its_binary_section_is_refused_and_keeps_the_patch,
    bdata::make(kDataTexts), key)
{
    // Its lines name data texts, but the section that holds them is missing: every data line the
    // writer writes adds to that section, so the state was cut. The patch stays as it was.
    const std::string withText = chunkWithText(key, "...initialize.vzp...");
    Instance instance;
    instance.setChunk(withText);
    const std::string before = instance.chunk();
    BOOST_REQUIRE(ChunkData(before).bytes(key).substr(0, 5) == "...in");
    instance.setChunk(textPart(withText));
    const std::string after = instance.chunk();
    BOOST_TEST(ChunkData(after).bytes(key) == ChunkData(before).bytes(key));
    BOOST_TEST(textPart(after) == textPart(before));
}

BOOST_AUTO_TEST_CASE(a_damaged_binary_section_is_reported_in_the_log_not_on_standard_output)
{
    // A host may keep standard output as its protocol channel.
    Instance source;
    std::string chunk = source.chunk();
    const size_t checksum = chunk.rfind('=');
    BOOST_REQUIRE(checksum != std::string::npos && checksum > chunk.find("$$$$"));
    chunk[checksum + 1] = chunk[checksum + 1] == '1' ? '2' : '1';
    Instance instance;
    const size_t logged = pluginLogText().size();
    const std::string printed = ZarnTest::captureStdout([&] { instance.setChunk(chunk); });
    BOOST_TEST(printed.empty(), printed);
    BOOST_TEST(pluginLogText().find("Checksum mismatch", logged) != std::string::npos);
    playsFinite(instance);
}

BOOST_AUTO_TEST_CASE(random_bytes_never_crash)
{
    std::mt19937 random(7114);
    Instance instance;
    for (int k = 0; k < 40; ++k) {
        std::string bytes(size_t(9 + random() % 3000), '\0');
        for (char& b : bytes)
            b = char(random());
        if (k % 4 == 0)
            bytes.replace(0, 5, "#pgm=");
        BOOST_TEST(instance.setChunk(bytes) == 1);
    }
    BOOST_TEST(!instance.chunk().empty());
    playsFinite(instance);
}

BOOST_AUTO_TEST_SUITE_END()
