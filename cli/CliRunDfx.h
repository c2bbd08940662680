// Runs what a command line asks: gathers the machines, runs the action over
// them (again for those that failed, when retries are asked for), tells the
// outcome of each, writes the report and answers the exit code.
#pragma once

#include "CliOptionsDfx.h"

#include <cstdio>

int DfxCliRun(const TCliOptions& options, std::FILE* out, std::FILE* err);

// What Ctrl+C does: a stop request to the run under way (signal-safe).
void DfxCliRequestStop();
