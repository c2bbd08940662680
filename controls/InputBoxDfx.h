// The input box: a caption, a prompt and one line of text. Tests answer it
// through TDfxInputBoxSeam instead of showing a window.
#pragma once

#include <optional>
#include <string>

class QWidget;

// Asks for a text, starting with `value`; false, with `value` unchanged, when cancelled.
bool DfxInputQuery(QWidget* owner, const std::string& caption, const std::string& prompt,
                   std::string& value);

// For tests: the next input box answers this text, or is cancelled (nullopt),
// without showing anything; the prompt asked is kept for a look.
struct TDfxInputBoxSeam {
    static void SetNextAnswer(std::optional<std::string> answer);
    static const std::string& LastPrompt();
    static void Forget();
};
