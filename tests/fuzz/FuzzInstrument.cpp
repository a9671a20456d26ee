#include "tests/fuzz/FuzzInstrument.h"

#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_RenderSession.h"
#include "tests/fuzz/FuzzSupport.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace ZarnFuzz {

namespace {

struct Instrument {
    Instrument()
        : session(settings())
    {
        initialState = stateText();
    }
    static Zarn_RenderSession::Settings settings()
    {
        prepareProcess();
        Zarn_RenderSession::Settings s;
        s.sampleRate = 48000.0;
        s.blockSize = kBlockFrames;
        return s;
    }
    std::string stateText()
    {
        int32_t size = 0;
        const char* text = session.audioMan().getStateInfo(&size, true, nullptr);
        return text != nullptr && size > 0 ? std::string(text, size_t(size)) : std::string();
    }

    Zarn_RenderSession session;
    std::string initialState;
};

Instrument& instance()
{
    // Never destroyed: the instance outlives every input, and tearing it down at exit would
    // only cost the fuzzer time.
    static Instrument* made = new Instrument();
    return *made;
}

} // namespace

Zarn_RenderSession& session()
{
    return instance().session;
}

Zarn_AudioMan& instrument()
{
    return instance().session.audioMan();
}

void restoreInitialState()
{
    Instrument& made = instance();
    KT_ParaMan* pm = made.session.audioMan().getParaMan();
    if (pm != nullptr) {
        ParameterInfo* infos = pm->getInfos();
        for (int32_t i = 0; i < pm->getNumTableParameters(); ++i)
            std::atomic_ref<int32_t>(infos[i].flags).fetch_and(~KT_PF_Locked);
        pm->setVersion(0, true);
    }
    const std::string& text = made.initialState;
    made.session.audioMan().setStateInfo(text.data(), int32_t(text.size()), 1);
}

Zarn_AudioMan& beginInstrumentInput()
{
    beginInput();
    restoreInitialState();
    return instrument();
}

std::string stateText()
{
    return instance().stateText();
}

bool renderBlocks(int32_t blocks)
{
    static std::vector<float> left(kBlockFrames), right(kBlockFrames);
    bool finite = true;
    for (int32_t b = 0; b < blocks; ++b) {
        session().renderBlock(left.data(), right.data(), kBlockFrames);
        for (int32_t i = 0; i < kBlockFrames; ++i)
            finite = finite && std::isfinite(left[size_t(i)]) && std::isfinite(right[size_t(i)]);
    }
    return finite;
}

bool parametersInRange()
{
    KT_ParaMan* pm = instrument().getParaMan();
    if (pm == nullptr)
        return true;
    const ParameterInfo* infos = pm->getInfos();
    for (int32_t i = 0; i < pm->getNumTableParameters(); ++i) {
        const int32_t kind = infos[i].type & 0xff;
        if (kind != 0 && kind != 1 && kind != 2 && kind != 5)
            continue;
        const float v = pm->getParameterValue(i, false);
        if (!(std::isfinite(v) && v >= infos[i].minValue && v <= infos[i].maxValue))
            return false;
    }
    return true;
}

} // namespace ZarnFuzz

// Making the engaged instrument takes seconds: before the first input, not inside it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZarnFuzz::instrument();
    return 0;
}
