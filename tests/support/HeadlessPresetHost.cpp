#include "tests/support/HeadlessPresetHost.h"
