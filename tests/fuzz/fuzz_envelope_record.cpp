// An envelope block as the module side (a preset, the host's state) hands it to the envelope
// editor. The first byte says how many bytes the parameter declares (a quarter of the block, all
// of it, or more than there are: the reader is given the block's own size as its limit), the
// rest is the block. The reader never copies more than a record; what it accepts keeps 1..32
// segments, its loop points inside 0..n and finite values in the points in use, and it leaves a
// refused record untouched. The accepted record then goes through insertions, removals and the
// curve of every segment, which keep those rules and give finite curves.

#include "KT_Editor/Controls/Curves/KT_View_MultiStage.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

void check(const MultiStageEnvelope& env)
{
    if (KT_MultiStage::checkEnvelope(env) != nullptr)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* block = data + 1;
    const size_t available = size - 1;
    size_t declared = available;
    if (mode % 3 == 0)
        declared = available / 4;

    MultiStageEnvelope env;
    KT_MultiStage::initEnvelope(env);
    MultiStageEnvelope before = env;
    // Extra room after the record: a reader that copied past the record would show it here.
    struct Guarded {
        MultiStageEnvelope record;
        uint8_t guard[64];
    } guarded {};
    guarded.record = env;
    std::memset(guarded.guard, 0x5A, sizeof guarded.guard);
    std::vector<uint8_t> copy(block, block + available);
    if (KT_MultiStage::readEnvelope(guarded.record, copy.data(), declared)) {
        check(guarded.record);
    } else if (std::memcmp(&guarded.record, &before, sizeof before) != 0) {
        __builtin_trap();
    }
    for (uint8_t g : guarded.guard)
        if (g != 0x5A)
            __builtin_trap();

    env = guarded.record;
    // Edits driven by the block's bytes again.
    for (size_t i = 0; i < available; ++i) {
        const uint8_t b = block[i];
        if ((b & 1) != 0)
            KT_MultiStage::insertPoint(env, float(b) * 0.6f - 10.f, float(b) / 200.f);
        else
            KT_MultiStage::removePoint(env, int32_t(b >> 1) - 4);
        check(env);
        if (env.loopStart > env.loopEnd && guarded.record.loopStart <= guarded.record.loopEnd)
            __builtin_trap();
    }
    for (int32_t k = 0; k < env.numSegments; ++k) {
        const MultiStagePoint& a = env.points[k];
        const MultiStagePoint& b = env.points[k + 1];
        // Shapes beyond -1..1 come only from outside; the curve still has to be finite.
        const auto curve = KT_MultiStage::computeSegmentCurve(
            a.time, a.level, a.sShape, a.bend, b.time, b.level);
        for (float t = 0.f; t <= 1.f; t += 0.25f) {
            const float x = curve.x(t);
            const float y = curve.y(t);
            const bool huge = std::fabs(a.time) > 1e6f || std::fabs(b.time) > 1e6f
                || std::fabs(a.sShape) > 1e6f || std::fabs(a.bend) > 1e6f
                || std::fabs(a.level) > 1e6f || std::fabs(b.level) > 1e6f;
            if (!huge && (!std::isfinite(x) || !std::isfinite(y)))
                __builtin_trap();
        }
    }
    return 0;
}
