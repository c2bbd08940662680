// Where the program keeps its settings: one key of the current user's registry,
// and beside the executable the window placement file.
#pragma once

#include "engine/SettingsNamesDfx.h"

#include <string>

// True when the program has never started for this user; false on any failure.
bool IsFirstRun();
// Marks the first start as done; failures are swallowed.
void MarkFirstRun();
// Whether the tip of the day shows at start; false when that cannot be read.
bool ReadShowTips();
void WriteShowTips(bool show);

// "Settings.ini" beside the executable.
std::string DfxPlacementFile();
