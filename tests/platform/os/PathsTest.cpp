// The plain path questions the game's files ask: a path's folder and name as the file system
// reads them, and folders made with their parents, or refused with the reason.
#include "platform/os/Paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "Support.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

TEST(PathsTest, AFoldersAndANameAreSplitAsTheFileSystemReadsThem) {
    struct Case {
        const char* path;
        const char* parent;
        const char* name;
    };
    const Case cases[] = {
        {"settings.json", "", "settings.json"},
        {"data/settings.json", "data", "settings.json"},
        {"/home/a/.local/share/x", "/home/a/.local/share", "x"},
        {"/settings.json", "/", "settings.json"},
        {"data//settings.json", "data", "settings.json"},  // doubled slashes are one
        {"data/", "data", ""},                             // a folder's path names no file
        {"/", "/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParentOf(c.path), c.parent) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    }
    EXPECT_EQ(JoinPath("data", "settings.json"), "data/settings.json");
    EXPECT_EQ(JoinPath("data/", "settings.json"), "data/settings.json");
    EXPECT_EQ(JoinPath("", "settings.json"), "settings.json");
}

TEST(PathsTest, FoldersAreMadeWithTheirParentsAndAFileInTheWayIsRefused) {
    const fs::path dir =
        testing_support::FreshTestFolder("snack-paths-" + std::to_string(getpid()) + "-");
    std::string error;
    const std::string deep = (dir / "a" / "b" / "c").string();
    EXPECT_TRUE(MakeFolders(deep, error)) << error;
    EXPECT_TRUE(IsFolder(deep));
    EXPECT_TRUE(MakeFolders(deep, error)) << "a folder that is there already is no error";
    testing_support::WriteAll(dir / "file", "x");
    EXPECT_FALSE(IsFolder((dir / "file").string()));
    EXPECT_FALSE(MakeFolders((dir / "file" / "below").string(), error));
    EXPECT_EQ(error, "Not a directory");
    error.clear();
    EXPECT_FALSE(MakeFolders((dir / "file").string(), error));
    EXPECT_EQ(error, "Not a directory");

    // Entries are the folder's names, without "." and ".."; a dangling link is there too, and
    // goes itself when removed.
    fs::create_symlink(dir / "nowhere", dir / "link");
    EXPECT_TRUE(PathTaken((dir / "link").string()));
    std::vector<std::string> names = FolderEntries(dir.string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "file", "link"}));
    EXPECT_TRUE(RemovePath((dir / "link").string()));
    EXPECT_FALSE(PathTaken((dir / "link").string()));
    EXPECT_TRUE(FolderEntries((dir / "missing").string()).empty());
    fs::remove_all(dir);
}

}  // namespace
