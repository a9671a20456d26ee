// The process-wide diagnostics limiters of the high-pass renders.

#include "Projects/Zarn/HighPass/KT_ZarnHPFRender.h"

namespace KT_ZarnHPFRender {

Limiters& limiters()
{
    static Limiters instance;
    return instance;
}

} // namespace KT_ZarnHPFRender
