// Opens a web address in the default browser, or a mailto: address in the
// default mail program, as the shell's "open" does. Tests intercept it through
// TDfxShellOpenSeam, so that no browser ever starts.
#pragma once

#include <string>
#include <vector>

// False when the desktop has no program for the address.
bool DfxShellOpen(const std::string& address);
// Opens it, or says in an error box that nothing could open it.
void DfxOpenAddress(const std::string& address);

// "mailto:" the address with a subject line, the subject encoded for a URL.
std::string DfxMailToAddress(const std::string& address, const std::string& subject);

struct TDfxShellOpenSeam {
    // While on, addresses are only kept for a look, and opening succeeds.
    static void Intercept(bool on);
    static const std::vector<std::string>& Opened();
    static void Forget();
};
