/*
 * Asks for one line of text with a modal QInputDialog. When tests have queued answers, the next
 * answer is taken instead and nothing is shown. Every call records its prompt first, whether
 * queued or not.
 */
#include "InputBoxDfx.h"

#include "QtTextDfx.h"

#include <QInputDialog>

#include <deque>
#include <memory>

namespace {

struct SeamState {
    // Answers are taken first in, first out; nullopt stands for a cancelled box.
    std::deque<std::optional<std::string>> answers;
    std::string lastPrompt;
};

SeamState& Seam() {
    static SeamState seam;
    return seam;
}

} // namespace

bool DfxInputQuery(QWidget* owner, const std::string& caption, const std::string& prompt,
                   std::string& value) {
    SeamState& seam = Seam();
    seam.lastPrompt = prompt;
    if (!seam.answers.empty()) {
        std::optional<std::string> answer = seam.answers.front();
        seam.answers.pop_front();
        if (!answer) {
            return false;
        }
        value = *answer;
        return true;
    }
    auto dialog = std::make_unique<QInputDialog>(owner);
    dialog->setWindowTitle(ToQt(caption));
    dialog->setLabelText(ToQt(prompt));
    dialog->setTextValue(ToQt(value));
    // Any result other than Accepted leaves value as it was.
    if (dialog->exec() != QDialog::Accepted) {
        return false;
    }
    value = FromQt(dialog->textValue());
    return true;
}

void TDfxInputBoxSeam::SetNextAnswer(std::optional<std::string> answer) {
    Seam().answers.push_back(std::move(answer));
}

const std::string& TDfxInputBoxSeam::LastPrompt() {
    return Seam().lastPrompt;
}

void TDfxInputBoxSeam::Forget() {
    Seam().answers.clear();
    Seam().lastPrompt.clear();
}
