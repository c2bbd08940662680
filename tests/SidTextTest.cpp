/*
 * Checks which HKEY_USERS key names count as user or domain account SIDs, and how DfxSidToString
 * turns a binary SID into text.
 */
#include "engine/LogonDfx.h"

#include <gtest/gtest.h>

#include <string>

TEST(UserSidKeyNames, OnlyUserAndDomainAccountSids) {
    struct Case {
        const char* name;
        bool user;
    } cases[] = {
        {"S-1-5-21-1-2-3-1001", true},
        {"s-1-5-21-1-2-3-1001", true},
        {"S-1-5-18", false},
        {".DEFAULT", false},
        {"S-1-5-21-1-2-3-1001_Classes", false},
        {"S-1-5-21-1-2-3-4-5", false},
        {"X-1-5-21-1-2-3-1001", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The case of the S prefix does not matter. Well-known SIDs, _Classes keys and other
        // numbers of parts do.
        EXPECT_EQ(c.user, IsUserSidKeyName(c.name)) << c.name;
    }
}

TEST(SidText, UnsignedPartsAndTheAuthoritysLastByte) {
    // Revision 1, authority 0x0000_0001_0005 (above 255), sub-authorities 2^31 and 2^32-1.
    alignas(4) BYTE sid[16] = {1, 2, 0, 0, 0, 1, 0, 5, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
    std::string text;
    ASSERT_TRUE(DfxSidToString(sid, text));
    EXPECT_EQ("S-1-5-2147483648-4294967295", text);
    // An unsupported revision fails and leaves the output empty.
    sid[0] = 3;
    EXPECT_FALSE(DfxSidToString(sid, text));
    EXPECT_EQ("", text);
}
