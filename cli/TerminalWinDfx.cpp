/*
 * Tells whether standard error is a console, through the C runtime.
 */
#include "CliProgressDfx.h"

#include <io.h>

bool DfxStderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}
