#include "RunReportCommand.h"

#include "controls/DialogsDFX.h"
#include "controls/FileDialogDfx.h"
#include "engine/RunReportDfx.h"

namespace {

// The types of the dialog, by their index counted from 1, and their extensions.
const char* const kReportFilter = "CSV File|*.csv|HTML Document|*.html|JSON File|*.json";
const char* const kReportExtensions[] = {"csv", "html", "json"};

} // namespace

void DfxSaveRunReport(QWidget* owner, const std::vector<TRunRecord>& records) {
    TDfxFileDialogOptions options;
    options.Kind = TDfxFileDialogKind::Save;
    options.Title = "Save Run Report";
    options.Filter = kReportFilter;
    options.DefaultExt = kReportExtensions[0];
    options.OverwritePrompt = true;
    std::string fileName;
    int type = 1;
    if (!DfxPromptForFileName(owner, options, fileName, &type)) {
        return;
    }
    // The file gets the extension of the type chosen, whatever was typed.
    const std::size_t index = type >= 1 && type <= 3 ? static_cast<std::size_t>(type - 1) : 0;
    fileName = DfxChangeFileExt(fileName, std::string(".") + kReportExtensions[index]);
    std::string error;
    if (!DfxWriteRunReport(records, false, fileName, error)) {
        DfxShowMessage(TMsgDlgType::mtError, error);
    }
}
