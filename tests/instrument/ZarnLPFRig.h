#pragma once
// The low-pass module rig of support/ZarnLPFModuleRig.h with a parameter write that requires the
// parameter's pointer.

#include "tests/framework/ModuleRigSupport.h"

#include "support/ZarnLPFModuleRig.h"

namespace ZarnTest {

struct ZarnLPFRig : ZarnLPFModuleRig {
    using ZarnLPFModuleRig::ZarnLPFModuleRig;

    /** Writes a parameter as the framework does: through its pointer, then the notification. */
    void setParameter(int32_t index, float value)
    {
        writeParameter(lpf, index, value);
        float extra = 0.f;
        lpf.parameterChanged(index, value, extra);
    }
};

} // namespace ZarnTest
