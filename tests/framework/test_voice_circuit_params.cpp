// Parameter records, value lists, storage and modulation sources of the voice circuit in its
// parameter sets: the full set, the product's reduced set and the two small sets.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "tests/framework/ModuleRigSupport.h"
#include "tests/framework/VoiceCircuitEngage.h"
#include "tests/support/TestLog.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using VoiceEngage::Fixture;
using VoiceEngage::Setup;
using ZarnTest::RecordCase;
namespace bdata = boost::unit_test::data;

namespace {

/** A full-set circuit as the framework builds it without the product's switches. */
Setup fullSet()
{
    Setup setup;
    setup.reduced = false;
    setup.continuousEnvOption = false;
    setup.countTable = false;
    setup.modeNames = false;
    return setup;
}

/** The record of own parameter `own`. */
ParameterInfo* ownRecord(KT_VoiceCircuit& vc, int32_t own)
{
    return vc.getParameterInfo(vc.getNumCircuitParameters() + own);
}

/** The value list of own parameter `own` as texts. */
std::vector<std::string> ownValues(KT_VoiceCircuit& vc, int32_t own)
{
    KT_ValueText* list = nullptr;
    const int32_t count = vc.getValueList(vc.getNumCircuitParameters() + own, &list);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < count && list != nullptr; ++i)
        texts.emplace_back(list[i].text);
    return texts;
}

/** Checks the record of own parameter `c.index`; `info` must exist. */
void checkOwnRecord(const ParameterInfo* info, const RecordCase& c)
{
    BOOST_REQUIRE(info != nullptr);
    ZarnTest::checkRecord(*info, c);
    BOOST_TEST(std::string(info->unitText).empty());
}

const RecordCase kFullRecords[] = {
    { 0, "Voices", "Voices", 0, 0, 2, 1, 0x84 },
    { 1, "Voicing", "Voice Stack", 0, 1, 8, 1, 0x84 },
    { 2, "Mode", "Mode", 0, 0, 4, 0, 0xA4 },
    { 3, "PortaM", "GlideMode", 0, 0, 1, 0, 0xA4 },
    { 4, "Porta", "Glide", 1, 0, 100, 0, 0xF },
    { 5, "Porta2", "Glide2", 1, -100, 100, 0, 0xF },
    { 6, "PRange", "PortaRange", 1, 0, 100, 100, 0xF },
    { 7, "PB", "PitchBend Up", 0, 0, 26, 2, 0x80 },
    { 8, "PBD", "PitchBend Down", 0, 0, 26, 2, 0x80 },
    { 9, "Drft", "Drift", 0, 0, 1, 1, 0 },
    { 10, "MTunS", "TuningMode", 0, 0, 1, 0, 0 },
    { 11, "MTunN", "Tuning", 0x604, 0, 64, 0, 0x8000080 },
    { 12, "MTunT", "TuningTable", 0x104, 0, 512, 1, 0x80 },
    { 13, "Trsp", "Transpose", 0, -24, 24, -12, 0 },
    { 14, "FTun", "FineTuneCents", 1, -100, 100, 0, 0 },
    { 15, "Vc1", "Voice1", 1, -24, 24, 0, 0 },
    { 16, "Vc2", "Voice2", 1, -24, 24, 0, 0 },
    { 17, "Vc3", "Voice3", 1, -24, 24, 0, 0 },
    { 18, "Vc4", "Voice4", 1, -24, 24, 0, 0 },
    { 19, "Vc5", "Voice5", 1, -24, 24, 0, 0 },
    { 20, "Vc6", "Voice6", 1, -24, 24, 0, 0 },
    { 21, "Vc7", "Voice7", 1, -24, 24, 0, 0 },
    { 22, "Vc8", "Voice8", 1, -24, 24, 0, 0 },
    { 23, "Prior", "Note Priority", 0, 0, 2, 0, 0 },
    { 24, "MuCore", "MultiCore", 0, 0, 1, 0, 0x8080 },
    { 25, "ContEn", "ContinuousEnv", 0, 0, 1, 0, 0 },
    { 26, "RNote", "Internal Note", 0, 0, 127, 0, 0x100 },
    { 27, "RVel", "Internal Velocity", 0, 0, 127, 0, 0x180 },
    { 28, "KeyP", "KeyPressed", 0x104, 0, 16, 1, 0x400 },
    { 29, "rMW", "Internal ModWheel", 1, 0, 100, 0, 0x80 },
    { 30, "mMW", "ModWheel Meter", 3, 0, 100, 0, 0 },
    { 31, "rPW", "Internal PitchWheel", 1, -100, 100, 0, 0x80 },
    { 32, "mPW", "PitchWheel Meter", 3, -100, 100, 0, 0 },
    { 33, "ArSc", "Arp Sync", 0, 0, 16, 4, 0 },
    { 34, "ArOrd", "Arp Order", 0, 0, 1, 0, 0 },
    { 35, "ArLp", "Arp Loop", 0, 0, 3, 0, 0 },
    { 36, "ArOct", "Arp Octave", 0, 0, 2, 1, 0 },
    { 37, "ArLL", "Arp Loop Length", 0, 1, 16, 16, 0 },
    { 38, "ArTr", "Arp Glide", 0, 0, 1, 0, 0 },
    { 39, "ArRun", "Arp Running", 3, 0, 15, 0, 0 },
    { 40, "Agte1", "Arp Gate1", 0, 0, 5, 2, 0 },
    { 47, "Atrp2", "Arp Transpose2", 0, -12, 12, 0, 0 },
    { 54, "Avoc3", "Arp Voices3", 0, 0, 6, 1, 0 },
    { 56, "Amod3", "Arp Step Control3", 0, 0, 3, 0, 0 },
    { 129, "AMDpt15", "Arp Step Mod15", 1, -100, 100, 0, 0x7 },
    { 133, "Amul16", "Arp Duration16", 0, 1, 4, 1, 0 },
    { 134, "Amod16", "Arp Step Control16", 0, 0, 3, 0, 0 },
    { 135, "AMDpt16", "Arp Step Mod16", 1, -100, 100, 0, 0x7 },
};

/** The records of the product's set that differ from the full set, and the variants it uses. */
const RecordCase kCircuitProductRecords[] = {
    { 0, "Voices", "Voices", 0, 0, 7, 5, 0x84 },
    { 2, "Mode", "Mode", 0, 0, 4, 0, 0x84 },
    { 6, "PRange", "GlideRange", 1, 0, 100, 100, 0xF },
    { 7, "PB", "PitchBend Up", 0, 0, 26, 2, 0x84 },
    { 8, "PBD", "PitchBend Down", 0, 0, 26, 2, 0x84 },
    { 13, "Trsp", "Transpose", 0, -24, 24, -12, 0x4 },
    { 14, "FTun", "FineTuneCents", 1, -100, 100, 0, 0x4 },
    { 23, "Prior", "Note Priority", 0, 0, 2, 0, 0x80 },
    { 25, "ContEn", "ContinuousEnv", 0, 0, 1, 1, 0x80 },
    { 26, "RNote", "InternalNote", 0, 0, 127, 0, 0x100 },
    { 27, "RVel", "InternalVel", 0, 0, 127, 0, 0x180 },
    { 32, "mPW", "PitchWheel Meter", 3, -100, 100, 0, 0 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(VoiceCircuitParams)

BOOST_DATA_TEST_CASE(full_set_records, bdata::make(kFullRecords), c)
{
    Fixture f(fullSet());
    checkOwnRecord(ownRecord(f.vc(), c.index), c);
}

BOOST_DATA_TEST_CASE(product_set_records, bdata::make(kCircuitProductRecords), c)
{
    Fixture f;
    checkOwnRecord(ownRecord(f.vc(), c.index), c);
}

struct SetCase {
    const char* name;
    Setup setup;
    int32_t own;
    int32_t sources;
};
std::ostream& operator<<(std::ostream& os, const SetCase& c)
{
    return os << c.name;
}

Setup threeModeSet()
{
    Setup s = fullSet();
    s.threeModeSet = true;
    return s;
}
Setup constantSet()
{
    Setup s = fullSet();
    s.constantSource = true;
    return s;
}

const SetCase kSetCases[] = {
    { "full", fullSet(), 136, 9 },
    { "product", Setup {}, 33, 8 },
    { "three modes", threeModeSet(), 15, 4 },
    { "constant source", constantSet(), 15, 5 },
};

BOOST_DATA_TEST_CASE(each_set_has_its_parameter_and_source_counts, bdata::make(kSetCases), c)
{
    Fixture f(c.setup);
    KT_VoiceCircuit& vc = f.vc();
    BOOST_TEST(vc.getNumOwnParameters() == c.own);
    BOOST_TEST(vc.getNumParameters(false) == vc.getNumCircuitParameters() + c.own);
    BOOST_TEST(vc.getNumModSources() == c.sources);
    BOOST_TEST(ownRecord(vc, c.own - 1) != nullptr);
    BOOST_TEST(ownRecord(vc, c.own) == nullptr);
    BOOST_TEST(vc.getParameterPointer(vc.getNumCircuitParameters() + c.own) == nullptr);
    // The parameter manager found every record of the set under the module's short name.
    BOOST_TEST(f.index("Voices") >= 0);
    BOOST_TEST(f.index("Mode") >= 0);
}

BOOST_AUTO_TEST_CASE(step_records_share_one_scratch_record)
{
    Fixture f(fullSet());
    KT_VoiceCircuit& vc = f.vc();
    ParameterInfo* first = ownRecord(vc, 40);
    const std::string firstName = first->shortName;
    ParameterInfo* second = ownRecord(vc, 135);
    // The second call formats into the same record: the first result must be copied before.
    BOOST_TEST(first == second);
    BOOST_TEST(firstName == "Agte1");
    BOOST_TEST(std::string(second->shortName) == "AMDpt16");
    BOOST_TEST(second->ParamID == 135);
}

struct ListCase {
    const char* name;
    bool product;
    int32_t own;
    std::vector<std::string> values;
};
std::ostream& operator<<(std::ostream& os, const ListCase& c)
{
    return os << c.name;
}

std::vector<std::string> numbers(int32_t from, int32_t to)
{
    std::vector<std::string> texts;
    for (int32_t i = from; i <= to; ++i)
        texts.push_back(std::to_string(i));
    return texts;
}
std::vector<std::string> bendRanges()
{
    std::vector<std::string> texts = numbers(0, 24);
    texts.push_back("36");
    texts.push_back("48");
    return texts;
}

const ListCase kListCases[] = {
    { "product Voices", true, 0, { "2", "3", "4", "5", "6", "8", "12", "16" } },
    { "product Mode", true, 2, { "poly", "mono", "legato", "duo", "poly2" } },
    { "full Voices", false, 0, { "few", "medium", "many" } },
    { "full Mode", false, 2, { "poly", "retrigger", "legato", "arpeggiator", "duo" } },
    { "GlideMode", false, 3, { "time", "rate" } },
    { "PitchBend Up", false, 7, bendRanges() },
    { "PitchBend Down", true, 8, bendRanges() },
    { "Note Priority", true, 23, { "last", "lowest", "highest" } },
    { "Arp Sync", false, 33,
        { "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "1/32 dot", "1/16 dot", "1/8 dot",
            "1/4 dot", "1/2 dot", "1/16 trip", "1/8 trip", "1/4 trip", "1/2 trip", "1/1 trip" } },
    { "Arp Order", false, 34, { "by note", "as played" } },
    { "Arp Loop", false, 35, { "F -->", "B <--", "FB <->", "BF >-<" } },
    { "Arp Transpose5", false, 40 + 6 * 4 + 1, numbers(-12, 12) },
    { "Arp Step Control9", false, 40 + 6 * 8 + 4, { "next", "same", "first", "last" } },
    { "Drift has none", false, 9, {} },
    { "Arp Gate has none", false, 40, {} },
    { "Transpose has none", true, 13, {} },
};

BOOST_DATA_TEST_CASE(value_lists, bdata::make(kListCases), c)
{
    Fixture f(c.product ? Setup {} : fullSet());
    BOOST_TEST(ownValues(f.vc(), c.own) == c.values, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(three_mode_set_has_the_three_value_mode)
{
    Fixture f(threeModeSet());
    checkOwnRecord(ownRecord(f.vc(), 2), { 2, "Mode", "Mode", 0, 0, 2, 0, 0x84 });
    const std::vector<std::string> expected = { "poly", "mono", "legato" };
    BOOST_TEST(ownValues(f.vc(), 2) == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(reduced_set_without_names_has_the_four_value_mode)
{
    Setup setup;
    setup.modeNames = false;
    Fixture f(setup);
    const std::vector<std::string> expected = { "poly", "mono", "legato", "duo" };
    BOOST_TEST(ownValues(f.vc(), 2) == expected, boost::test_tools::per_element());
    // A parameter without a list hands out a null list rather than leaving the caller's.
    KT_ValueText kept {};
    KT_ValueText* list = &kept;
    BOOST_TEST(f.vc().getValueList(f.vc().getNumCircuitParameters() + 9, &list) == 0);
    BOOST_TEST(list == nullptr);
}

BOOST_AUTO_TEST_CASE(the_product_mode_reads_back_by_name)
{
    Fixture f;
    f.set("Mode", 4.f);
    BOOST_TEST(
        std::string(f.product->parameterAccess().getValueText(f.index("Mode"), false)) == "poly2");
    f.set("Voices", 5.f);
    BOOST_TEST(
        std::string(f.product->parameterAccess().getValueText(f.index("Voices"), false)) == "8");
}

BOOST_AUTO_TEST_CASE(storage_holds_integers_floats_and_blocks)
{
    Fixture f(fullSet());
    KT_VoiceCircuit& vc = f.vc();
    const int32_t base = vc.getNumCircuitParameters();
    KT_VoiceParams* p = vc.getParams();
    BOOST_REQUIRE(p != nullptr);
    // The block of the values is aligned for its pointer member.
    BOOST_TEST(reinterpret_cast<uintptr_t>(p) % alignof(KT_VoiceParams) == 0u);

    f.set("Voicing", 3.f);
    BOOST_TEST(p->voicing == 3);
    f.set("FTun", 42.5f);
    BOOST_TEST(p->fineTuneCents == 42.5f);
    BOOST_TEST(
        vc.getParameterPointer(base + KT_VoiceCircuit::kGlide) == static_cast<void*>(&p->glide));
    f.set("Vc3", -7.f);
    BOOST_TEST(p->voiceDetune[2] == -7.f);
    f.set("Trsp", 5.f);
    BOOST_TEST(p->transpose == 5);
    f.set("ArLL", 9.f);
    BOOST_TEST(p->arpLoopLength == 9);
    f.set("Atrp4", -3.f);
    BOOST_TEST(vc.getArpStep(3).transpose == -3);
    BOOST_TEST(vc.getParameterPointer(base + 135) == static_cast<void*>(&vc.getArpStep(15).mod));
    BOOST_TEST(vc.getParameterPointer(base + 130) == static_cast<void*>(&vc.getArpStep(15).gate));

    // Tuning table: identity after set-up, one float per key.
    auto* table = static_cast<float*>(vc.getParameterPointer(base + KT_VoiceCircuit::kTuningTable));
    BOOST_REQUIRE(table == p->tuningTable);
    for (int32_t key = 0; key < 128; ++key)
        BOOST_TEST(table[key] == float(key));
    BOOST_TEST(vc.getParameterPointer(base + KT_VoiceCircuit::kKeyPressed)
        == static_cast<void*>(p->keyPressed));
    BOOST_TEST(vc.getParameterPointer(base + KT_VoiceCircuit::kTuning)
        == static_cast<void*>(p->tuningName));

    // The tuning's name and table arrive as complex values.
    const std::string name = "just";
    f.product->getParaMan()->setParameterValueComplex(
        f.index("MTunN"), name.c_str(), int32_t(name.size() + 1));
    BOOST_TEST(std::string(p->tuningName) == name);
    float pitches[128];
    for (int32_t key = 0; key < 128; ++key)
        pitches[key] = float(key) + 0.5f;
    f.product->getParaMan()->setParameterValueComplex(
        f.index("MTunT"), pitches, int32_t(sizeof(pitches)));
    BOOST_TEST(p->tuningTable[64] == 64.5f);

    // A preset that carries no tuning returns both to their defaults (the reader asks the module).
    KT_AudioObject& module = vc;
    BOOST_TEST(module.resetComplexParameter(base + KT_VoiceCircuit::kTuningTable));
    BOOST_TEST(module.resetComplexParameter(base + KT_VoiceCircuit::kTuning));
    BOOST_TEST(p->tuningTable[64] == 64.f);
    BOOST_TEST(p->tuningTable[127] == 127.f);
    BOOST_TEST(std::string(p->tuningName).empty());
    BOOST_TEST(!module.resetComplexParameter(base + KT_VoiceCircuit::kKeyPressed));
}

/** Own parameter and the field of `KT_VoiceParams` that holds its value. */
struct VoiceParamField {
    int32_t own;
    std::size_t offset;
};

constexpr std::size_t kDetuneOffset = offsetof(KT_VoiceParams, voiceDetune);
/** Every own parameter whose value lies in the parameter block (all but the wheels and steps). */
const VoiceParamField kVoiceParamFields[] = {
    { 0, offsetof(KT_VoiceParams, voices) },
    { 1, offsetof(KT_VoiceParams, voicing) },
    { 2, offsetof(KT_VoiceParams, mode) },
    { 3, offsetof(KT_VoiceParams, glideMode) },
    { 4, offsetof(KT_VoiceParams, glide) },
    { 5, offsetof(KT_VoiceParams, glide2) },
    { 6, offsetof(KT_VoiceParams, glideRange) },
    { 7, offsetof(KT_VoiceParams, pitchBendUp) },
    { 8, offsetof(KT_VoiceParams, pitchBendDown) },
    { 9, offsetof(KT_VoiceParams, drift) },
    { 10, offsetof(KT_VoiceParams, tuningMode) },
    { 11, offsetof(KT_VoiceParams, tuningName) },
    { 12, offsetof(KT_VoiceParams, tuningTable) },
    { 13, offsetof(KT_VoiceParams, transpose) },
    { 14, offsetof(KT_VoiceParams, fineTuneCents) },
    { 15, kDetuneOffset },
    { 16, kDetuneOffset + 1 * sizeof(float) },
    { 17, kDetuneOffset + 2 * sizeof(float) },
    { 18, kDetuneOffset + 3 * sizeof(float) },
    { 19, kDetuneOffset + 4 * sizeof(float) },
    { 20, kDetuneOffset + 5 * sizeof(float) },
    { 21, kDetuneOffset + 6 * sizeof(float) },
    { 22, kDetuneOffset + 7 * sizeof(float) },
    { 23, offsetof(KT_VoiceParams, notePriority) },
    { 24, offsetof(KT_VoiceParams, multiCore) },
    { 25, offsetof(KT_VoiceParams, continuousEnv) },
    { 26, offsetof(KT_VoiceParams, internalNote) },
    { 27, offsetof(KT_VoiceParams, internalVelocity) },
    { 28, offsetof(KT_VoiceParams, keyPressed) },
    { 33, offsetof(KT_VoiceParams, arpSync) },
    { 34, offsetof(KT_VoiceParams, arpOrder) },
    { 35, offsetof(KT_VoiceParams, arpLoop) },
    { 36, offsetof(KT_VoiceParams, arpOctave) },
    { 37, offsetof(KT_VoiceParams, arpLoopLength) },
    { 38, offsetof(KT_VoiceParams, arpGlide) },
    { 39, offsetof(KT_VoiceParams, arpRunning) },
};

/** The six parameters of step s (own 40 + 6 s + k), in their order k. */
const std::size_t kArpStepFieldOffsets[6] = { offsetof(KT_ArpStep, gate),
    offsetof(KT_ArpStep, transpose), offsetof(KT_ArpStep, voices), offsetof(KT_ArpStep, duration),
    offsetof(KT_ArpStep, control), offsetof(KT_ArpStep, mod) };

/**
 * Where own parameter `own` keeps its value: in the parameter block (params, null before
 * set-up), beside the first wheel, or in the step table. Null for an own index that has none.
 */
const void* expectedOwnPointer(KT_VoiceCircuit& vc, const KT_VoiceParams* params,
    const void* firstWheel, int32_t own)
{
    if (own >= KT_VoiceCircuit::kInternalModWheel && own <= KT_VoiceCircuit::kPitchWheelMeter)
        return static_cast<const float*>(firstWheel) + (own - KT_VoiceCircuit::kInternalModWheel);
    if (own >= KT_VoiceCircuit::kFirstStepParameter) {
        const int32_t k = own - KT_VoiceCircuit::kFirstStepParameter;
        const auto* step = reinterpret_cast<const uint8_t*>(&vc.getArpStep(k / 6));
        return step + kArpStepFieldOffsets[k % 6];
    }
    for (const VoiceParamField& field : kVoiceParamFields) {
        if (field.own == own)
            return params == nullptr ? nullptr
                                     : reinterpret_cast<const uint8_t*>(params) + field.offset;
    }
    return nullptr;
}

/** Indices with no storage whatever the set: below the circuit's, past every set, far out. */
std::vector<int32_t> indicesWithoutStorage(KT_VoiceCircuit& vc)
{
    const int32_t base = vc.getNumCircuitParameters();
    return { -1, -1000, base + vc.getNumOwnParameters(), base + KT_VoiceCircuit::kFullParameters,
        base + 1000, std::numeric_limits<int32_t>::max() };
}

struct PointerSetCase {
    const char* name;
    Setup setup;
};
std::ostream& operator<<(std::ostream& os, const PointerSetCase& c)
{
    return os << c.name;
}

const PointerSetCase kPointerSetCases[] = {
    { "full", fullSet() },
    { "product", Setup {} },
    { "three modes", threeModeSet() },
};

BOOST_DATA_TEST_CASE(every_own_index_points_at_its_field, bdata::make(kPointerSetCases), c)
{
    Fixture f(c.setup);
    KT_VoiceCircuit& vc = f.vc();
    const int32_t base = vc.getNumCircuitParameters();
    const KT_VoiceParams* params = vc.getParams();
    BOOST_REQUIRE(params != nullptr);
    // The small sets end before the wheels.
    const void* firstWheel = vc.getParameterPointer(base + KT_VoiceCircuit::kInternalModWheel);
    const bool hasWheels = vc.getNumOwnParameters() > KT_VoiceCircuit::kInternalModWheel;
    BOOST_REQUIRE((firstWheel != nullptr) == hasWheels);
    for (int32_t own = 0; own < vc.getNumOwnParameters(); ++own) {
        BOOST_TEST_CONTEXT("own " << own)
        {
            const void* expected = expectedOwnPointer(vc, params, firstWheel, own);
            BOOST_TEST(expected != nullptr);
            BOOST_TEST(vc.getParameterPointer(base + own) == expected);
        }
    }
    for (int32_t index : indicesWithoutStorage(vc)) {
        BOOST_TEST_CONTEXT("index " << index)
        {
            BOOST_TEST(vc.getParameterPointer(index) == nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(before_set_up_only_the_wheels_and_steps_have_storage)
{
    VoiceEngage::Circuit vc(nullptr, "VCC: VoiceCircuit", 16, 1, 8, 2);
    BOOST_REQUIRE(vc.getParams() == nullptr);
    const int32_t base = vc.getNumCircuitParameters();
    const void* firstWheel = vc.getParameterPointer(base + KT_VoiceCircuit::kInternalModWheel);
    BOOST_REQUIRE(firstWheel != nullptr);
    for (int32_t own = 0; own < KT_VoiceCircuit::kFullParameters; ++own) {
        BOOST_TEST_CONTEXT("own " << own)
        {
            BOOST_TEST(vc.getParameterPointer(base + own)
                == expectedOwnPointer(vc, nullptr, firstWheel, own));
        }
    }
    for (int32_t index : indicesWithoutStorage(vc)) {
        BOOST_TEST_CONTEXT("index " << index)
        {
            BOOST_TEST(vc.getParameterPointer(index) == nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_wheels_live_in_the_circuit)
{
    Fixture f;
    KT_VoiceCircuit& vc = f.vc();
    const int32_t base = vc.getNumCircuitParameters();
    std::vector<void*> wheels;
    for (int32_t own = KT_VoiceCircuit::kInternalModWheel; own <= KT_VoiceCircuit::kPitchWheelMeter;
         ++own) {
        void* pointer = vc.getParameterPointer(base + own);
        BOOST_REQUIRE(pointer != nullptr);
        wheels.push_back(pointer);
    }
    // Four distinct floats outside the parameter block.
    const auto* block = reinterpret_cast<const uint8_t*>(vc.getBlock());
    for (size_t i = 0; i < wheels.size(); ++i) {
        const auto* at = static_cast<const uint8_t*>(wheels[i]);
        BOOST_TEST((at < block || at >= block + vc.getSharedMemorySize()));
        for (size_t j = i + 1; j < wheels.size(); ++j)
            BOOST_TEST(wheels[i] != wheels[j]);
    }
    f.set("rMW", 40.f);
    BOOST_TEST(*static_cast<float*>(wheels[0]) == 40.f);
}

BOOST_AUTO_TEST_CASE(internal_controls_send_events_into_the_manager)
{
    Fixture f;
    KT_MidiEvent* events = nullptr;
    int32_t count = 0;
    // What the engage's default values sent is not part of this test.
    BOOST_REQUIRE(f.product->midiInput().swapEventBuffers(&events, &count));
    // The manager queues what its own link receives for the next block's chain.
    f.set("RNote", 64.f);
    f.set("RVel", 90.f);
    f.set("rMW", 50.f);
    f.set("rPW", -20.f);
    BOOST_REQUIRE(f.product->midiInput().swapEventBuffers(&events, &count));
    BOOST_TEST_REQUIRE(count == 3);
    BOOST_TEST(events[0].type == 0);
    BOOST_TEST(events[0].id == 0);
    BOOST_TEST(events[0].field1 == 64.f);
    BOOST_TEST(events[0].field2 == 90.f);
    BOOST_TEST(events[1].type == 3);
    BOOST_TEST(events[1].field2 == 0.5f);
    BOOST_TEST(events[2].type == 2);
    BOOST_TEST(events[2].field2 == -0.2f, boost::test_tools::tolerance(1e-6f));
}

struct SourceCase {
    int32_t index;
    const char* name;
    int32_t flags;
};
std::ostream& operator<<(std::ostream& os, const SourceCase& c)
{
    return os << c.index;
}

const SourceCase kSourceCases[] = {
    { 0, "Gate", 0x410000 },
    { 1, "Velocity", 0x30000 },
    { 2, "Pressure", 0x40000 },
    { 3, "KeyFollow", 0x20001 },
    { 4, "KeyFollow2", 0x1 },
    { 5, "Alternate", 0x1 },
    { 6, "Random", 0xA0000 },
    { 7, "StackVoice", 0x1 },
    { 8, "ArpModulator", 0xA0001 },
    { 9, "VCC: VoiceCircuit 9", 0xA0000 },
};

BOOST_DATA_TEST_CASE(modulation_source_names, bdata::make(kSourceCases), c)
{
    Fixture f(fullSet());
    KT_ModSourceName record {};
    f.vc().getModSourceName(c.index, &record);
    BOOST_TEST(std::string(record.name) == c.name);
    BOOST_TEST(record.flags == c.flags);
    BOOST_TEST(record.width == 1);
}

BOOST_AUTO_TEST_CASE(the_constant_source_replaces_stack_voice)
{
    Fixture f(constantSet());
    KT_ModSourceName record {};
    f.vc().getModSourceName(KT_VoiceCircuit::kSrcStackVoice, &record);
    BOOST_TEST(std::string(record.name) == "Constant");
    BOOST_TEST(record.flags == 0xA0000);
}

BOOST_AUTO_TEST_CASE(a_child_with_too_many_channels_is_refused)
{
    Fixture f;
    auto* wide = new VoiceEngage::Listener(f.product.get(), "WIDE: Wide");
    wide->configure(0, 0, 9, 0, 0);
    const std::string printed = ZarnTest::captureStdout([&] { f.vc().addChild(wide); });
    BOOST_TEST(
        printed == "CIRCUIT ERROR: AudioObject WIDE: Wide needs more Channels than available!\n");
    BOOST_TEST(wide->getParent() == nullptr);
    delete wide;
}

BOOST_AUTO_TEST_SUITE_END()
