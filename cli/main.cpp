// quillmark-cli: the program's four actions from a command line, for scripts
// and the task scheduler. Runs against the same registry, shares and settings
// as the window does.
#include "CliOptionsDfx.h"
#include "CliRunDfx.h"

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {

void OnInterrupt(int) {
    DfxCliRequestStop();
}

} // namespace

int main(int argc, char** argv) {
    TCliOptions options;
    const int parsed = DfxParseCliOptions(argc, argv, options, std::cout, std::cerr);
    if (parsed >= 0) {
        return parsed;
    }
    std::signal(SIGINT, OnInterrupt);
    return DfxCliRun(options, stdout, stderr);
}
