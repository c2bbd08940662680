/*
 * Tells whether standard error is a terminal, through POSIX isatty.
 */
#include "CliProgressDfx.h"

#include <unistd.h>

bool DfxStderrIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}
