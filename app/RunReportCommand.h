// "Save Run &Report...": how each machine of the last run went, saved as the
// type chosen in the save dialog: CSV (RFC 4180), an HTML page or JSON.
#pragma once

#include "engine/RunQueueDfx.h"

#include <vector>

class QWidget;

void DfxSaveRunReport(QWidget* owner, const std::vector<TRunRecord>& records);
