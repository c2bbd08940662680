/*
 * Turns a "Description|patterns" filter and a few options into a Qt open, save or folder dialog,
 * and returns the chosen name with its extension settled. DfxPromptForFileName is the only entry
 * point. It records each request in one process-wide seam state, uses a queued answer from that
 * state when one waits, and otherwise shows the dialog. The helper functions split the filter into
 * Qt name filters and work out or swap extensions on the last part of the path. Tests fill and
 * read the seam through TDfxFileDialogSeam before calling the prompt.
 */
#include "FileDialogDfx.h"

#include "DialogsDFX.h"
#include "QtTextDfx.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <deque>
#include <memory>

namespace {

// One queued test answer; a filterIndex of 0 or less keeps the index the options ask for.
struct SeamAnswer {
    std::string fileName;
    int filterIndex = 0;
};

struct SeamState {
    // Answers are taken first in, first out, and each prompt takes at most one.
    std::deque<SeamAnswer> answers;
    TDfxFileDialogOptions lastOptions;
    int asked = 0;
};

// A function-local static, so the state is made on first use and is shared by every prompt and
// every TDfxFileDialogSeam call.
SeamState& Seam() {
    static SeamState seam;
    return seam;
}

} // namespace

QStringList DfxQtNameFilters(const std::string& filter) {
    QStringList filters;
    std::size_t start = 0;
    // Each pass takes one description and the patterns after it: "Text|*.txt;*.log|All|*.*" yields
    // "Text (*.txt *.log)" and "All (*.*)". A trailing description with no patterns gets empty
    // parentheses.
    while (start < filter.size()) {
        std::size_t bar = filter.find('|', start);
        std::string description = filter.substr(start, bar - start);
        std::string patterns;
        if (bar != std::string::npos) {
            std::size_t next = filter.find('|', bar + 1);
            // When no further bar exists, npos as the length takes the rest of the string.
            patterns = filter.substr(bar + 1, next == std::string::npos ? next : next - bar - 1);
            start = next == std::string::npos ? filter.size() : next + 1;
        } else {
            start = filter.size();
        }
        // Windows separates patterns with ";", Qt with blanks.
        for (char& c : patterns) {
            if (c == ';') {
                c = ' ';
            }
        }
        filters << ToQt(description) + " (" + ToQt(patterns) + ")";
    }
    return filters;
}

std::string DfxWithDefaultExt(const std::string& fileName, const std::string& ext) {
    std::size_t lastPart = fileName.find_last_of("\\/");
    lastPart = lastPart == std::string::npos ? 0 : lastPart + 1;
    // Only a dot after the last slash or backslash counts, so "dir.v2\report" with ext "txt" still
    // becomes "dir.v2\report.txt".
    if (ext.empty() || fileName.empty() || fileName.find('.', lastPart) != std::string::npos) {
        return fileName;
    }
    return fileName + "." + ext;
}

std::string DfxFilterExtension(const std::string& patterns) {
    std::string first = patterns.substr(0, patterns.find_first_of("; "));
    // Accepts only a first pattern of the form "*.x" with no further star: "*.html;*.htm" gives
    // "html", while "*.*", "*" and "*.h*" give "".
    if (first.size() < 3 || first.compare(0, 2, "*.") != 0 ||
        first.find('*', 2) != std::string::npos) {
        return {};
    }
    return first.substr(2);
}

std::string DfxFilterTypeExtension(const std::string& filter, int index) {
    // "Description|patterns|Description|patterns": the patterns are every second part.
    std::size_t start = 0;
    for (int part = 0; start <= filter.size(); ++part) {
        const std::size_t bar = filter.find('|', start);
        const std::size_t end = bar == std::string::npos ? filter.size() : bar;
        // Parts count from 0, so the patterns of type index are part 2*index-1: type 2 of
        // "Text|*.txt|HTML|*.html" is part 3, "*.html". An index of 0 or less matches no part and
        // ends in "".
        if (part == 2 * index - 1) {
            return DfxFilterExtension(filter.substr(start, end - start));
        }
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    return {};
}

std::string DfxChangeFileExt(const std::string& fileName, const std::string& ext) {
    std::size_t lastPart = fileName.find_last_of("\\/");
    lastPart = lastPart == std::string::npos ? 0 : lastPart + 1;
    const std::size_t dot = fileName.rfind('.');
    // A dot before the last separator belongs to a folder, so "a.b/c" becomes "a.b/c.html", while
    // "c.txt" becomes "c.html".
    const bool hasExt = dot != std::string::npos && dot >= lastPart;
    return (hasExt ? fileName.substr(0, dot) : fileName) + ext;
}

bool DfxPromptForFileName(QWidget* owner, const TDfxFileDialogOptions& options,
                          std::string& fileName, int* chosenFilterIndex) {
    // Every call is counted and keeps its options, whichever of the queue, the folder dialog or
    // the file dialog answers it.
    SeamState& seam = Seam();
    seam.lastOptions = options;
    ++seam.asked;
    std::string chosen;
    int filterIndex = options.FilterIndex;
    // A queued answer shows no window; an empty queued name then returns false below, as a cancel
    // does.
    if (!seam.answers.empty()) {
        chosen = seam.answers.front().fileName;
        if (seam.answers.front().filterIndex > 0) {
            filterIndex = seam.answers.front().filterIndex;
        }
        seam.answers.pop_front();
    } else if (options.Kind == TDfxFileDialogKind::Folder) {
        // Qt's folder dialog has a button that makes a new folder.
        QString folder = QFileDialog::getExistingDirectory(
            owner, ToQt(options.Title), ToQt(options.InitialDir), QFileDialog::ShowDirsOnly);
        chosen = FromQt(QDir::toNativeSeparators(folder));
    } else {
        // The unique_ptr deletes the dialog when the function returns, on cancel as on accept.
        auto dialog =
            std::make_unique<QFileDialog>(owner, ToQt(options.Title), ToQt(options.InitialDir));
        bool save = options.Kind == TDfxFileDialogKind::Save;
        dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        const QStringList filters = DfxQtNameFilters(options.Filter);
        dialog->setNameFilters(filters);
        // FilterIndex counts from 1; a value outside the list leaves the initial selection to Qt.
        if (options.FilterIndex >= 1 && options.FilterIndex <= filters.size()) {
            dialog->selectNameFilter(filters[options.FilterIndex - 1]);
        }
        dialog->setDefaultSuffix(ToQt(options.DefaultExt));
        // The extension follows the file type the user picks.
        QObject::connect(dialog.get(), &QFileDialog::filterSelected, dialog.get(),
                         [dialog = dialog.get()](const QString& filter) {
                             // Recovers the patterns from the filter text DfxQtNameFilters built:
                             // "HTML (*.html *.htm)" gives "*.html *.htm", because the text after
                             // the last "(" loses its closing ")".
                             const QString patterns =
                                 filter.section(QLatin1Char('('), -1).chopped(1);
                             const std::string ext = DfxFilterExtension(FromQt(patterns));
                             if (!ext.empty()) {
                                 dialog->setDefaultSuffix(ToQt(ext));
                             }
                         });
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !options.OverwritePrompt);
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
            return false;
        }
        chosen = FromQt(dialog->selectedFiles().constFirst());
        // indexOf gives -1 for a filter not in the list; that becomes 0 here and is reset to 1
        // below.
        filterIndex = static_cast<int>(filters.indexOf(dialog->selectedNameFilter())) + 1;
    }
    if (chosen.empty()) {
        return false;
    }
    // A queued or returned index beyond the filter's types falls back to the first: index 3 with
    // two types becomes 1.
    if (filterIndex < 1 ||
        filterIndex > static_cast<int>(DfxQtNameFilters(options.Filter).size())) {
        filterIndex = 1; // a type the filter does not have
    }
    if (chosenFilterIndex != nullptr) {
        *chosenFilterIndex = filterIndex;
    }
    if (options.Kind == TDfxFileDialogKind::Folder) {
        fileName = chosen;
        return true;
    }
    // Without ExtensionFromType, only a name that lacks an extension gains DefaultExt.
    if (!options.ExtensionFromType) {
        fileName = DfxWithDefaultExt(chosen, options.DefaultExt);
        return true;
    }
    const std::string typed = chosen;
    // For "report.txt" with type 2 of "Text|*.txt|HTML|*.html", this gives "report.html".
    chosen = DfxChangeFileExt(chosen, "." + DfxFilterTypeExtension(options.Filter, filterIndex));
    // The dialog asked about the name typed; this one it has not.
    if (options.OverwritePrompt && chosen != typed && QFileInfo::exists(ToQt(chosen)) &&
        !DfxConfirmYesNo(chosen + " already exists.\nDo you want to replace it?", "", 0, nullptr,
                         0)) {
        // Declining the replacement answers as a cancel does: false, with fileName left unchanged.
        return false;
    }
    fileName = chosen;
    return true;
}

void TDfxFileDialogSeam::SetNextFileName(const std::string& fileName, int filterIndex) {
    // Appends to the queue, so several answers serve several prompts in order.
    Seam().answers.push_back({fileName, filterIndex});
}

const TDfxFileDialogOptions& TDfxFileDialogSeam::LastOptions() {
    return Seam().lastOptions;
}

int TDfxFileDialogSeam::DialogsAsked() {
    return Seam().asked;
}

// Empties the queue and resets the kept options and the count, so one test's leftovers cannot
// answer the next.
void TDfxFileDialogSeam::Forget() {
    Seam().answers.clear();
    Seam().lastOptions = {};
    Seam().asked = 0;
}
