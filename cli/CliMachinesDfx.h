// The machines a command line names: its arguments, a machine list file, and
// the machines of a domain in an enum file, in that order, each once.
#pragma once

#include "CliOptionsDfx.h"

#include <string>
#include <vector>

// False with the reason in `error` when an input file cannot be read or is no
// file of its kind.
bool DfxCliMachines(const TCliOptions& options, std::vector<std::string>& machines,
                    std::string& error);
