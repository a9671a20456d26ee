#include "Projects/Zarn/Zarn_Modifier.h"

#include "KantilFrame/Math/KT_VF.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Objects/KT_ParameterTableAccess.h"
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using M = Zarn_Modifier;

struct ModifierTable {
    ParameterInfo records[M::kNumParameters];

    ModifierTable()
    {
        ParameterInfo("Quant", "Quantise", KT_PARAM_CONTINUOUS, 2.f, 100.f, 2.f, "")
            .setFlags(KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable)
            .assignChecked(records[M::kQuant]);
        ParameterInfo("Slew", "Slew Rate", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, "")
            .setFlags(KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable)
            .assignChecked(records[M::kSlew]);
        // The selectors' range and names come from the instrument's source list.
        static constexpr const char* kSelectors[8][2] = {
            { "RSrc", "RectifySource" },
            { "ISrc", "InvertSource" },
            { "QSrc", "QuantiseSource" },
            { "LSrc", "LagSource" },
            { "A1Src", "AddSource1" },
            { "A2Src", "AddSource2" },
            { "M1Src", "MulSource1" },
            { "M2Src", "MulSource2" },
        };
        for (int32_t i = 0; i < 8; ++i) {
            ParameterInfo(kSelectors[i][0], kSelectors[i][1], KT_PARAM_DISCRETE, 0.f, 0.f, 0.f, "")
                .setFlags(KT_PF_ModSource)
                .assignChecked(records[M::kRSrc + i]);
        }
    }
};

ModifierTable& table()
{
    static ModifierTable t;
    return t;
}

// Built at load, as every module's table is.
const ModifierTable& gBuiltAtLoad = table();

constexpr const char* kOutputNames[M::kNumOutputs]
    = { "Rectify", "Invert", "Quant", "Lag", "Adder", "Multiply" };

float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.f;
}

/** Where one processor takes its input from, resolved once per call. */
struct Input {
    enum Kind { Row, LaterOutput, Held } kind = Held;
    const float* row = nullptr; ///< Row: the source row
    int32_t output = 0; ///< LaterOutput: index into the voice state
    float held = 0.f; ///< Held: the value for the whole call

    float read(int32_t position, const M::VoiceState& state) const
    {
        switch (kind) {
        case Row:
            return finiteOrZero(row[position]);
        case LaterOutput:
            return state.outputs[output];
        case Held:
            break;
        }
        return held;
    }
};

/** Input of processor k (0 Rectify .. 5 Multiply) for source index s; m is the first own row. */
Input resolve(int32_t s, int32_t k, int32_t m, const KT_RenderIO& io, int32_t lastPosition)
{
    // Adder and Multiply would otherwise read back their own result: they see "none".
    if ((k == M::kAdder || k == M::kMultiply) && s == m + k)
        s = 0;
    Input in;
    if (s < 0 || s >= io.mNumModBuffers)
        return in; // an index the record lacks reads as 0
    if (s <= m + k) {
        in.kind = Input::Row;
        in.row = io.mModRows + 16 * s;
    } else if (s <= m + M::kMultiply) {
        in.kind = Input::LaterOutput;
        in.output = s - m;
    } else {
        in.held = finiteOrZero(io.mModRows[16 * s + lastPosition]);
    }
    return in;
}

/** finiteOrZero lane by lane: a lane that is not finite becomes +0. */
VF finiteOrZero(VF v)
{
    return v & cmpEq(v - v, VF(0.f));
}

/**
 * std::round lane by lane (halves away from zero, the sign kept on zeros); lanes of 2^23 or more
 * (and infinities) are whole already.
 */
VF roundHalfAway(VF v)
{
    const VF sign = v & fromBits(0x80000000u);
    const VF magnitude = andNot(fromBits(0x80000000u), v);
    const VF whole = toFloat(truncateToInt(magnitude));
    const VF up = whole + (cmpGe(magnitude - whole, VF(0.5f)) & VF(1.f));
    return select(cmpLt(magnitude, VF(8388608.f)), up, magnitude) | sign;
}

/** The inputs' values over the call's steps (at most 16), each read as `Input::read` gives it. */
struct Gathered {
    alignas(16) float values[8][16];
};

/**
 * Whether no processor reads a row or output of this module: then every input's values over
 * the call are known before it starts, and the steps need not run one after another.
 */
bool independent(const Input* inputs, int32_t m, const KT_RenderIO& io)
{
    for (int32_t i = 0; i < 8; ++i) {
        if (inputs[i].kind == Input::LaterOutput)
            return false;
        if (inputs[i].kind == Input::Row && inputs[i].row >= io.mModRows + 16 * m)
            return false;
    }
    return true;
}

/**
 * The call's steps when the inputs are independent of the outputs: four steps at a time (the Lag
 * one by one), each value as the step by step loop forms it.
 */
void renderIndependent(const Input* inputs, int32_t begin, int32_t end, float quant, float step,
    float c, float* rows, M::VoiceState& state)
{
    Gathered in;
    const int32_t count = end - begin;
    for (int32_t i = 0; i < 8; ++i) {
        for (int32_t j = 0; j < count; j += 4) {
            const VF v = inputs[i].kind == Input::Row
                ? finiteOrZero(VF::loadu(inputs[i].row + begin + j))
                : VF(inputs[i].held);
            v.store(in.values[i] + j);
        }
    }
    float* out = state.outputs;
    for (int32_t j = 0; j < count; j += 4) {
        const int32_t p = begin + j;
        const VF r = VF::load(in.values[0] + j);
        select(cmpGt(r, VF(0.f)), r, -r).storeu(rows + 16 * M::kRectify + p);
        (-VF::load(in.values[1] + j)).storeu(rows + 16 * M::kInvert + p);
        finiteOrZero(roundHalfAway(VF(quant) * VF::load(in.values[2] + j)) * VF(step))
            .storeu(rows + 16 * M::kQuantOut + p);
        finiteOrZero(VF::load(in.values[4] + j) + VF::load(in.values[5] + j))
            .storeu(rows + 16 * M::kAdder + p);
        finiteOrZero(VF::load(in.values[7] + j) * VF::load(in.values[6] + j))
            .storeu(rows + 16 * M::kMultiply + p);
    }
    float lag = out[M::kLag];
    for (int32_t j = 0; j < count; ++j) {
        lag = finiteOrZero(c * lag + (1.f - c) * in.values[3][j]);
        rows[16 * M::kLag + begin + j] = lag;
    }
    out[M::kLag] = lag;
    const int32_t last = end - 1;
    for (int32_t k : { M::kRectify, M::kInvert, M::kQuantOut, M::kAdder, M::kMultiply })
        out[k] = rows[16 * k + last];
}

} // namespace

Zarn_Modifier::Zarn_Modifier(KT_Instance* audioMan, const char* name)
    : KT_AudioObject(audioMan, name)
{
    (void)gBuiltAtLoad;
    configure(0x40020, kNumParameters, 0, kNumOutputs, kNumOutputs);
}

int32_t Zarn_Modifier::getVoiceMemorySize()
{
    return int32_t(sizeof(VoiceState));
}

int32_t Zarn_Modifier::getSharedMemorySize()
{
    return int32_t(sizeof(Block));
}

ParameterInfo* Zarn_Modifier::getParameterInfo(int32_t index)
{
    return KT_tableRecord(table().records, index);
}

Zarn_Modifier::Block* Zarn_Modifier::block() const
{
    return reinterpret_cast<Block*>(mSharedMemory);
}

Zarn_Modifier::VoiceState* Zarn_Modifier::voiceState(int32_t voice) const
{
    if (mVoiceStride > 0)
        return reinterpret_cast<VoiceState*>(voiceBytes(voice));
    return voice == 0 ? reinterpret_cast<VoiceState*>(mVoiceMemory) : nullptr;
}

void* Zarn_Modifier::getParameterPointer(int32_t index)
{
    Block* b = block();
    if (b == nullptr || index < 0 || index >= kNumParameters)
        return nullptr;
    if (index == kQuant)
        return &b->quant;
    if (index == kSlew)
        return &b->slew;
    return &b->sources[index - kRSrc];
}

int32_t Zarn_Modifier::voiceEvent(
    int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io)
{
    if (kind == 1) {
        if (VoiceState* state = voiceState(voice))
            state->restart = 1;
    }
    return 0;
}

KT_ProcessCallback Zarn_Modifier::getProcessCallback(KT_RenderIO* context)
{
    return &Zarn_Modifier::render;
}

void Zarn_Modifier::process(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    render(firstSubBlock, numSubBlocks, frame, io);
}

void Zarn_Modifier::reset()
{
    const int32_t copies = mVoiceStride > 0 ? mVoiceCount : 1;
    for (int32_t v = 0; v < copies; ++v) {
        if (VoiceState* state = voiceState(v))
            state->restart = 1;
    }
}

void Zarn_Modifier::getModSourceName(int32_t index, KT_ModSourceName* record)
{
    if (record == nullptr)
        return;
    KT_AudioObject::getModSourceName(index, record);
    std::memset(record->name, 0, sizeof(record->name));
    if (index >= 0 && index < kNumOutputs)
        std::memcpy(record->name, kOutputNames[index], std::strlen(kOutputNames[index]));
    record->flags = index == kRectify ? 0xa0000 : 0xa0001;
}

void Zarn_Modifier::setup(KT_RenderIO* context)
{
    if (Block* b = block())
        b->firstRow = mFirstModBuffer;
}

float Zarn_Modifier::lagCoefficient(float slew, double sampleRate)
{
    slew = std::isfinite(slew) ? std::clamp(slew, 0.f, 100.f) : 0.f;
    const float h = std::exp2(slew * 0.1f) - 1.f;
    if (h == 0.f || !(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return 0.f;
    const double steps = double(h) * 0.01 * sampleRate * 0.25;
    return float(std::exp(std::log(0.01) / steps));
}

void Zarn_Modifier::render(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    if (firstSubBlock == nullptr || numSubBlocks == nullptr || frame == nullptr || io == nullptr
        || io->mModRows == nullptr)
        return;
    const int32_t first = *firstSubBlock;
    const int32_t count = *numSubBlocks;
    const auto* b = static_cast<const Block*>(frame->myParams);
    auto* state = static_cast<VoiceState*>(frame->myData);
    if (first < 0 || count < 1 || first + count > 4 || b == nullptr || state == nullptr)
        return;
    const int32_t m = b->firstRow;
    if (m < 0 || m + kNumOutputs > io->mNumModBuffers)
        return;

    const int32_t begin = 4 * first;
    const int32_t end = 4 * (first + count);
    Input inputs[8];
    for (int32_t i = 0; i < 8; ++i) {
        // Selectors 0..3 feed processors 0..3, the pairs feed Adder (4) and Multiply (5).
        const int32_t k = i < 4 ? i : 4 + (i - 4) / 2;
        inputs[i] = resolve(b->sources[i], k, m, *io, end - 1);
    }

    const float quant = std::isfinite(b->quant) ? std::clamp(b->quant, 2.f, 100.f) : 2.f;
    const float step = 1.f / quant;
    const float c = lagCoefficient(b->slew, double(io->mSampleRate));
    float* rows = io->mModRows + 16 * m;
    float* out = state->outputs;
    if (independent(inputs, m, *io)) {
        renderIndependent(inputs, begin, end, quant, step, c, rows, *state);
        state->restart = 0;
        return;
    }

    for (int32_t p = begin; p < end; ++p) {
        // Each result goes to its row at once: later processors of the step may read it.
        auto emit = [&](int32_t k, float v) {
            v = finiteOrZero(v);
            rows[16 * k + p] = v;
            out[k] = v;
        };
        const float r = inputs[0].read(p, *state);
        emit(kRectify, r > 0.f ? r : -r);
        emit(kInvert, -inputs[1].read(p, *state));
        emit(kQuantOut, std::round(quant * inputs[2].read(p, *state)) * step);
        emit(kLag, c * out[kLag] + (1.f - c) * inputs[3].read(p, *state));
        emit(kAdder, inputs[4].read(p, *state) + inputs[5].read(p, *state));
        const float m1 = inputs[6].read(p, *state);
        const float m2 = inputs[7].read(p, *state);
        emit(kMultiply, m2 * m1);
    }
    state->restart = 0;
}
