/*
 * Tests DfxExportBytes, which renders a TExportTable of captions and rows as Text, Html, Xml or
 * Excel bytes. It also tests DfxExportTable, which writes those bytes to a file and reports
 * failure through a message string. The text cases pin exact bytes, while the markup cases look
 * for fragments and count rows. The file tests check that a save either replaces the target whole
 * or leaves it and its folder as they were, with no temporary file left behind. On POSIX two more
 * tests use a read-only folder, checked from a child process that drops root, and a symbolic link
 * planted at the temporary file's name.
 */
#include "support/GridExportDfx.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include "support/ChildProcess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace {

// Steps one character past each match, so overlapping occurrences each count.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Lists the names in a folder in whatever order the directory iterator gives; the tests compare
// against a single name, so order does not matter.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

} // namespace

TEST(GridExport, TextQuotesEveryValueInUtf8WithItsMark) {
    // Every value, captions included, is wrapped in double quotes with inner quotes doubled, cells
    // are separated by TAB and rows end in CR LF. Single-byte input text comes out as UTF-8. Each
    // row is padded with empty quoted cells to the widest row, so captions A, B beside a
    // three-cell row gain a third cell.
    const struct {
        const char* what;
        TExportTable table;
        std::string bytes;
    } cases[] = {
        {"captions only", {{"Machine", "Domain"}, {}}, "\"Machine\"\t\"Domain\"\r\n"},
        {"quotes doubled, TABs and line breaks kept inside the quotes",
         {{"Name"}, {{"say \"hi\""}, {"tab\there"}, {"two\r\nlines"}, {""}}},
         "\"Name\"\r\n\"say \"\"hi\"\"\"\r\n\"tab\there\"\r\n\"two\r\nlines\"\r\n\"\"\r\n"},
        {"accents and the euro sign",
         {{"Name"}, {{"M\xfcller"}, {"\xd8rsted \x80"}}},
         "\"Name\"\r\n\"M\xc3\xbcller\"\r\n\"\xc3\x98rsted \xe2\x82\xac\"\r\n"},
        {"rows as wide as the widest",
         {{"A", "B"}, {{"1"}, {"1", "2", "3"}}},
         "\"A\"\t\"B\"\t\"\"\r\n\"1\"\t\"\"\t\"\"\r\n\"1\"\t\"2\"\t\"3\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In every case the bytes begin with the three-byte UTF-8 mark before the table itself.
        EXPECT_EQ("\xEF\xBB\xBF" + c.bytes, DfxExportBytes(c.table, TExportFormat::Text));
    }
}

TEST(GridExport, MarkupEscapesEveryTextAndDeclaresUtf8) {
    // Holds &, <, >, double quotes, TAB, CR LF and a control byte, so each escaping rule is
    // reached in both markup formats.
    const TExportTable table{
        {"Name & <Domain>", "Note"},
        {{"M\xfcller \x80", "a \"quoted\" <b>"}, {"tab\there", "two\r\nlines"}, {"bell\x07", ""}}};
    // Only Html receives the title, which is escaped like the cells.
    const std::string html = DfxExportBytes(table, TExportFormat::Html, "PCs <new>");
    const std::string xml = DfxExportBytes(table, TExportFormat::Xml);
    // Markup characters become entities, and TAB, CR and LF become numeric references so they
    // survive inside a cell. The control byte becomes U+FFFD. An empty cell is an empty td in Html
    // and an empty Cell element in Xml.
    const struct {
        const std::string& document;
        const char* part;
    } parts[] = {
        {html, "<!DOCTYPE html>\r\n"},
        {html, "<meta charset=\"utf-8\">"},
        {html, "<title>PCs &lt;new&gt;</title>"},
        {html, "<th>Name &amp; &lt;Domain&gt;</th><th>Note</th>"},
        {html, "<td>M\xc3\xbcller \xe2\x82\xac</td><td>a &quot;quoted&quot; &lt;b&gt;</td>"},
        {html, "<td>tab&#9;here</td><td>two&#13;&#10;lines</td>"},
        {html, "<td>bell&#xFFFD;</td><td></td>"},
        {xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"},
        {xml, "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""},
        {xml, "<Worksheet ss:Name=\"Sheet1\">"},
        {xml, "<Cell ss:StyleID=\"Caption\"><Data ss:Type=\"String\">Name &amp; "
              "&lt;Domain&gt;</Data></Cell>"},
        {xml, "<Cell><Data ss:Type=\"String\">M\xc3\xbcller \xe2\x82\xac</Data></Cell>"},
        {xml, "<Data ss:Type=\"String\">two&#13;&#10;lines</Data>"},
        {xml, "<Data ss:Type=\"String\">bell&#xFFFD;</Data></Cell>\r\n    <Cell/>"},
    };
    for (const auto& p : parts) {
        EXPECT_NE(std::string::npos, p.document.find(p.part)) << p.part;
    }
    // Four rows: the caption row plus the three data rows.
    EXPECT_EQ(4u, Count(html, "<tr>"));
    EXPECT_EQ(4u, Count(xml, "<Row>"));
}

TEST(GridExport, ExcelFormatsGoOnAtANewSheetPast65536Rows) {
    // 65536 data rows plus the caption row make one row more than a sheet holds.
    TExportTable table{{"Machine"}, std::vector<std::vector<std::string>>(65536, {"PC"})};
    const std::string xml = DfxExportBytes(table, TExportFormat::Xml);
    EXPECT_EQ(2u, Count(xml, "<Worksheet "));
    // The second sheet repeats the caption, so the count is 65536 data rows plus two caption rows.
    EXPECT_EQ(65536u + 2, Count(xml, "<Row>"));
    EXPECT_NE(std::string::npos, xml.find("<Worksheet ss:Name=\"Sheet2\">"));
    // With one row fewer, the caption and 65535 rows fill exactly one sheet.
    table.Rows.pop_back();
    EXPECT_EQ(1u, Count(DfxExportBytes(table, TExportFormat::Xml), "<Worksheet "));
}

TEST(GridExport, SavingReplacesTheFileWhole) {
    testsupport::TempDir dir;
    const std::string file = dir / "machines.xls";
    testsupport::WriteFile(file, "old");
    const TExportTable table{{"Machine"}, {{"PC1"}}};
    std::string error;
    ASSERT_TRUE(DfxExportTable(table, TExportFormat::Excel, file, error)) << error;
    // The file holds exactly the bytes DfxExportBytes gives for the same table and format, with
    // nothing of the old content left.
    EXPECT_EQ(DfxExportBytes(table, TExportFormat::Excel), testsupport::ReadFile(file));
    // Only the target remains, so no temporary file is left after the save.
    EXPECT_EQ(std::vector<std::string>{"machines.xls"}, FilesIn(dir.Path()));
}

TEST(GridExport, AFailureSaysWhyAndLeavesNothingBehind) {
    testsupport::TempDir dir;
    const std::string wide = dir / "wide.xls";
    testsupport::WriteFile(wide, "old");
    // 257 captions and no rows: one column past the 256 an Excel 97-2003 sheet allows.
    const TExportTable tooWide{std::vector<std::string>(257, "C"), {}};
    std::string error;
    EXPECT_FALSE(DfxExportTable(tooWide, TExportFormat::Excel, wide, error));
    EXPECT_EQ("Cannot save file " + wide +
                  ": an Excel 97-2003 worksheet holds at most 256 columns, the table has 257.",
              error);
    // The refused save leaves the existing file's content untouched.
    EXPECT_EQ("old", testsupport::ReadFile(wide));
    // Other formats have no such limit.
    EXPECT_TRUE(DfxExportTable(tooWide, TExportFormat::Xml, dir / "wide.xml", error)) << error;

    // The parent folder does not exist; the save must fail rather than create it.
    const std::string missing = dir / "no such folder/machines.txt";
    EXPECT_FALSE(DfxExportTable({{"Machine"}, {}}, TExportFormat::Text, missing, error));
    // The reason after the colon comes from the system, so only the prefix and the closing full
    // stop are pinned.
    EXPECT_NE(std::string::npos, error.find("Cannot save file " + missing + ": ")) << error;
    EXPECT_EQ('.', error.back());
    EXPECT_FALSE(testsupport::Exists(dir / "no such folder"));
}

#ifndef _WIN32

TEST(GridExport, AReadOnlyFolderKeepsTheOldFile) {
    testsupport::TempDir dir;
    const std::string folder = dir / "read-only";
    testsupport::WriteFile(folder + "/machines.html", "old");
    // Mode 0555 lets everyone list and enter the folder, but only root can create files in it.
    ASSERT_EQ(0, chmod(folder.c_str(), 0555));
    // The attempt runs in a process of its own, which gives up the administrator's
    // rights first: those would write into any folder.
    EXPECT_TRUE(testsupport::ChildPassed(testsupport::SpawnTest(
        "GridExportChild.DISABLED_CannotWriteIntoTheFolder", {{"QUILLMARK_TEST_FOLDER", folder}})));
    // After the child's failed save, the old file and nothing else remain in the folder.
    EXPECT_EQ("old", testsupport::ReadFile(folder + "/machines.html"));
    EXPECT_EQ(std::vector<std::string>{"machines.html"}, FilesIn(folder));
}

// The other process of the test above.
TEST(GridExportChild, DISABLED_CannotWriteIntoTheFolder) {
    // The folder comes from the environment the parent sets through SpawnTest; the DISABLED_
    // prefix keeps this test out of normal runs.
    const std::string folder = std::getenv("QUILLMARK_TEST_FOLDER");
    // The group changes before the user, because once setuid gives up root, setgid would no longer
    // be permitted.
    if (geteuid() == 0) {
        ASSERT_EQ(0, setgid(65534));
        ASSERT_EQ(0, setuid(65534));
    }
    const std::string file = folder + "/machines.html";
    std::string error;
    EXPECT_FALSE(DfxExportTable({{"Machine"}, {{"PC1"}}}, TExportFormat::Html, file, error));
    // The message ends in the system's text for EACCES, followed by a full stop.
    EXPECT_EQ("Cannot save file " + file + ": Permission denied.", error);
}

TEST(GridExport, ALinkInPlaceOfTheTemporaryFileIsNotWrittenThrough) {
    testsupport::TempDir dir;
    const std::string outside = dir / "outside.txt";
    testsupport::WriteFile(outside, "keep");
    const std::string file = dir / "folder/machines.txt";
    testsupport::MakeFolders(dir / "folder");
    // Plants a symbolic link, pointing at a file outside the folder, at the temporary name the
    // export uses for this target.
    ASSERT_EQ(0, symlink(outside.c_str(), (file + ".~quillmark-tmp").c_str()));
    std::string error;
    ASSERT_TRUE(DfxExportTable({{"Machine"}, {{"PC1"}}}, TExportFormat::Text, file, error))
        << error;
    // The export neither writes through the link nor leaves it behind: the outside file keeps its
    // content, and the folder ends with only the target.
    EXPECT_EQ("keep", testsupport::ReadFile(outside));
    EXPECT_EQ(std::vector<std::string>{"machines.txt"}, FilesIn(dir / "folder"));
}

#endif
