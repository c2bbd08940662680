// Open, save and folder dialogs as the program's commands use them: a filter written
// "Description|*.ext", a default extension, a starting folder. Tests answer them
// through TDfxFileDialogSeam instead of showing a window.
#pragma once

#include <QStringList>

#include <string>

class QWidget;

// A folder dialog may make a new folder; Filter and DefaultExt do not apply to it.
enum class TDfxFileDialogKind { Open, Save, Folder };

struct TDfxFileDialogOptions {
    TDfxFileDialogKind Kind = TDfxFileDialogKind::Open;
    std::string Title;      // empty: the platform's own title
    std::string Filter;     // "Enumerate Data|*.dat", pairs separated by "|"
    std::string DefaultExt; // without the dot
    std::string InitialDir;
    bool OverwritePrompt = false; // save: ask before replacing an existing file
    int FilterIndex = 1;          // the file type offered first, counted from 1
    // Save: the name gets the extension of the file type chosen, whatever was
    // typed (DefaultExt only starts the dialog). When that makes another name than
    // the one the dialog confirmed, a file of that name is replaced only after
    // the user says so.
    bool ExtensionFromType = false;
};

// Asks for a file (or folder) name; false when the user cancels. A chosen name without an
// extension gets the default one; while the user picks a file type, the default
// extension becomes that type's. `chosenFilterIndex`, when given, receives the
// type chosen (counted from 1; the first when the dialog told none).
bool DfxPromptForFileName(QWidget* owner, const TDfxFileDialogOptions& options,
                          std::string& fileName, int* chosenFilterIndex = nullptr);

// "Enumerate Data|*.dat|All|*.*" as Qt writes name filters.
QStringList DfxQtNameFilters(const std::string& filter);
// `fileName` with "." and `ext` appended when its last part has no extension.
std::string DfxWithDefaultExt(const std::string& fileName, const std::string& ext);
// `fileName` with the extension of its last part replaced by `ext` (".html"), or
// `ext` appended when it has none.
std::string DfxChangeFileExt(const std::string& fileName, const std::string& ext);

// The extension of a filter's first pattern: "html" for "*.html;*.htm"; "" for "*.*".
std::string DfxFilterExtension(const std::string& patterns);
// The extension of the filter's file type `index` (counted from 1): "html" of
// type 2 of "Text|*.txt|HTML|*.html"; "" when there is no such type.
std::string DfxFilterTypeExtension(const std::string& filter, int index);

// For tests: the next dialog answers this name ("" for Cancel) and file type (0:
// the one offered first) without showing anything, and the options asked for
// are kept for a look.
struct TDfxFileDialogSeam {
    static void SetNextFileName(const std::string& fileName, int filterIndex = 0);
    static const TDfxFileDialogOptions& LastOptions();
    static int DialogsAsked();
    static void Forget();
};
