/*
 * Shows a save dialog for a run report and writes the records to the chosen file, showing the
 * writer's error text as a message when writing fails.
 */
#include "RunReportCommand.h"

#include "controls/DialogsDFX.h"
#include "controls/FileDialogDfx.h"
#include "engine/RunReportDfx.h"

namespace {

// The type chosen in the dialog gives the extension, which gives the report's form.
const char* const kReportFilter = "CSV File|*.csv|HTML Document|*.html|JSON File|*.json";

} // namespace

void DfxSaveRunReport(QWidget* owner, const std::vector<TRunRecord>& records) {
    TDfxFileDialogOptions options;
    options.Kind = TDfxFileDialogKind::Save;
    options.Title = "Save Run Report";
    options.Filter = kReportFilter;
    // The default extension is taken from type 1 of the same filter string, so the two always
    // agree.
    options.DefaultExt = DfxFilterTypeExtension(kReportFilter, 1);
    options.OverwritePrompt = true;
    options.ExtensionFromType = true;
    std::string fileName;
    // A cancelled dialog ends the command without a message or a file.
    if (!DfxPromptForFileName(owner, options, fileName)) {
        return;
    }
    std::string error;
    if (!DfxWriteRunReport(records, false, fileName, error)) {
        DfxShowMessage(TMsgDlgType::mtError, error);
    }
}
