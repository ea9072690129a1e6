/*
 * Checks how the data folder's path is chosen, what opening that folder does, and how a lock keeps
 * it to one holder. The choice of path is tested as a table of strings, then once more through the
 * real environment. The remaining tests work in a temporary folder and count the captured log
 * entries, so an extra message fails them as surely as a missing one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "tests/engine/storage/temp_dir.h"

using engine::DataFolderSources;
using engine::LogCapture;
using engine::LogLevel;
using testing_support::TempDir;
using testing_support::WriteRaw;

namespace {

// The sources are filled by position: flag, environment variable, XDG folder, home. An empty
// string means that the source is not set.
struct ResolveCase {
  const char* name;
  DataFolderSources sources;
  std::string expected;
};

class ResolveDataFolder : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveDataFolder, FollowsTheOrderOfSources) {
  EXPECT_EQ(engine::ResolveDataFolderPath(GetParam().sources), GetParam().expected);
}

// The flag and the environment path are used as given, less trailing separators, while the XDG and
// home paths get a suffix: "/xdg/" becomes "/xdg/hideseek/files". A lone "/" must survive the
// trimming as a flag, and must not lead to a double slash as a home.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolveDataFolder,
    testing::Values(
        ResolveCase{"flag_wins", {"/flag", "/env", "/xdg", "/home/u"}, "/flag"},
        ResolveCase{"flag_trailing_separators", {"/flag//", "", "", ""}, "/flag"},
        ResolveCase{"relative_flag_kept", {"rel/dir/", "", "", ""}, "rel/dir"},
        ResolveCase{"env_next", {"", "/env/", "/xdg", "/home/u"}, "/env"},
        ResolveCase{"xdg_next", {"", "", "/xdg/", "/home/u"}, "/xdg/hideseek/files"},
        ResolveCase{"home_last", {"", "", "", "/home/u/"}, "/home/u/.local/share/hideseek/files"},
        ResolveCase{"root_home", {"", "", "", "/"}, "/.local/share/hideseek/files"},
        ResolveCase{"root_flag", {"/", "", "", ""}, "/"},
        ResolveCase{"nothing", {"", "", "", ""}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataFolderSources, ReadsTheEnvironment) {
  const char* oldData = std::getenv("HIDESEEK_DATA_DIR");
  // Copied because setenv may invalidate the pointer from getenv. The pointer itself is later
  // tested only for null, to tell an unset variable from an empty one.
  std::string saved = oldData ? oldData : "";
  setenv("HIDESEEK_DATA_DIR", "/from/env/", 1);
  auto sources = DataFolderSources::FromEnvironment("");
  EXPECT_EQ(engine::ResolveDataFolderPath(sources), "/from/env");
  EXPECT_EQ(engine::ResolveDataFolderPath(DataFolderSources::FromEnvironment("/flag")), "/flag");
  if (oldData) {
    setenv("HIDESEEK_DATA_DIR", saved.c_str(), 1);
  } else {
    unsetenv("HIDESEEK_DATA_DIR");
  }
}

class DataFolder : public testing::Test {
 protected:
  // The stderr switch outlives a single test, so TearDown turns it back on. Entries still reach
  // the capture while it is off.
  void SetUp() override { engine::Log::SetStderrEnabled(false); }
  void TearDown() override { engine::Log::SetStderrEnabled(true); }
  TempDir dir;
  LogCapture log;
};

TEST_F(DataFolder, OpenCreatesNestedFolders) {
  auto folder = engine::DataFolder::Open(dir / "a/b/files/");
  EXPECT_FALSE(folder.inMemory());
  EXPECT_EQ(folder.path(), dir / "a/b/files");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/files"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "a/b/files"));  // the write check cleans up
  EXPECT_EQ(log.entries().size(), 0u);
}

TEST_F(DataFolder, UnusableFolderRunsInMemoryWithOneError) {
  // A regular file in the path stops the folder from being created whatever the user's
  // permissions, so this also holds when run as root.
  WriteRaw(dir / "plain-file", "x");
  auto below = engine::DataFolder::Open(dir / "plain-file/files");
  EXPECT_TRUE(below.inMemory());
  EXPECT_EQ(below.path(), "");  // handed on as the data path, it keeps the game in memory
  auto itself = engine::DataFolder::Open(dir / "plain-file");
  EXPECT_TRUE(itself.inMemory());
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);
  EXPECT_EQ(log.entries().size(), 2u);
}

TEST_F(DataFolder, NoPathAtAllRunsInMemory) {
  // An empty path is what ResolveDataFolderPath returns when no source is set.
  EXPECT_TRUE(engine::DataFolder::Open("").inMemory());
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

// One process at a time: while a lock lives, a second one on the folder finds it in use,
// even from this process (each take opens the lock file anew), and it is free again at once
// when the holder goes.
TEST_F(DataFolder, OneLockAtATimeHoldsTheFolder) {
  auto folder = engine::DataFolder::Open(dir / "files");
  using Status = engine::FolderLock::Status;
  {
    engine::FolderLock first = engine::FolderLock::Take(folder);
    EXPECT_EQ(first.status(), Status::Held);
    EXPECT_TRUE(engine::FolderLock::Take(folder).inUse());
    engine::FolderLock moved = std::move(first);  // the hold goes with the lock
    EXPECT_TRUE(engine::FolderLock::Take(folder).inUse());
  }
  // Both lock objects are gone here, yet the lock file remains, so its mere presence does not mean
  // that the folder is in use.
  EXPECT_EQ(engine::FolderLock::Take(folder).status(), Status::Held);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "files/.lock"));
  EXPECT_EQ(engine::FolderLock::Take(engine::DataFolder::InMemory()).status(), Status::InMemory);
  EXPECT_EQ(log.entries().size(), 0u) << "a folder in use is the app's to report";
}

TEST_F(DataFolder, ALockFileThatCannotBeMadeLogsOneErrorAndHoldsNothing) {
  auto folder = engine::DataFolder::Open(dir / "files");
  // A directory under the lock file's name makes taking the lock fail, which is reported apart
  // from a folder in use and, unlike that, logged.
  std::filesystem::create_directory(dir / "files/.lock");
  EXPECT_EQ(engine::FolderLock::Take(folder).status(), engine::FolderLock::Status::Failed);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(log.entries().size(), 1u);
}

}  // namespace
