// zarn-bench: what one render pass of the voice circuit costs, what each oscillator model costs
// per voice, and how much memory an engaged instance takes.
//
// Voice circuit: an instance is engaged with the voice circuit built as the product builds it and
// two stub voice modules (the voice-circuit rig's), set to poly with 16 voices. For 1, 2, 4, 8
// and 16 held notes, with MultiCore off and on, it prints the median over repeated runs of the
// time one 64-frame pass takes, in nanoseconds. The stubs are cheap, so the figures show the
// circuit's own cost: voice visits, per-voice sources and, with MultiCore on, handing voices to
// the workers.
//
// Oscillator models: one voice of the oscillator render that the selection picks for each model
// at each quality level, called for whole 64-frame passes at 44100 Hz. The cost is given per
// voice-second (CPU time to render one second of one voice) and as a share of one core. A model
// whose render family is not built into the library runs the fallback render; its line says so
// and names the render that actually ran.
//
// Memory: an instance engaged with the product's voice layout (a 16-voice voice circuit holding
// the global settings, both LFOs, the modifier and the oscillator): the engage block, which holds
// the render record, the rows, every parameter block and every voice copy, and the bytes one
// voice takes in each module.
//
// The view's plain audio manager: one plain KT_AudioMan engaged on an object host of its own, as
// the view keeps one: its engage block, the objects it puts on the host, the heap it takes
// (mallinfo2, after a first one has made what the process makes once), the timers it starts and
// the time one takes from construction to delete.
//
// Digital oscillator: one voice of the Digital render that the selection picks for one pair per
// first wave (TriWrap/Saw, Noise/Multisaw, Feedback/Saw, Pulse/Saw, Saw/Multisaw, Triangle/Saw,
// Multisaw/Saw) at each quality level, anti-aliasing off and on, per voice-second as above.
//
// Low-pass filters: one voice of each measured low-pass model at each quality level, tuned and
// untuned, per voice-second (zarn_bench_lowpass.cpp).
//
// Instrument: the whole instrument with its init patch and 1 to 16 held voices, at each quality
// level, voice worker threads off and on; then the workers' speed-up for 16 voices at quality 2
// with the process held to 2 and to 4 processors, the render thread ordinary and real-time
// (zarn_bench_instrument.cpp).
//
// Load time and memory per instance, each in fresh processes: the first instrument instance to
// the end of its first block and a later one; the resident set and heap each instance beyond the
// first adds, and what the engage block holds by region (zarn_bench_load.cpp).
//
// The instance's user folders and its log go into a fresh temporary folder (ZARN_HOME), removed
// at the end.
//
// Usage: zarn-bench [runs] [blocks per run]
//        zarn-bench cores [runs]     only the workers' speed-up on 2 and 4 processors
//        zarn-bench threshold [runs] only the workers' speed-up for 1 to 6 voices
//        zarn-bench digital          only the Digital oscillator table
//        zarn-bench lowpass [runs] [blocks per run]  only the low-pass filters
//        zarn-bench plain            only the view's plain audio manager
//        zarn-bench load [repeats]   only the load time
//        zarn-bench instances [instances] [repeats]  only the memory per instance
//        zarn-bench plate [runs] [blocks per run]  only the plate's tail
//        zarn-bench held VOICES QUALITY [on|off] [seconds] [runs]  held voices of the init
//                                    patch (VOICES a list such as 1,4,16), also for a profiler
//
// Plate tail: the plate reverb alone at its defaults at 44100 Hz, per 64-frame call: while a
// tail of noise rings, and after the tail has died to exact zero with the silence skip on and
// off (off: every call computes the network, as before the skip).

#include "support/AlignedBlock.h"
#include "support/AnalogOscRig.h"
#include "support/RecordRate.h"
#include "support/TestModules.h"
#include "support/VoiceCircuitRig.h"

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Math/KT_DenormalGuard.h"
#include "KantilFrame/Math/KT_FFT.h"
#include "KantilFrame/Modules/KT_Lfo.h"
#include "Projects/Zarn/Effects/Zarn_Plate.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscSelection.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobals.h"
#include "Projects/Zarn/Zarn_Modifier.h"
#include "tools/TemporaryHome.h"
#include "tools/zarn_bench_instrument.h"
#include "tools/zarn_bench_load.h"
#include "tools/zarn_bench_lowpass.h"
#include "tools/zarn_bench_timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

/** Median nanoseconds of one pass with `notes` held notes. */
double measure(bool multiCore, int32_t notes, int32_t runs, int32_t blocks)
{
    VoiceRig::VoiceCircuitRig rig(multiCore);
    rig.set("Voices", 7.f);
    rig.set("Voicing", 1.f);
    rig.set("ContEn", 1.f);
    rig.set("Mode", float(VoiceRig::kPoly));
    for (int32_t k = 0; k < notes; ++k)
        rig.noteOn(0, 36 + 5 * k, 100);
    // Past the note starts: every voice renders whole passes from here on.
    rig.renderBlocks(16);

    const double ns = medianNanosPerPass([&](int32_t n) { rig.renderBlocks(n); }, runs, blocks);
    if (rig.soundingVoices() != notes)
        std::fprintf(
            stderr, "warning: %d voices sounding, %d expected\n", rig.soundingVoices(), notes);
    return ns;
}

// ---- oscillator models ----------------------------------------------------------------------

constexpr const char* kModelNames[5]
    = { "Triple VCO", "Dual VCO", "DCO", "Dual VCO Eco", "Digital" };

/** The render a key names, as "family" plus the switches that pick the instance. */
std::string describe(const KT_ZarnOscRenderKey& key)
{
    char text[96];
    switch (key.family) {
    case KT_ZarnOscFamily::TripleVco:
        std::snprintf(text, sizeof(text), "TripleVco<tm %d, sync %d%d>", int(key.tuneModulation),
            int(key.sync2), int(key.sync3));
        break;
    case KT_ZarnOscFamily::DualVco:
        std::snprintf(text, sizeof(text), "DualVco<sync %d>", int(key.sync2));
        break;
    case KT_ZarnOscFamily::Dco:
        std::snprintf(text, sizeof(text), "Dco");
        break;
    case KT_ZarnOscFamily::DualVcoEco:
        std::snprintf(text, sizeof(text), "DualVcoEco<rm %d, %dx>", int(key.ringModPulse),
            int(key.oversampling));
        break;
    case KT_ZarnOscFamily::Digital:
        std::snprintf(text, sizeof(text), "Digital<%d, %d, %dx, aa %d>", int(key.digitalType1),
            int(key.digitalType2), int(key.oversampling), int(key.antiAlias));
        break;
    case KT_ZarnOscFamily::Fallback:
        std::snprintf(text, sizeof(text), "Fallback");
        break;
    }
    return text;
}

/** Median nanoseconds of one 64-frame pass of one oscillator voice. */
double measureRender(
    KT_ProcessCallback render, ZarnTest::AnalogOscRig& rig, int32_t runs, int32_t blocks)
{
    // Past the clear and its pre-roll: from here on every call is a plain render.
    for (int32_t b = 0; b < 16; ++b)
        rig.call(render, 0, 4);
    return medianNanosPerPass(
        [&](int32_t n) {
            for (int32_t b = 0; b < n; ++b)
                rig.call(render, 0, 4);
        },
        runs, blocks);
}

/** What the selection picks for the rig's settings: the render (the fallback where its family is
 *  not built, as the module would play) and its name. */
struct SelectedRender {
    KT_ProcessCallback render;
    std::string name;
};

SelectedRender selectRender(const ZarnTest::AnalogOscRig& rig, int32_t quality)
{
    const KT_ZarnOscRenderTable& table = KT_ZarnOscRenderTable::get();
    const KT_ZarnOscRenderKey key = KT_ZarnOscSelection::select(rig.params, quality);
    if (KT_ProcessCallback render = table.lookup(key))
        return { render, describe(key) };
    return { table.fallback, "Fallback (" + describe(key) + " not built)" };
}

void benchOscillatorModels(int32_t runs, int32_t blocks)
{
    constexpr double kRate = 44100.0;
    std::printf("\noscillator models: one voice at %.0f Hz, note 57, median of %d runs of %d "
                "passes\n",
        kRate, int(runs), int(blocks));
    std::printf("%-13s %-7s %-46s %16s %10s\n", "model", "quality", "render that ran",
        "us/voice-second", "% of core");
    for (int32_t model = 0; model < 5; ++model) {
        for (int32_t quality = 0; quality < 4; ++quality) {
            ZarnTest::AnalogOscRig rig(kRate);
            rig.params.Model = model;
            rig.settings.quality = quality;
            rig.setKey(57.0f);
            const SelectedRender ran = selectRender(rig, quality);
            const double ns = measureRender(ran.render, rig, runs, blocks);
            const double perVoiceSecond = ns * kRate / 64.0; // ns of CPU per second of audio
            std::printf("%-13s %-7d %-46s %16.1f %10.3f\n", kModelNames[model], int(quality),
                ran.name.c_str(), perVoiceSecond / 1000.0, perVoiceSecond / 1e9 * 100.0);
        }
    }
}

/** One Digital pair: the waves of slot 1 and slot 2. */
struct DigitalPair {
    const char* name;
    int32_t type1;
    int32_t type2;
};

void benchDigital(int32_t runs, int32_t blocks)
{
    constexpr double kRate = 44100.0;
    constexpr DigitalPair kPairs[] = {
        { "TriWrap/Saw", KT_DIGITAL_TriWrap, KT_DIGITAL_Saw },
        { "Noise/Multisaw", KT_DIGITAL_Noise, KT_DIGITAL_Multisaw },
        { "Feedback/Saw", KT_DIGITAL_Feedback, KT_DIGITAL_Saw },
        { "Pulse/Saw", KT_DIGITAL_Pulse, KT_DIGITAL_Saw },
        { "Saw/Multisaw", KT_DIGITAL_Saw, KT_DIGITAL_Multisaw },
        { "Triangle/Saw", KT_DIGITAL_Triangle, KT_DIGITAL_Saw },
        { "Multisaw/Saw", KT_DIGITAL_Multisaw, KT_DIGITAL_Saw },
    };
    std::printf("\nDigital oscillator: one voice at %.0f Hz, note 57, median of %d runs of %d "
                "passes\n",
        kRate, int(runs), int(blocks));
    std::printf("%-15s %-7s %-10s %-32s %16s %10s\n", "waves", "quality", "anti-alias",
        "render that ran", "us/voice-second", "% of core");
    for (const DigitalPair& pair : kPairs) {
        for (int32_t quality = 0; quality < 4; ++quality) {
            for (int32_t antiAlias = 0; antiAlias <= 1; ++antiAlias) {
                ZarnTest::AnalogOscRig rig(kRate);
                rig.params.Model = 4;
                rig.params.DgtlTp1 = pair.type1;
                rig.params.DgtlTp2 = pair.type2;
                rig.params.DNoAlia = antiAlias;
                rig.params.DgtlSp3 = 50.0f;
                rig.settings.quality = quality;
                rig.setKey(57.0f);
                const SelectedRender ran = selectRender(rig, quality);
                const double ns = measureRender(ran.render, rig, runs, blocks);
                const double perVoiceSecond = ns * kRate / 64.0;
                std::printf("%-15s %-7d %-10s %-32s %16.1f %10.3f\n", pair.name, int(quality),
                    antiAlias != 0 ? "on" : "off", ran.name.c_str(), perVoiceSecond / 1000.0,
                    perVoiceSecond / 1e9 * 100.0);
            }
        }
    }
}

// ---- memory of an engaged instance -------------------------------------------------------------

constexpr uint32_t kMemoryProductID = KT_fourCC("KtMb");

/** An instance whose voice circuit holds the product's voice modules that exist so far. */
class MemoryProduct : public KT_AudioMan {
public:
    MemoryProduct()
        : KT_AudioMan(nullptr, 10, 0)
    {
        static const bool registered = [] {
            KT_addPluginDefinition({ 0, kMemoryProductID, 2, "ZarnBench", KT_fourCC("QVfX"), "k-vz",
                0, 2, 1, 800, 600 });
            return true;
        }();
        (void)registered;
        services().setProductName("ZarnBench");
        std::strncpy(mPluginInfo.componentName, "ZarnBench", sizeof(mPluginInfo.componentName) - 1);
        services().setProductVersion(1 * 65536);
        setPluginID(int32_t(kMemoryProductID));
        createFilesystem();
    }

    void createModules() override
    {
        circuit = new KT_VoiceCircuit(this, "VCC: VoiceCircuit", 16, 1, 8, 2);
        circuit->useReducedParameterSet();
        circuit->setContinuousEnvelopeOption(true);
        circuit->setUseVoiceCountTable(true);
        circuit->setVoiceModeNames(VoiceRig::kModeNames, 5);
        auto* globals = new KT_ZarnGlobals(this, "OPT: GlobalSettings");
        globals->setVoiceActivitySource(circuit->getVoiceActivityBits());
        circuit->addChild(globals);
        circuit->addChild(new KT_Lfo(this, "LFO1: LFO1", true, false));
        circuit->addChild(new KT_Lfo(this, "LFO2: LFO2", true, false));
        circuit->addChild(new Zarn_Modifier(this, "MOD: MOD"));
        circuit->addChild(new KT_ZarnOsc(this, "OSC: OSC", globals));
        addModule(circuit);
    }
    void createMidiPrograms() override { }
    void loadDefaultPatch() override { }

    KT_VoiceCircuit* circuit = nullptr;
};

void benchMemory()
{
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    MemoryProduct product;
    product.engage();
    std::printf("\nmemory of an engaged instance (voice circuit of %d voices)\n",
        int(product.circuit->getNumVoices()));
    std::printf(
        "engage block (KT_AudioMan::getBlockSize): %d bytes\n", int(product.getBlockSize()));
    int32_t perVoice = 0;
    std::printf("%-22s %18s %14s\n", "module", "per voice (bytes)", "shared (bytes)");
    for (KT_Tree* node = product.circuit->getFirstChild(); node != nullptr;
         node = node->getNextSibling()) {
        auto* module = dynamic_cast<KT_AudioObject*>(node);
        if (module == nullptr)
            continue;
        // What the module asks for one voice; the circuit lays the voices out at one stride.
        const int32_t voice = module->getVoiceMemorySize();
        perVoice += voice;
        std::printf(
            "%-22s %18d %14d\n", module->getName(), int(voice), int(module->getSharedMemorySize()));
    }
    const auto* first = dynamic_cast<KT_AudioObject*>(product.circuit->getFirstChild());
    const int32_t stride = first != nullptr ? first->mVoiceStride : 0;
    std::printf("per voice: %d bytes of module state, laid out at a stride of %d bytes; %d voice "
                "copies take %d bytes\n",
        int(perVoice), int(stride), int(product.circuit->getNumVoices()),
        int(stride * product.circuit->getNumVoices()));
}

// ---- memory of the view's plain audio manager ---------------------------------------------------

/** Bytes the C allocator has handed out (mallinfo2: the arena's and the mapped blocks'). */
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void benchPlainAudioMan()
{
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    // As the view makes it: on the view's own object host (of the view's size), no product.
    KT_ObjectHost viewHost(10000);
    const auto engagePlain = [&viewHost] {
        auto plain = std::make_unique<KT_AudioMan>(&viewHost, 2, 0);
        plain->engage();
        return plain;
    };
    // A first one pays for what the process makes once (tables, the log); not counted.
    engagePlain().reset();

    const size_t heapBefore = heapInUse();
    const int32_t trackedBefore = KT_STD::getMemoryRecordStats().liveEntries;
    const int32_t timersBefore = KT_TimerService::get().getNumTimers();
    auto plain = std::make_unique<KT_AudioMan>(&viewHost, 2, 0);
    const size_t heapConstructed = heapInUse();
    plain->engage();
    const size_t heapEngaged = heapInUse();
    const int32_t tracked = KT_STD::getMemoryRecordStats().liveEntries - trackedBefore;
    const int32_t timers = KT_TimerService::get().getNumTimers() - timersBefore;
    std::string objects;
    for (int32_t i = 0; i < viewHost.getNumEntries(); ++i)
        objects += std::string(i > 0 ? ", " : "") + viewHost.getEntry(i).object->getName();
    std::printf(
        "\nmemory of the view's plain audio manager (KT_AudioMan(viewHost, 2, 0), engaged)\n");
    std::printf("engage block (KT_AudioMan::getBlockSize): %d bytes\n", int(plain->getBlockSize()));
    std::printf(
        "objects on the view's host: %d (%s)\n", int(viewHost.getNumEntries()), objects.c_str());
    const auto bytes = [](size_t to, size_t from) {
        return static_cast<long long>(to) - static_cast<long long>(from);
    };
    std::printf("heap (mallinfo2): construction %lld bytes, engage %lld bytes, together %lld "
                "bytes; %d tracked blocks\n",
        bytes(heapConstructed, heapBefore), bytes(heapEngaged, heapConstructed),
        bytes(heapEngaged, heapBefore), int(tracked));
    {
        // The manager is its own FFT: the plans of every size come with the construction.
        const size_t heapNoFFT = heapInUse();
        auto fft = std::make_unique<KT_FFT>();
        std::printf("of the construction, the FFT base's plans and buffers: %lld bytes\n",
            bytes(heapInUse(), heapNoFFT));
    }
    std::printf("timers started: %d, background thread: %s\n", int(timers),
        KT_TimerService::get().isBackgroundThreadRunning() ? "running" : "none");
    plain->shutdown();
    plain.reset();
    std::printf("after shutdown and delete: %lld bytes of heap left, %d objects on the host\n",
        bytes(heapInUse(), heapBefore), int(viewHost.getNumEntries()));

    // What opening a view costs in time for it: construction, engage, shutdown and delete.
    const double ns = medianNanosPerPass(
        [&](int32_t n) {
            for (int32_t k = 0; k < n; ++k) {
                std::unique_ptr<KT_AudioMan> once = engagePlain();
                once->shutdown();
            }
        },
        9, 20);
    std::printf("construction, engage, shutdown and delete: %.1f us (median of 9 runs of 20); "
                "heap left after all 180: %lld bytes\n",
        ns / 1000.0, bytes(heapInUse(), heapBefore));
}

int32_t argumentOr(int argc, char** argv, int index, int32_t fallback)
{
    if (argc <= index)
        return fallback;
    const long value = std::strtol(argv[index], nullptr, 10);
    return value >= 1 && value <= 1000000 ? int32_t(value) : fallback;
}

/** The plate alone, laid out and reset as engage does, its input rows 0/1 and output rows 2/3. */
struct PlateBench {
    explicit PlateBench(double rate)
        : plate(&audioMan, "Plate1: Plate1")
    {
        ZarnTest::setRecordRate(audioMan.record, rate);
        audioMan.record.mAudioRows = rows;
        audioMan.record.mNumBuses = 4;
        voice = ZarnTest::alignedZeroed(size_t(plate.sumVoiceMemorySize()));
        shared = ZarnTest::alignedZeroed(size_t(plate.sumSharedMemorySize()));
        uint8_t* voiceCursor = voice.get();
        uint8_t* sharedCursor = shared.get();
        plate.assignMemory(voiceCursor, sharedCursor, &audioMan.record);
        plate.setup(&audioMan.record);
        for (int32_t i = 0; i < plate.getNumParameters(false); ++i)
            *static_cast<float*>(plate.getParameterPointer(i))
                = plate.getParameterInfo(i)->defaultValue;
        plate.reset();
        frame.myData = plate.getChannelMemory(0);
        frame.myParams = plate.getSharedMemory();
        frame.module = &plate;
        frame.callback = plate.getProcessCallback(&audioMan.record);
        frame.inputBus = 0;
        frame.outputBus = 2;
        frame.built = 1;
        frame.frameFlags = KT_FRAME_Active | KT_FRAME_Built;
    }

    /** One call of 64 frames: noise of `level` on the input (0: silence). */
    void call(float level)
    {
        for (int32_t i = 0; i < 128; ++i) {
            seed = seed * 1664525u + 1013904223u;
            rows[i] = level * (float(seed >> 8) / 16777216.f - 0.5f);
        }
        int32_t first = 0;
        int32_t count = 4;
        frame.callback(&first, &count, &frame, &audioMan.record);
    }

    ZarnTest::TestAudioMan audioMan;
    Zarn_Plate plate;
    ZarnTest::AlignedBytes voice;
    ZarnTest::AlignedBytes shared;
    alignas(16) float rows[64 * 4] {};
    KT_ProcessFrame frame {};
    uint32_t seed = 1;
};

void benchPlateTail(int32_t runs, int32_t blocks)
{
    constexpr double kRate = 44100.0;
    std::printf("\nplate tail: the plate at its defaults at %.0f Hz, one call of 64 frames, median "
                "of %d runs of %d calls\n",
        kRate, int(runs), int(blocks));
    // As on the audio thread: tails die to exact zero only with flush to zero.
    const KT_DenormalGuard flushing;
    PlateBench bench(kRate);
    for (int32_t k = 0; k < int32_t(0.5 * kRate / 64.0); ++k)
        bench.call(0.5f);
    const double ringing = medianNanosPerPass(
        [&](int32_t n) {
            for (int32_t b = 0; b < n; ++b)
                bench.call(0.f);
        },
        runs, blocks);
    int32_t calls = 0;
    const int32_t limit = int32_t(300.0 * kRate / 64.0);
    while (!bench.plate.skippingSilence() && calls < limit) {
        bench.call(0.f);
        ++calls;
    }
    if (!bench.plate.skippingSilence()) {
        std::printf("the tail did not come to rest within 300 s\n");
        return;
    }
    auto atRest = [&](bool skip) {
        bench.plate.setSilenceSkip(skip);
        return medianNanosPerPass(
            [&](int32_t n) {
                for (int32_t b = 0; b < n; ++b)
                    bench.call(0.f);
            },
            runs, blocks);
    };
    const double computed = atRest(false);
    const double skipped = atRest(true);
    std::printf("%-44s %12s\n", "state", "ns per call");
    std::printf("%-44s %12.0f\n", "tail ringing (after half a second of noise)", ringing);
    std::printf(
        "at rest after %.1f s, silence skip off %15.0f\n", double(calls) * 64.0 / kRate, computed);
    std::printf(
        "at rest after %.1f s, silence skip on %16.0f\n", double(calls) * 64.0 / kRate, skipped);
}

} // namespace

/** `zarn-bench held VOICES QUALITY [on|off] [seconds] [runs]`. */
static int runHeldVoices(int argc, char** argv)
{
    int32_t voices[16];
    int32_t counts = 0;
    const char* list = argc > 2 ? argv[2] : "1,16";
    for (const char* at = list; *at != '\0' && counts < 16;) {
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        if (end == at || value < 1 || value > 16) {
            std::fprintf(stderr, "zarn-bench held: VOICES is a list of counts 1 to 16 (1,4,16)\n");
            return 2;
        }
        voices[counts++] = int32_t(value);
        at = *end == ',' ? end + 1 : end;
    }
    const int32_t quality
        = argc > 3 ? std::clamp(int32_t(std::strtol(argv[3], nullptr, 10)), 0, 3) : 1;
    const bool workers = argc > 4 && std::strcmp(argv[4], "on") == 0;
    const double seconds = argc > 5 ? std::clamp(std::atof(argv[5]), 0.05, 60.0) : 2.0;
    const int32_t runs = argumentOr(argc, argv, 6, 5);
    ZarnTool::TemporaryHome home("zarn-bench");
    if (!home.ok()) {
        std::fprintf(stderr, "zarn-bench: cannot make a temporary folder\n");
        return 1;
    }
    benchHeldVoices(voices, counts, quality, workers, seconds, runs);
    return 0;
}

static void printUsage(FILE* to)
{
    std::fprintf(to,
        "usage: zarn-bench [PART [RUNS [BLOCKS]]]\n"
        "Measures the instrument (48 kHz and 44.1 kHz, 64-frame blocks) and prints tables.\n"
        "Without PART it runs every part (several minutes). PART is one of:\n"
        "  instrument          the default patch with 1, 4, 8 and 16 held voices at each quality\n"
        "  held VOICES QUALITY [on|off] [SECONDS] [RUNS]  held voices for a list of counts "
        "(1,4,16)\n"
        "  cores [RUNS]        the worker threads' speed-up on 2 and 4 processors\n"
        "  threshold [RUNS]    the workers' gain from one sounding voice on\n"
        "  lowpass [RUNS [BLOCKS]]  the Ladder filter per voice-second at each quality\n"
        "  digital             the digital oscillator models\n"
        "  plain               an audio manager without modules\n"
        "  plate [RUNS [BLOCKS]]  the plate reverb's tail and rest\n"
        "  load [RUNS]         the time from a fresh process to an instance's first block\n"
        "  instances [COUNT [RUNS]]  the memory each further instance takes\n"
        "  -h, --help          this text\n");
}

int main(int argc, char** argv)
{
    // The load and memory cases run in fresh copies of this program.
    if (const int32_t code = runLoadBenchChild(argc, argv); code >= 0)
        return code;
    const std::string only = argc > 1 ? argv[1] : "";
    if (only == "-h" || only == "--help") {
        printUsage(stdout);
        return 0;
    }
    static const char* const kParts[] = { "", "cores", "threshold", "instrument", "digital",
        "lowpass", "plain", "load", "instances", "plate", "held" };
    if (std::find(std::begin(kParts), std::end(kParts), only) == std::end(kParts)) {
        std::fprintf(stderr, "zarn-bench: unknown part '%s'\n", only.c_str());
        printUsage(stderr);
        return 2;
    }
    const bool coresOnly = only == "cores";
    const bool thresholdOnly = only == "threshold";
    const bool instrumentOnly = only == "instrument";
    const bool digitalOnly = only == "digital";
    const bool lowPassOnly = only == "lowpass";
    const bool plainOnly = only == "plain";
    const bool loadOnly = only == "load";
    const bool instancesOnly = only == "instances";
    const bool plateOnly = only == "plate";
    if (only == "held")
        return runHeldVoices(argc, argv);
    const int32_t runs = argumentOr(argc, argv, coresOnly || thresholdOnly || lowPassOnly ? 2 : 1,
        coresOnly ? 7 : (thresholdOnly ? 5 : 15));
    const int32_t blocks = argumentOr(argc, argv, lowPassOnly ? 3 : 2, 200);
    ZarnTool::TemporaryHome home("zarn-bench");
    if (!home.ok()) {
        std::fprintf(stderr, "zarn-bench: cannot make a temporary folder\n");
        return 1;
    }
    if (coresOnly) {
        benchInstrumentCores(2.0, runs);
        return 0;
    }
    if (digitalOnly) {
        benchDigital(15, 200);
        return 0;
    }
    if (instrumentOnly) {
        benchInstrument(2.0);
        return 0;
    }
    if (thresholdOnly) {
        benchWorkerThreshold(1.0, runs);
        return 0;
    }
    if (lowPassOnly) {
        benchLowPass(runs, blocks);
        return 0;
    }
    if (plainOnly) {
        benchPlainAudioMan();
        return 0;
    }
    if (loadOnly) {
        benchLoadTime(argumentOr(argc, argv, 2, 9));
        return 0;
    }
    if (plateOnly) {
        benchPlateTail(argumentOr(argc, argv, 2, 15), argumentOr(argc, argv, 3, 200));
        return 0;
    }
    if (instancesOnly) {
        benchEngageBlock();
        benchInstanceMemory(argumentOr(argc, argv, 2, 8), argumentOr(argc, argv, 3, 5));
        return 0;
    }
    std::printf(
        "voice circuit: one pass of 64 frames at 44100 Hz, median of %d runs of %d passes\n",
        int(runs), int(blocks));
    std::printf("%-8s %20s %20s\n", "voices", "MultiCore off (ns)", "MultiCore on (ns)");
    for (const int32_t notes : { 1, 2, 4, 8, 16 }) {
        const double off = measure(false, notes, runs, blocks);
        const double on = measure(true, notes, runs, blocks);
        std::printf("%-8d %20.0f %20.0f\n", int(notes), off, on);
    }
    benchOscillatorModels(runs, blocks);
    benchDigital(runs, blocks);
    benchLowPass(runs, blocks);
    benchPlateTail(runs, blocks);
    benchMemory();
    benchPlainAudioMan();
    benchLoadTime(9);
    benchEngageBlock();
    benchInstanceMemory(8, 5);
    benchInstrument(2.0);
    benchInstrumentCores(2.0, 5);
    return 0;
}
