#pragma once
/**
 * A preset-list host without an editor, for tests: records what the lists tell the editor and
 * answers from a script.
 */
#include "KT_Files/Presets/KT_PresetListHost.h"
