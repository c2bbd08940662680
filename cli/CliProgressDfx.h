// What quillmark-cli tells as a run goes: each machine's outcome on standard
// output, one line each; on standard error a progress bar when it is a terminal,
// else one line per machine.
#pragma once

#include "engine/RunQueueDfx.h"

#include <cstdio>
#include <mutex>
#include <string>

class TCliProgress final {
public:
    TCliProgress(std::FILE* out, std::FILE* err, bool terminal, int total);
    void Started(const std::string& machine);
    void Finished(const TRunRecord& record, bool plan);
    // Ends the bar's line.
    void Close();

private:
    void DrawBar(const std::string& machine);

    std::mutex FMutex;
    std::FILE* FOut;
    std::FILE* FErr;
    bool FTerminal;
    int FTotal;
    int FDone = 0;
    int FFailed = 0;
};

// The machine, its outcome, the reason and what the walk did (or would do),
// separated by TABs: four fields, some empty, for scripts to split.
std::string DfxCliOutcomeLine(const TRunRecord& record, bool plan);

// Whether standard error is a terminal.
bool DfxStderrIsTerminal();
