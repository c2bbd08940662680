/*
 * Opens addresses through QDesktopServices unless interception is on. In that case each address is
 * only appended to a process-wide list that tests read and clear, and the open reports success.
 * The state lives in a function-local static created on first use.
 */
#include "ShellOpenDfx.h"

#include "DialogsDFX.h"
#include "QtTextDfx.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

struct SeamState {
    bool intercept = false;
    std::vector<std::string> opened;
};

SeamState& Seam() {
    static SeamState seam;
    return seam;
}

} // namespace

bool DfxShellOpen(const std::string& address) {
    SeamState& seam = Seam();
    if (seam.intercept) {
        seam.opened.push_back(address);
        return true;
    }
    // StrictMode makes a malformed address an invalid URL rather than correcting it.
    return QDesktopServices::openUrl(QUrl(ToQt(address), QUrl::StrictMode));
}

void DfxOpenAddress(const std::string& address) {
    if (!DfxShellOpen(address)) {
        DfxShowMessage(TMsgDlgType::mtError,
                       "No program of this computer is set up to open " + address);
    }
}

std::string DfxMailToAddress(const std::string& address, const std::string& subject) {
    // Only the subject is percent-encoded: "a b" becomes "a%20b". The address is inserted as
    // given.
    return "mailto:" + address + "?subject=" + QUrl::toPercentEncoding(ToQt(subject)).toStdString();
}

void TDfxShellOpenSeam::Intercept(bool on) {
    Seam().intercept = on;
}

const std::vector<std::string>& TDfxShellOpenSeam::Opened() {
    return Seam().opened;
}

void TDfxShellOpenSeam::Forget() {
    Seam().opened.clear();
}
