#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>

#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "tests/engine/storage/temp_dir.h"

using engine::FileRead;
using engine::LogCapture;
using engine::LogLevel;
using testing_support::ReadRaw;
using testing_support::TempDir;
using testing_support::WriteRaw;

namespace {

class Files : public testing::Test {
 protected:
  void SetUp() override { engine::Log::SetStderrEnabled(false); }
  void TearDown() override { engine::Log::SetStderrEnabled(true); }
  TempDir dir;
  LogCapture log;
};

TEST_F(Files, AtomicWriteReplacesAndLeavesNoTemporary) {
  std::string path = dir / "data.bin";
  ASSERT_TRUE(engine::WriteFileAtomic(path, "first"));
  ASSERT_TRUE(engine::WriteFileAtomic(path, std::string("se\0cond", 7)));
  EXPECT_EQ(ReadRaw(path), std::string("se\0cond", 7));
  EXPECT_EQ(dir.List(), std::vector<std::string>{"data.bin"});
  EXPECT_EQ(log.entries().size(), 0u);
}

TEST_F(Files, WriteIntoMissingFolderFailsWithOneError) {
  EXPECT_FALSE(engine::WriteFileAtomic(dir / "no/such/file", "x"));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(log.CountContaining("no/such/file"), 1);
}

// A write cut short by the file-size limit fails the way a full disk does, and works the same
// for every user (permission bits do not stop root).
TEST_F(Files, FailedWriteKeepsTheOldFile) {
  std::string path = dir / "save";
  ASSERT_TRUE(engine::WriteFileAtomic(path, "old contents"));

  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = engine::WriteFileAtomic(path, std::string(64 * 1024, 'n'));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(ReadRaw(path), "old contents");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"save"});
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

TEST_F(Files, ReplacingAFolderFailsAndKeepsIt) {
  std::filesystem::create_directory(dir / "taken");
  EXPECT_FALSE(engine::WriteFileAtomic(dir / "taken", "x"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
  EXPECT_EQ(dir.List(), std::vector<std::string>{"taken"});
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

TEST_F(Files, ReadWholeFileStatuses) {
  WriteRaw(dir / "empty", "");
  WriteRaw(dir / "ten", "0123456789");
  std::filesystem::create_directory(dir / "folder");

  EXPECT_EQ(engine::ReadWholeFile(dir / "missing").status, FileRead::Status::Missing);
  EXPECT_EQ(engine::ReadWholeFile(dir / "missing/below").status, FileRead::Status::Missing);
  EXPECT_EQ(engine::ReadWholeFile(dir / "folder").status, FileRead::Status::Failed);
  auto empty = engine::ReadWholeFile(dir / "empty");
  EXPECT_TRUE(empty.ok());
  EXPECT_EQ(empty.bytes, "");
  auto ten = engine::ReadWholeFile(dir / "ten", 10);
  EXPECT_TRUE(ten.ok());
  EXPECT_EQ(ten.bytes, "0123456789");
  auto tooLarge = engine::ReadWholeFile(dir / "ten", 9);
  EXPECT_EQ(tooLarge.status, FileRead::Status::TooLarge);
  EXPECT_EQ(tooLarge.error, "too large (10 bytes, the limit is 9)");
  EXPECT_TRUE(tooLarge.bytes.empty());
  EXPECT_EQ(log.entries().size(), 0u);  // reading never logs; callers decide
}

TEST_F(Files, ExistsAndDelete) {
  std::string path = dir / "f";
  EXPECT_FALSE(engine::FileExists(path));
  EXPECT_TRUE(engine::DeleteFile(path));  // nothing to delete is not a failure
  WriteRaw(path, "x");
  EXPECT_TRUE(engine::FileExists(path));
  EXPECT_TRUE(engine::DeleteFile(path));
  EXPECT_FALSE(engine::FileExists(path));
  std::filesystem::create_directory(dir / "d");
  EXPECT_FALSE(engine::FileExists(dir / "d"));  // a folder is not a file
  EXPECT_EQ(log.entries().size(), 0u);
}

// Every damaged file is kept, the first under the plain name; past the limit the newest copy
// is replaced, so the first ones (the oldest records) survive.
TEST_F(Files, SetAsideKeepsEveryCopyUpToTheLimit) {
  std::string path = dir / "s";
  const int damaged = engine::kUnreadableCopies + 2;
  for (int i = 1; i <= damaged; ++i) {
    WriteRaw(path, "damage " + std::to_string(i));
    const int copy = std::min(i, engine::kUnreadableCopies);
    EXPECT_EQ(engine::SetAsideUnreadable(path), engine::UnreadablePath(path, copy)) << "damage " << i;
    EXPECT_FALSE(engine::FileExists(path));
  }
  EXPECT_EQ(engine::UnreadablePath(path), dir / "s.unreadable");
  EXPECT_EQ(engine::UnreadablePath(path, 2), dir / "s.unreadable.2");
  for (int copy = 1; copy < engine::kUnreadableCopies; ++copy)
    EXPECT_EQ(ReadRaw(engine::UnreadablePath(path, copy)), "damage " + std::to_string(copy));
  EXPECT_EQ(ReadRaw(engine::UnreadablePath(path, engine::kUnreadableCopies)), "damage " + std::to_string(damaged));
  EXPECT_EQ(dir.List().size(), static_cast<std::size_t>(engine::kUnreadableCopies));
  EXPECT_EQ(log.entries().size(), 0u);
}

// Something that is not a copy of ours at a copy's name (a folder) is not stepped over: the
// file stays where it is, and so does the folder.
TEST_F(Files, SetAsideFailsWhenAFolderHoldsTheName) {
  std::string path = dir / "s";
  WriteRaw(path, "damage");
  std::filesystem::create_directory(dir / "s.unreadable");
  EXPECT_EQ(engine::SetAsideUnreadable(path), std::nullopt);
  EXPECT_EQ(ReadRaw(path), "damage");
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"s", "s.unreadable"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "s.unreadable"));
  EXPECT_EQ(log.entries().size(), 0u);
}

}  // namespace

namespace {

// A folder that stops taking writes (here: it is gone) while the game saves again and again:
// one error line for the whole outage, one info line when writes work again, and the file
// then holds the latest bytes. A different reason is a new outage and is reported again.
TEST_F(Files, ARepeatedWriterReportsAnOutageOnceAndItsEnd) {
  const std::string folder = dir / "data";
  const std::string path = folder + "/save.txt";
  engine::RepeatedWriter writer;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(writer.Write(path, "lost " + std::to_string(i)));
  EXPECT_TRUE(writer.failing());
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(log.CountContaining("could not write " + path + " (create temporary: No such file"), 1);

  std::filesystem::create_directory(folder);
  EXPECT_TRUE(writer.Write(path, "kept"));
  EXPECT_TRUE(writer.Write(path, "latest"));
  EXPECT_FALSE(writer.failing());
  EXPECT_EQ(log.Count("storage: " + path + " is written again"), 1);
  EXPECT_EQ(ReadRaw(path), "latest");

  std::filesystem::remove_all(folder);
  EXPECT_FALSE(writer.Write(path, "x"));
  EXPECT_FALSE(writer.Write(path, "y"));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 2);  // the second outage is reported anew, once
}

}  // namespace

namespace {

// A run killed mid-write leaves "<file>.tmp.XXXXXX" beside the file; the next start removes
// those of that file only, and never the file itself or anything else in the folder.
TEST_F(Files, LeftoverTemporariesOfAFileAreRemoved) {
  const std::string path = dir / "save.txt";
  for (const char* name : {"save.txt", "save.txt.tmp.a1B2c3", "save.txt.tmp.ZZZZZZ", "save.txt.tmp.long-name",
                           "other.txt.tmp.a1B2c3", "save.txt.tmp.", "notes.txt"})
    WriteRaw(dir / name, "x");
  EXPECT_EQ(engine::RemoveLeftoverTemporaries(path), 2);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"notes.txt", "other.txt.tmp.a1B2c3", "save.txt", "save.txt.tmp.",
                                                  "save.txt.tmp.long-name"}));
  EXPECT_EQ(engine::RemoveLeftoverTemporaries(dir / "missing-folder/save.txt"), 0);
}

}  // namespace
