/*
 * Checks the lookup tables behind shell-folder resolution: the token search, the mapping from
 * folder ids to table rows, and the building of admin-share paths from local drive paths.
 */
#include "engine/ShellFolderDfx.h"

#include <gtest/gtest.h>

#include <string>

TEST(ShellFolderTables, TokensAndIndexes) {
    std::string var;
    uint8_t id = 0;
    // The token comes back upper-cased as the table spells it, together with its folder id.
    ASSERT_TRUE(DfxFindShellVar("x\\%SystemRoot%\\%windir%", var, id));
    EXPECT_EQ("%WINDIR%", var);
    EXPECT_EQ(36, id);
    EXPECT_FALSE(DfxFindShellVar("C:\\%FOO%", var, id));
    // Every token's folder id must map back to a row that holds the same id.
    for (const TShellVarRec& row : ShellVarTable) {
        int index = -1;
        EXPECT_TRUE(DfxFindSpecialFolderIndex(row.FolderId, index)) << row.VarName;
        EXPECT_EQ(row.FolderId, SpecialFolderIds[index]);
    }
    int index = -1;
    ASSERT_TRUE(DfxFindSpecialFolderIndex(40, index));
    EXPECT_EQ(28, index);
    EXPECT_EQ(DFX_FUNCTION_ROW, SpecialFolderTable[28].RootKey);
    EXPECT_STREQ("Favorites", SpecialFolderTable[DFX_FAVORITES_FOLDER].ValueName);
}

TEST(AdminShare, DrivePathsOnly) {
    struct Case {
        const char* machine;
        const char* path;
        const char* share;
    } cases[] = {
        {"PC1", "C:\\Documents and Settings\\joe\\Favorites",
         "\\\\PC1\\C$\\Documents and Settings\\joe\\Favorites"},
        {"\\\\PC1", "d:\\x:y", "\\\\PC1\\d$\\x:y"},
        {"PC1", "\\\\server\\share\\Favorites", ""},
        {"PC1", "Favorites", ""},
        {"PC1", "C", ""},
    };
    // Only a path that starts with a drive letter and a colon is mapped, onto that drive's $
    // share. UNC paths, relative names and a lone letter all give empty text.
    for (const Case& c : cases) {
        EXPECT_EQ(c.share, DfxLocalPathToAdminShare(c.machine, c.path)) << c.path;
    }
}
