// The command line of quillmark-cli: what to run, on which machines, how.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct TCliOptions {
    int ActionIndex = -1;              // backup, restore, copy, clear
    std::vector<std::string> Machines; // named on the command line
    std::string ListFile;              // --list: a machine list file (.dat)
    std::string EnumFile;              // --enum with --domain: the machines of a domain
    std::string Domain;
    std::optional<std::string> Folder; // --folder; else the program's stored setting
    std::string From;                  // --from: the folder to copy from
    bool AbortOnFailure = false;
    int Jobs = 1;
    int TimeoutSeconds = 0;
    bool DryRun = false;
    std::string Report; // .csv, .html or .json
    bool Yes = false;
    std::string Resume; // an earlier report: its machines done are left out
    int Retries = 0;
    int WaitSeconds = 0;
};

// The exit code, a bitmap as robocopy's: 0 nothing to do, 1 some machines done,
// 4 stopped by Ctrl+C, 8 some machines failed, 16 fatal (nothing was run).
constexpr int kExitNothing = 0;
constexpr int kExitDone = 1;
constexpr int kExitStopped = 4;
constexpr int kExitFailed = 8;
constexpr int kExitFatal = 16;

// Reads the arguments. Returns -1 to go on with `options`, or the exit code to
// end with: 0 after --help (printed to `out`), kExitFatal for arguments that
// make no run (the reason printed to `err`).
int DfxParseCliOptions(int argc, const char* const* argv, TCliOptions& options, std::ostream& out,
                       std::ostream& err);
