/*
 * Checks that DfxScrubText zeroes a string's own storage before emptying it, using a secret longer
 * than a short-string buffer.
 */
#include "discovery/LogonAsUserDfx.h"

#include <gtest/gtest.h>

#include <string>

TEST(ScrubText, OverwritesAndEmpties) {
    std::string secret = "Lighthouse7 and a longer tail beyond the short buffer";
    const char* data = secret.data();
    std::size_t size = secret.size();
    DfxScrubText(secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(std::string(size, '\0'), std::string(data, size)); // the same storage, cleared
}
