/*
 * Checks two groups of support routines against texts the program produces. DfxFormat fills
 * printf-style placeholders from mixed C-string, std::string and number arguments. The StrUtilsDfx
 * routines compare, search, upper-case and replace text without regard to case, parse integers,
 * and convert between the Windows-1252 code page and UTF-8.
 */
#include "support/FormatDfx.h"
#include "support/StrUtilsDfx.h"

#include <gtest/gtest.h>

TEST(FormatDfx, PlaceholdersOfTheProgramsTexts) {
    EXPECT_EQ("Unable to open Key: A\\B", DfxFormat("Unable to open Key: %s", "A\\B"));
    EXPECT_EQ("Invalid level (2) for item \"PC1\"",
              DfxFormat("Invalid level (%d) for item \"%s\"", 2, std::string("PC1")));
    EXPECT_EQ("Unable to connect to: PC1\r\nAccess is denied.",
              DfxFormat("Unable to connect to: %s%S%s", "PC1", "\r\n", "Access is denied."));
    // A doubled percent yields one literal percent, %u prints the largest 32-bit unsigned value in
    // full, and %x prints 255 as lowercase hex.
    EXPECT_EQ("100% 4294967295 ff", DfxFormat("100%% %u %x", 4294967295u, 255));
    EXPECT_EQ("-5 Records", DfxFormat("%d Records", -5));
    // A placeholder with no matching argument is left in the output as written.
    EXPECT_EQ("left %s alone", DfxFormat("left %s alone"));
}

TEST(StrUtilsDfx, CaseAndNumbers) {
    EXPECT_TRUE(DfxSameText("Caf\xc9 PC", "caf\xe9 pc"));
    EXPECT_FALSE(DfxSameText("PC1", "PC10"));
    EXPECT_EQ("ABC\xc9", DfxUpperCase("abc\xe9"));
    EXPECT_EQ(std::string::npos, DfxFindText("abc", "abcd"));
    // The pattern matches despite its different case; in the source, "C:\\\\" is four characters,
    // so the match starts at index 4.
    EXPECT_EQ(4u, DfxFindText("C:\\\\%userprofile%", "%USERPROFILE%"));
    // Every occurrence is replaced, whatever its case.
    EXPECT_EQ("x-x-x", DfxReplaceText("a-A-a", "a", "x"));
    int v = 0;
    EXPECT_TRUE(DfxTryStrToInt(" 5 ", v));
    EXPECT_EQ(5, v);
    EXPECT_FALSE(DfxTryStrToInt("yes", v));
    // A number beyond the int range is refused rather than wrapped.
    EXPECT_FALSE(DfxTryStrToInt("99999999999", v));
    EXPECT_TRUE(DfxTryStrToInt("-12", v));
    EXPECT_EQ(-12, v);
}

TEST(StrUtilsDfx, Windows1252AndUtf8BothWays) {
    const std::string ansi = "M\xfcller \xd8rsted \x80 \x9f";
    const std::string utf8 = DfxAnsiToUtf8(ansi);
    EXPECT_EQ("M\xc3\xbcller \xc3\x98rsted \xe2\x82\xac \xc5\xb8", utf8);
    EXPECT_EQ(ansi, DfxUtf8ToAnsi(utf8));
    // What the code page lacks, bytes that start no sequence, and longer forms than
    // needed become '?'.
    EXPECT_EQ("a?b?c?", DfxUtf8ToAnsi("a\xe4\xb8\xad"
                                      "b\xff"
                                      "c\xc3"));
    // Each byte of an overlong form becomes its own '?', so the two- and three-byte forms give two
    // and three marks, while a valid sequence for a character outside the code page gives only
    // one.
    EXPECT_EQ("??.???\xfc", DfxUtf8ToAnsi("\xc0\xae.\xe0\x80\xaf\xc3\xbc"));
}
