#pragma once
// Helpers shared by the sources of `KT_AudioObject`; not part of its interface.

#include "KantilFrame/Objects/KT_AudioObject.h"

namespace KT_AudioObjectDetail {

/** Source name of the audio object's tracked allocations. */
inline constexpr const char* kSource = "KantilFrame/KT_AudioObject";

/** The tree node as a module; null for a node that is not one. */
inline KT_AudioObject* asModule(KT_Tree* node)
{
    return dynamic_cast<KT_AudioObject*>(node);
}

} // namespace KT_AudioObjectDetail
