#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_BinaryStateCodec.h"
#include "tests/framework/PresetTextRig.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using ZarnTest::PresetRig;

namespace {

/** After any read: nothing loading, nothing marked, every value finite and in its range; a
 *  whole read leaves the value queue closed (-1), a refused one as it found it. */
void checkConsistent(PresetRig& r, int32_t mode, int32_t selected, int32_t queueBefore,
    const std::string& what)
{
    KT_ParaMan* pm = r.pm;
    BOOST_TEST(pm->mReading == 0, what);
    BOOST_TEST(pm->mLoading == 0, what);
    BOOST_TEST(pm->mReadLevel == -1, what);
    BOOST_TEST(pm->mSelectedModule == selected, what);
    BOOST_TEST(r.noPendingMarks(), what);
    if (!pm->lastReadProblem().empty())
        BOOST_TEST(pm->getHeader()->queueCount == queueBefore, what);
    else if (mode != 2)
        BOOST_TEST(pm->getHeader()->queueCount == -1, what);
    for (int32_t i = 0; i < pm->getNumTableParameters(); ++i) {
        const ParameterInfo& info = r.rig.info(i);
        const int32_t kind = info.type & 0xff;
        if (kind != 0 && kind != 1 && kind != 2 && kind != 5)
            continue;
        const float v = r.rig.value(i);
        BOOST_TEST((std::isfinite(v) && v >= info.minValue && v <= info.maxValue),
            what << ": " << info.longName << " = " << v);
    }
}

/** A copy of exactly the given bytes on the heap, without a terminator behind them. */
void readExact(PresetRig& r, const std::string& text, int32_t mode, int32_t selected)
{
    const std::unique_ptr<char[]> bytes(new char[text.empty() ? 1 : text.size()]);
    std::memcpy(bytes.get(), text.data(), text.size());
    if (mode == 2 && selected != 0) {
        const int32_t before = r.pm->mSelectedModule;
        r.pm->mSelectedModule = selected;
        r.pm->readSetting(bytes.get(), int32_t(text.size()), 2);
        r.pm->mSelectedModule = before;
    } else {
        r.pm->readSetting(bytes.get(), int32_t(text.size()), mode);
    }
}

/** A binary section whose chunks are random, with plausible and implausible headers. */
std::string randomSection(std::mt19937& random)
{
    std::vector<uint8_t> data(size_t(16 + random() % 200), 0);
    for (uint8_t& b : data)
        b = uint8_t(random());
    // Chunk headers at random places, both byte orders, sizes within and beyond the data.
    for (int k = 0; k < 4; ++k) {
        const size_t at = random() % (data.size() - 8);
        std::memcpy(data.data() + at, random() % 2 != 0 ? "cbTK" : "KTbc", 4);
        const int32_t size = int32_t(random() % 64) - (random() % 5 == 0 ? 100 : 0);
        std::memcpy(data.data() + at + 4, &size, 4);
    }
    std::vector<char> encoded(binaryStateTextCapacity(int32_t(data.size())));
    const int32_t length
        = compressBinaryState(encoded.data(), encoded.size(), data.data(), int32_t(data.size()));
    return "\n$$$$" + std::to_string(data.size()) + "\n"
        + std::string(encoded.data(), size_t(length)) + "\n";
}

} // namespace

BOOST_AUTO_TEST_SUITE(PresetTextFuzz)

BOOST_AUTO_TEST_CASE(damaged_texts_leave_the_instance_consistent)
{
    PresetRig r;
    r.osc->setBlock(PresetRig::Label, "hello");
    r.dly->setBlock(1, "ABCDEFGH");
    std::strcpy(r.pm->getMetaText(0), "Ann");
    std::strcpy(r.pm->getMetaText(1), "a 'quoted' */ text");
    r.pm->lockParameter(
        "lock Parameter", std::to_string(PresetRig::g(r.vcf1, PresetRig::Res)).c_str());
    const std::string base = r.state(false, "#pgm=Fuzz");
    const std::string text = base.c_str();
    const int32_t fx = r.fx->getID();

    std::mt19937 random(20240611);
    const char alphabet[] = "#=:'/*<?$\n\r\t -0123456789abcXYZ!@.\\";
    for (int iteration = 0; iteration < 400; ++iteration) {
        std::string damaged = text;
        const int kind = int(random() % 7);
        switch (kind) {
        case 0: // cut anywhere
            damaged.resize(random() % (damaged.size() + 1));
            break;
        case 1: // a few bytes changed
            for (int k = 0; k < 1 + int(random() % 8); ++k) {
                const size_t at = random() % damaged.size();
                damaged[at] = char(random());
            }
            break;
        case 2: // syntax characters sprinkled in
            for (int k = 0; k < 1 + int(random() % 12); ++k) {
                const auto at = std::ptrdiff_t(random() % damaged.size());
                damaged.insert(damaged.begin() + at, alphabet[random() % (sizeof(alphabet) - 1)]);
            }
            break;
        case 3: { // the encoded section damaged
            const size_t section = damaged.find("$$$$");
            for (int k = 0; k < 1 + int(random() % 4); ++k) {
                const size_t at = section + 4 + random() % (damaged.size() - section - 4);
                damaged[at] = alphabet[random() % (sizeof(alphabet) - 1)];
            }
            break;
        }
        case 4: // a section of random chunks in place of the real one
            damaged = damaged.substr(0, damaged.find("\n\n// Section")) + randomSection(random);
            break;
        case 5: { // raw chunks behind the text, the text without its section
            damaged = damaged.substr(0, damaged.find("\n\n// Section"));
            damaged.append(4 - damaged.size() % 4, '\0');
            for (int k = 0; k < 2 + int(random() % 40); ++k) {
                const bool header = random() % 3 == 0;
                damaged += header ? "cbTKKTbc"[random() % 8] : char(random());
            }
            break;
        }
        default: { // long lines, huge counts and numbers
            const char* lines[] = { "#nm=2147483647\n", "#nv=-5\n", "#ms=", "Cut=1e999\n",
                "Wtbl=2147483647\n", "#lock=:::::::::::\n", "#cm=\n", "Tgt=:\n", "'''''\n",
                "$$$$999999999999\n", "/*", "<?", "#defaults=yes\n" };
            for (int k = 0; k < 1 + int(random() % 6); ++k) {
                std::string line = lines[random() % std::size(lines)];
                if (random() % 4 == 0)
                    line = std::string(300 + random() % 200, 'x') + line;
                const size_t at = random() % damaged.size();
                damaged.insert(at, line);
            }
            break;
        }
        }
        const int32_t mode = int32_t(random() % 3);
        const int32_t selected = mode == 2 && random() % 2 == 0 ? fx : 0;
        const std::string what = "iteration " + std::to_string(iteration) + " kind "
            + std::to_string(kind) + " mode " + std::to_string(mode);
        const int32_t queueBefore = r.pm->getHeader()->queueCount;
        readExact(r, damaged, mode, selected);
        checkConsistent(r, mode, 0, queueBefore, what);
    }

    // The instance still reads and writes its own state (damaged texts may have locked other
    // parameters or set a version, which a text never takes back).
    for (int32_t i = 0; i < r.pm->getNumTableParameters(); ++i)
        r.pm->getInfos()[i].flags &= ~KT_PF_Locked;
    r.pm->setVersion(0, true);
    r.read(base, 1);
    BOOST_TEST(r.osc->block(PresetRig::Label).c_str() == std::string("hello"));
    BOOST_TEST(r.dly->block(1) == "ABCDEFGH");
    BOOST_TEST(std::string(r.pm->getMetaText(1)) == "a 'quoted' */ text");
    BOOST_TEST((r.state(false, "#pgm=Fuzz") == base));
}

BOOST_AUTO_TEST_SUITE_END()
