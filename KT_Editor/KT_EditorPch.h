#pragma once
// The editor library's precompiled header: the standard and framework headers nearly every
// editor source includes.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KT_View/KT_Rect.h"
#include "KantilFrame/Base/KT_STD.h"
