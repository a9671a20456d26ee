#include "KantilFrame/Math/KT_StereoSample.h"

namespace KT_math {

Stereo32 qvTanh(Stereo32 v)
{
    return Stereo32(qvTanh(v.left), qvTanh(v.right));
}

} // namespace KT_math
