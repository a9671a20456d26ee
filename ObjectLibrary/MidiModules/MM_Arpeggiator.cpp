#include "ObjectLibrary/MidiModules/MM_Arpeggiator.h"

#include "KantilFrame/Base/KT_Relaxed.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int32_t kRestartBeats[] = { 0, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 24, 32 };
static_assert(sizeof(kRestartBeats) / sizeof(int32_t) == 13);

float frac(float x)
{
    return x - std::floor(x);
}
} // namespace

int32_t MM_Arpeggiator::restartBeats(int32_t restart)
{
    return (restart >= 0 && restart < 13) ? kRestartBeats[restart] : 0;
}

int32_t MM_Arpeggiator::octaves() const
{
    return params != nullptr ? std::clamp(params->octaves, 1, 4) : 1;
}

int32_t MM_Arpeggiator::cycleLength(int32_t n) const
{
    const int32_t direction = params != nullptr ? params->direction : kUp;
    if (direction == kUpDown1)
        return n + std::max(n - 2, 0);
    if (direction == kUpDown2)
        return 2 * n;
    return n;
}

void MM_Arpeggiator::noteEvent(const MM_Note* e)
{
    if (chord.getNumNotes() == 0 && e->velocity > 0.f)
        resetPhase = 1;
    chord.noteEvent(e);
    if (chord.getNumNotes() == 0) {
        sounding.velocity = 0.f;
        restartPending = 1;
        const MM_Note off { sounding.channel, sounding.key, 0.f };
        next->noteEvent(&off);
    }
}

void MM_Arpeggiator::allNotesOff()
{
    chord.allNotesOff();
    if (sounding.velocity > 0.f) {
        sounding.velocity = 0.f;
        const MM_Note off { sounding.channel, sounding.key, 0.f };
        next->noteEvent(&off);
    }
    resetPhase = 1;
    phase = 0.f;
}

void MM_Arpeggiator::transportEvent(float value, int32_t flag)
{
    resetPhase = 1;
    MM_MidiModule::transportEvent(value, flag);
}

MM_Arpeggiator::StepState MM_Arpeggiator::advance()
{
    const int32_t n = chord.getNumNotes();
    const int32_t cycle = cycleLength(n);
    const int32_t numOctaves = octaves();
    const bool sounds = sounding.velocity > 0.f;
    StepState s = state;
    if (restartPending || s.restarted)
        s.stepsSinceRestart = 0;
    s.stepsSinceRestart += 1;
    s.restarted = 0;

    const int32_t order = params != nullptr ? params->order : kSerial;
    if (order == kRepeat) {
        s.step = std::max(s.step, 0);
        if (sounds)
            s.octave += 1;
        if (s.octave >= numOctaves) {
            s.octave = 0;
            s.step += 1;
            if (s.step >= cycle)
                s.step = 0;
        }
    } else {
        s.step += 1;
        if (order == kLeap) {
            if (sounds)
                s.octave += 1;
            if (s.octave >= numOctaves)
                s.octave = 0;
            if (s.step >= cycle)
                s.step = 0;
        } else if (order == kRound) {
            if (s.step >= cycle) {
                const int32_t oldOctave = s.octave;
                const int32_t oldDirection = s.octaveDirection;
                s.octave += s.octaveDirection;
                if (s.octave >= numOctaves || s.octave < 0) {
                    s.octaveDirection = -s.octaveDirection;
                    s.octave = oldOctave - oldDirection;
                }
                if (numOctaves == 1)
                    s.octave = 0;
                s.step = 0;
            }
        } else if (s.step >= cycle) {
            s.octave += 1;
            if (s.octave >= numOctaves)
                s.octave = 0;
            s.step = 0;
        }
    }

    const int32_t beats = restartBeats(params != nullptr ? params->restart : 0);
    if (restartPending || (beats > 0 && s.stepsSinceRestart >= beats)) {
        s = StepState { 0, 0, 0, -1, 1 };
        restartPending = 0;
    }
    if (n == 0)
        s = StepState { 0, -1, -1, -1, 0 };
    return s;
}

MM_Note MM_Arpeggiator::choose(const StepState& s, const StepState& p) const
{
    const KT_NoteList& notes = chord.getNotes();
    const int32_t n = notes.size();
    if (n == 0)
        return MM_Note {};
    const int32_t base = sounding.key - p.octave * 12;
    MM_Note chosen {};
    const MM_Note held = notes.findKey(base);
    if (!s.restarted && s.step == p.step && sounding.velocity > 0.f && held.velocity > 0.f) {
        chosen = held;
        chosen.velocity = sounding.velocity;
    } else {
        const int32_t direction = params != nullptr ? params->direction : kUp;
        auto up = [&]() {
            const MM_Note r = notes.nextAbove(base);
            return (r.velocity <= 0.f || s.step == 0) ? notes.lowest() : r;
        };
        auto down = [&]() {
            const MM_Note r = notes.nextBelow(base);
            return (r.velocity <= 0.f || s.step == 0) ? notes.highest() : r;
        };
        switch (direction) {
        case kPlayed: {
            const MM_Note r = notes.nextInPlayOrder(base);
            chosen = (r.velocity <= 0.f || s.step == 0) ? notes.first() : r;
            break;
        }
        case kDown:
            chosen = down();
            break;
        case kUpDown1:
            chosen = s.step < n ? up() : down();
            break;
        case kUpDown2:
            if (s.step == 0)
                chosen = notes.lowest();
            else if (s.step == n)
                chosen = notes.highest();
            if (chosen.velocity <= 0.f)
                chosen = s.step <= n ? up() : down();
            break;
        case kRandom:
            chosen = notes.random();
            break;
        default:
            chosen = up();
            break;
        }
    }
    chosen.key = std::min(chosen.key + s.octave * 12, 127);
    return chosen;
}

void MM_Arpeggiator::clockEvent(float position, float second)
{
    if (resetPhase)
        phase = 0.f;
    if (chord.getNumNotes() > 0 && std::isfinite(position)) {
        float difference = frac(position) - frac(phase);
        if (difference < 0.f)
            difference += 1.f;
        phase += difference;
        const int32_t multiply = params != nullptr ? std::clamp(params->multiply, 0, 4) : 0;
        float length = stepPerClock ? 1.f : float(1 << multiply);
        if (late)
            length += 1.f;
        if (resetPhase || phase >= length) {
            late = 0;
            StepState s = advance();
            if (resetPhase) {
                s = StepState { 0, 0, 0, -1, 0 };
                late = phase > 0.5f ? 1 : 0;
            }
            const MM_Note chosen = choose(s, state);
            if (chosen.velocity > 0.f)
                next->noteEvent(&chosen);
            if (sounding.velocity > 0.f) {
                const MM_Note off { sounding.channel, sounding.key, 0.f };
                next->noteEvent(&off);
            }
            sounding = chosen;
            state = s;
            phase -= std::floor(phase / length) * length;
            resetPhase = 0;
        }
    }
    writeMeters();
    MM_MidiModule::clockEvent(position, second);
}

void MM_Arpeggiator::writeMeters()
{
    if (params == nullptr)
        return;
    const int32_t beats = restartBeats(params->restart);
    // The meters are display data that the editor reads on its own thread.
    KT_Relaxed::store(
        params->beatMeter, beats > 0 ? float(state.stepsSinceRestart + 1) / float(beats) : 0.f);
    KT_Relaxed::store(params->octaveMeter, phase >= 1.f ? 0.f : float(state.octave + 1));
    KT_Relaxed::store(params->resetMeter,
        ((beats == 0 && state.octave == 0 && state.step == 0)
            || (beats > 0 && state.stepsSinceRestart == 0))
            ? 1.f
            : 0.f);
}
