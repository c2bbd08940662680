// How long a lab machine takes to answer a call that reaches it (its remote
// registry, its shares), and a machine that never answers: the caller then
// waits until its call is cancelled (CancelSynchronousIo), as a thread waits
// on a switched-off machine until Windows gives up.
#pragma once

#include "LabModel.h"

namespace lab {

// Waits as the machine makes its callers wait; false when the wait was
// cancelled (the call then fails with ERROR_OPERATION_ABORTED).
bool WaitForAnswer(const MachineConfig& machine);

} // namespace lab
