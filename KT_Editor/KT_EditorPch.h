#pragma once
// The editor library's precompiled header: the standard headers nearly every editor source
// includes. No header of ours: ccache shares a precompiled header between checkouts, and one made
// in another folder names our headers by that folder's paths, so their `#pragma once` would not
// hold and a fresh clone's build would fail with redefinitions.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
