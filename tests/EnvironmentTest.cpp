/*
 * Checks ExpandWithEnvironment against a fixed token list: tokens match without regard to case,
 * and each one is replaced as often as it appears. The call fails with ERROR_NO_TOKEN on an
 * unknown token, a self-referring value or a result that grows too long, and leaves the error at 0
 * on success.
 */
#include "engine/ProfileDfx.h"

#include <gtest/gtest.h>

#include <string>

TEST(Environment, TokensAreReplacedFromTheList) {
    const std::string kLong(20000, 'x');
    TEnvironmentList list = {{"%SYSTEMROOT%", "C:\\WINNT"},
                             {"%SYSTEMDRIVE%", "C:"},
                             {"%LOOP%", "again %LOOP%"},
                             {"%DOUBLE%", "%Double%%Double%"},
                             {"%PING%", "%PONG%%PONG%"},
                             {"%PONG%", "%PING%%PING%"},
                             {"%TICK%", "%TOCK%"},
                             {"%TOCK%", "%TICK%"},
                             {"%LONG%", kLong}};
    struct Case {
        const char* text;
        bool ok;
        const char* result;
    } cases[] = {
        {"C:\\Documents and Settings\\joe", true, "C:\\Documents and Settings\\joe"},
        {"%SystemDrive%\\Users\\%systemroot%", true, "C:\\Users\\C:\\WINNT"},
        {"%SYSTEMROOT%\\x\\%SYSTEMROOT%", true, "C:\\WINNT\\x\\C:\\WINNT"},
        {"100%% sure", true, "100%% sure"},
        {"%USERPROFILE%\\Favorites", false, "%USERPROFILE%\\Favorites"},
        {"%SYSTEMROOT%\\%NOPE%", false, "C:\\WINNT\\%NOPE%"},
        {"%LOOP%", false, nullptr},
        // Values that would grow the text without end, or past the Windows limit.
        {"%DOUBLE%", false, nullptr},
        {"%PING%", false, nullptr},
        {"%TICK%", false, nullptr},
        {"%LONG%", true, nullptr},
        {"%LONG%\\%LONG%", false, "%LONG%\\%LONG%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        SetLastError(0);
        // Failures differ in what they leave behind: an unknown token keeps the expansion done so
        // far (C:\WINNT\%NOPE%), while two 20000-character values together give back the original
        // text.
        EXPECT_EQ(c.ok, ExpandWithEnvironment(text, list));
        if (c.result != nullptr) {
            EXPECT_EQ(c.result, text);
        }
        EXPECT_EQ(c.ok ? 0u : static_cast<DWORD>(ERROR_NO_TOKEN), GetLastError());
    }
}
