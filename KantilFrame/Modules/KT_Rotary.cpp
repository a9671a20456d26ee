// The rotary speaker's tables, parameters, memory and reset; the render is in KT_RotaryRender.cpp.

#include "KantilFrame/Modules/KT_Rotary.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_ParameterTableAccess.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

static_assert(sizeof(KT_Rotary::Block) == KT_Rotary::kSharedMemoryBytes, "the block is 136 bytes");
static_assert(sizeof(KT_Rotary::ChannelState) * KT_Rotary::kChannelStates
        <= size_t(KT_Rotary::kVoiceMemoryBytes),
    "four channel states fit the per-voice memory");

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 0.25; // metres
constexpr double kGap = 0.1; // metres
constexpr double kSpeedOfSound = 340.0; // metres per second
constexpr double kCrossoverHz = 800.0;
constexpr double kButterworthQ = 0.70710678118654752440;

/** A point of a directivity curve: table index and gain. */
struct CurvePoint {
    int32_t index;
    float gain;
};

// The horn's measured points over the first half turn; the second half mirrors them about
// index 129.5 (44..86 maps onto 173..215) and returns to 1 at a full turn.
constexpr CurvePoint kFirstCurve[] = { { 0, 1.0f }, { 12, 0.9333f }, { 24, 0.659f },
    { 32, 0.4452f }, { 44, 0.3162f }, { 86, 0.3162f }, { 96, 0.4354f }, { 102, 0.5022f },
    { 109, 0.4420f }, { 120, 0.6167f }, { 128, 0.7909f }, { 129, 0.7943f }, { 130, 0.7943f } };
constexpr CurvePoint kSecondCurve[]
    = { { 0, 1.0f }, { 8, 0.6653f }, { 16, 0.4355f }, { 24, 0.5123f }, { 35, 0.8561f },
          { 44, 0.7079f }, { 86, 0.7079f }, { 92, 0.5904f }, { 99, 0.4564f }, { 111, 0.9990f },
          { 121, 0.5008f }, { 128, 0.7766f }, { 129, 0.7943f }, { 130, 0.7943f } };

/** Fills 0..256 by straight lines through the points, their mirror image and 1 at 256. */
template <size_t N> void fillCurve(float* table, const CurvePoint (&half)[N])
{
    CurvePoint points[2 * N + 1];
    int32_t count = 0;
    for (const CurvePoint& p : half)
        points[count++] = p;
    for (size_t k = N; k-- > 0;) {
        const int32_t mirrored = 259 - half[k].index;
        if (mirrored > points[count - 1].index && mirrored < 256)
            points[count++] = { mirrored, half[k].gain };
    }
    points[count++] = { 256, 1.0f };
    for (int32_t k = 0; k + 1 < count; ++k) {
        const CurvePoint a = points[k];
        const CurvePoint b = points[k + 1];
        for (int32_t i = a.index; i <= b.index; ++i) {
            const double t = double(i - a.index) / double(b.index - a.index);
            table[i] = float(double(a.gain) + (double(b.gain) - double(a.gain)) * t);
        }
    }
}

struct RotaryTables {
    float t[3][KT_Rotary::kTableSize] {};
    RotaryTables()
    {
        for (int32_t i = 0; i < 255; ++i)
            t[0][i] = float(std::sin(2.0 * kPi * double(i) / 255.0));
        t[0][255] = 0.f; // one period over 255 steps ends where it began
        fillCurve(t[1], kFirstCurve);
        fillCurve(t[2], kSecondCurve);
        for (int32_t k = 0; k < 3; ++k) {
            for (int32_t i = (k == 0 ? 256 : 257); i < KT_Rotary::kTableSize; ++i)
                t[k][i] = 0.f;
        }
    }
};

const RotaryTables& tables()
{
    static const RotaryTables built;
    return built;
}

// Built at load, as every module's table is.
const RotaryTables& gBuiltAtLoad = tables();

/** Controller source names: the current one first, then the older one. */
constexpr const char* kSourceNames[4][2] = {
    { "ModWhl", "ModWheel" },
    { "CtrlA", "Control A" },
    { "CtrlB", "Control B" },
    { "ATouch", "Pressure" },
};

KT_RTLog::Limiter gGeometryLimiter;

void setupLine(KT_Rotary::BassLine& line, const KT_Rotary::Geometry& g, float* buffer)
{
    line.n = g.n;
    line.w = 0;
    line.buf = buffer;
    line.l1 = float(g.l1);
    line.l2 = float(g.l2);
    line.l3 = float(g.l3);
    line.r = float(g.r);
    if (buffer != nullptr)
        std::memset(buffer, 0, sizeof(float) * size_t(g.n));
}

void setupStage(KT_Rotary::EqStage& stage, double f, double bandwidth, double fs)
{
    const double t = std::tan(kPi * bandwidth / fs);
    const float a1 = float(-std::cos(2.0 * kPi * f / fs));
    const float a2 = float((1.0 - t) / (1.0 + t));
    for (int32_t k = 0; k < 4; ++k) {
        stage.a1[k] = a1;
        stage.a2[k] = a2;
        stage.x1[k] = stage.x2[k] = stage.y1[k] = stage.y2[k] = 0.f;
    }
}

void setupTreble(
    KT_Rotary::TrebleLine& line, const KT_Rotary::Geometry& g, float* buffer, double fs)
{
    setupLine(line.line, g, buffer);
    setupStage(line.stageA, 2000.0, 1000.0, fs);
    setupStage(line.stageB, 5000.0, 2000.0, fs);
    const double w0 = 2.0 * kPi * 4000.0 / fs;
    const double alpha = std::sin(w0) / (2.0 * kButterworthQ);
    const double cw = std::cos(w0);
    line.b0 = line.b2 = float((1.0 - cw) / 2.0 / (1.0 + alpha));
    line.b1 = float((1.0 - cw) / (1.0 + alpha));
    line.a1 = float(-2.0 * cw / (1.0 + alpha));
    line.a2 = float((1.0 - alpha) / (1.0 + alpha));
    line.x1 = line.x2 = line.y1 = line.y2 = 0.f;
}

/** Coefficients only: the crossover's memory carries over a reset. */
void setupCrossover(KT_Rotary::Crossover& x, double fs)
{
    const double t = std::tan(kPi * kCrossoverHz / fs);
    x.c = float(-(1.0 - t) / (1.0 + t));
    const double w0 = 2.0 * kPi * kCrossoverHz / fs;
    const double alpha = std::sin(w0) / (2.0 * kButterworthQ);
    x.a2 = float((1.0 - alpha) / (1.0 + alpha));
    x.a1 = float(-2.0 * std::cos(w0) / (1.0 + alpha));
}

} // namespace

// ---- construction and records ------------------------------------------------------------------

KT_Rotary::KT_Rotary(KT_Instance* audioMan, const char* name)
    : KT_AudioObject(audioMan, name)
{
    (void)gBuiltAtLoad;
    configure(16, kNumParameters, 2, 0, 0);
}

KT_Rotary::~KT_Rotary() = default;

int32_t KT_Rotary::getVoiceMemorySize()
{
    return kVoiceMemoryBytes;
}

int32_t KT_Rotary::getSharedMemorySize()
{
    return kSharedMemoryBytes;
}

ParameterInfo* KT_Rotary::getParameterInfo(int32_t index)
{
    return KT_tableRecord(KT_FurtherModuleTables::get().rotary, index);
}

int32_t KT_Rotary::getValueList(int32_t index, KT_ValueText** list)
{
    const KT_FurtherModuleTables& t = KT_FurtherModuleTables::get();
    KT_ValueText* found = nullptr;
    int32_t count = 0;
    if (index == KT_FurtherModuleTables::kRotaryMode) {
        found = const_cast<KT_ValueText*>(t.rotaryModeNames);
        count = int32_t(std::size(t.rotaryModeNames));
    } else if (index == KT_FurtherModuleTables::kRotaryController) {
        found = const_cast<KT_ValueText*>(t.rotaryControllerNames);
        count = int32_t(std::size(t.rotaryControllerNames));
    }
    if (list != nullptr)
        *list = found;
    return count;
}

void* KT_Rotary::getParameterPointer(int32_t index)
{
    // The ten values lie in table order, one word each.
    return KT_tableWord<kNumParameters>(static_cast<int32_t*>(getSharedMemory()), index);
}

void KT_Rotary::parameterChanged(int32_t& index, float& value, float& extra)
{
    if (index != KT_FurtherModuleTables::kRotaryMode)
        return;
    if (auto* block = static_cast<Block*>(getSharedMemory()))
        block->mode = int32_t(value);
}

KT_ProcessCallback KT_Rotary::getProcessCallback(KT_RenderIO* context)
{
    return &KT_Rotary::renderCallback;
}

// ---- geometry and tables ---------------------------------------------------------------------

KT_Rotary::Geometry KT_Rotary::geometry(double fs)
{
    const double a = kRadius;
    const double b = kGap;
    const double g = fs / kSpeedOfSound;
    Geometry out {};
    out.r = a * g;
    out.l1 = (std::sqrt(2.0 * (a + b + 0.3) * (a + b + 0.3)) + b + 0.3) * g;
    out.l2 = 2.0 * (a + b) * g;
    out.l3 = (std::sqrt(2.0 * (a + b) * (a + b)) + b) * g;
    const double longest = std::max(
        { 2.0 * out.r, 1.6 * out.r + out.l1, 1.75 * out.r + out.l2, 1.9 * out.r + out.l3 });
    out.n = int32_t(float(longest) + 1.f) + 1;
    return out;
}

const float* KT_Rotary::table(int32_t which)
{
    return tables().t[std::clamp(which, 0, 2)];
}

float KT_Rotary::tableAt(const float* t, uint32_t phase)
{
    const uint32_t i = phase >> 24;
    const float f = float(phase & 0xFFFFFFu) * (1.f / 16777216.f);
    return t[i] + (t[i + 1] - t[i]) * f;
}

float KT_Rotary::speedForSetting(float s)
{
    return float(0.1 * std::exp(0.0438202663467 * double(s)));
}

// ---- memory ----------------------------------------------------------------------------------

int32_t KT_Rotary::voiceCopies() const
{
    return mVoiceStride > 0 ? std::max(mVoiceCount, 1) : 1;
}

KT_Rotary::ChannelState* KT_Rotary::channelState(int32_t voice, int32_t c) const
{
    if (c < 0 || c >= kChannelStates)
        return nullptr;
    uint8_t* bytes = voiceBytes(voice);
    if (bytes == nullptr)
        return nullptr;
    return reinterpret_cast<ChannelState*>(bytes) + c;
}

void KT_Rotary::prepareSampleRate(double fs)
{
    const double rate = std::max(fs > 0.0 ? fs : 0.0, kStorageRate);
    const int32_t capacity = geometry(rate).n;
    const int32_t copies = voiceCopies() * kChannelStates * kLinesPerState;
    if (capacity <= mLineCapacity && copies <= mStorageCopies)
        return;
    mLineCapacity = std::max(capacity, mLineCapacity);
    mStorageCopies = std::max(copies, mStorageCopies);
    mStorage.assign(size_t(mLineCapacity) * size_t(mStorageCopies), 0.f);
}

void KT_Rotary::setup(KT_RenderIO* context)
{
    prepareSampleRate(context != nullptr ? context->mSampleRateD : 0.0);
}

void KT_Rotary::voiceLayoutChanged()
{
    KT_Instance* audioMan = getAudioMan();
    const KT_RenderIO* io = audioMan != nullptr ? audioMan->getIORecord() : nullptr;
    prepareSampleRate(io != nullptr ? io->mSampleRateD : 0.0);
}

void KT_Rotary::reset()
{
    KT_Instance* audioMan = getAudioMan();
    const KT_RenderIO* io = audioMan != nullptr ? audioMan->getIORecord() : nullptr;
    double fs = io != nullptr ? io->mSampleRateD : 0.0;
    if (!(fs > 0.0) && io != nullptr)
        fs = double(io->mSampleRate);
    if (!(fs > 0.0))
        fs = 44100.0;

    // The cabinet must fit the storage. A rate beyond it (no `prepareSampleRate` for it) shrinks
    // the cabinet rather than allocate here, where the audio thread may be running the reset.
    Geometry g = geometry(fs);
    if (g.n > mLineCapacity && mLineCapacity > 0) {
        double scaled = fs * double(mLineCapacity - 3) / double(g.n);
        g = geometry(scaled);
        while (g.n > mLineCapacity && scaled > 1.0) {
            scaled *= 0.99;
            g = geometry(scaled);
        }
        KT_RTLog::postLimited(gGeometryLimiter,
            "KT_Rotary %s: line storage of %d samples is too short for %d Hz", mName,
            int(mLineCapacity), int(fs));
    }
    const bool haveStorage = mLineCapacity > 0 && g.n <= mLineCapacity;
    const float increment = float(4294967295.0 / fs);

    const int32_t copies
        = std::min(voiceCopies(), mStorageCopies / (kChannelStates * kLinesPerState));
    for (int32_t v = 0; v < voiceCopies(); ++v) {
        for (int32_t c = 0; c < kChannelStates; ++c) {
            ChannelState* s = channelState(v, c);
            if (s == nullptr)
                continue;
            float* lines[kLinesPerState] {};
            if (haveStorage && v < copies) {
                for (int32_t k = 0; k < kLinesPerState; ++k) {
                    const size_t slot
                        = (size_t(v) * kChannelStates + size_t(c)) * kLinesPerState + size_t(k);
                    lines[k] = mStorage.data() + slot * size_t(mLineCapacity);
                }
            }
            s->firstBlock = 1;
            setupTreble(s->trebleL, g, lines[0], fs);
            setupTreble(s->trebleR, g, lines[1], fs);
            setupLine(s->bassL, g, lines[2]);
            setupLine(s->bassR, g, lines[3]);
            setupCrossover(s->crossL, fs);
            setupCrossover(s->crossR, fs);
            s->treblePhase = 0;
            s->bassPhase = 0;
            s->trebleK = increment;
            s->bassK = increment;
        }
    }

    auto* block = static_cast<Block*>(getSharedMemory());
    if (block == nullptr || audioMan == nullptr)
        return;
    for (int32_t k = 0; k < 4; ++k) {
        int32_t source = audioMan->findModSource(kSourceNames[k][0]);
        if (source == 0)
            source = audioMan->findModSource(kSourceNames[k][1]);
        block->sources[k] = source;
    }
}
