// What a headless run does with the data folder it is given: it has the folder to itself or
// stops at once, and in an autoplay run a folder or file that fails is not a success.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "apps/hideseek/game_binding.h"
#include "apps/runner/runner.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "progress/game_data.h"
#include "tests/apps/probe_scene.h"

namespace {

struct Ran {
  int code = -1;
  std::string out, err;
};

Ran RunGame(std::vector<std::string> args) {
  std::ostringstream out, err;
  Ran r;
  r.code = runner::RunApp(args, hideseek::GameBinding(), out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

std::string LastLine(const std::string& text) {
  std::string line, last;
  std::istringstream in(text);
  while (std::getline(in, line)) last = line;
  return last;
}

class DataFolderUse : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetStderrEnabled(false); }
  void TearDown() override { engine::Log::SetStderrEnabled(true); }
  std::string Folder() const { return dir.path() + "/files"; }
  probe::TempDir dir;
};

// Another process holds the folder: whichever run it is, it says so in one line and gives 3
// before it reads or writes anything there.
TEST_F(DataFolderUse, AFolderHeldElsewhereStopsTheRunWithOneLine) {
  const std::string script = dir.Write("wait.txt", "setting set Probe 1\nwait 0.1\n");
  const std::vector<std::vector<std::string>> runs = {
      {"--headless", "--data-dir", Folder(), "--script", script},
      {"--headless", "--data-dir", Folder()},
      {"--headless", "--data-dir", Folder(), "--autoplay", "1"},
  };
  engine::DataFolder folder = engine::DataFolder::Open(Folder());
  const engine::FolderLock other = engine::FolderLock::Take(folder);
  ASSERT_EQ(other.status(), engine::FolderLock::Status::Held);
  for (const auto& args : runs) {
    SCOPED_TRACE(args.back());
    Ran r = RunGame(args);
    EXPECT_EQ(r.code, runner::kFolderInUse);
    EXPECT_EQ(r.err, runner::FolderInUseLine(Folder()) + "\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(engine::FileExists(Folder() + "/" + engine::StoredSettings::kFileName));
}

// A file where the data folder should be: the game plays on in memory, but the run reports the
// failure: one error in the summary and exit code 1.
TEST_F(DataFolderUse, AutoplayCountsAnUnusableDataFolderAsAnError) {
  const std::string file = dir.Write("not-a-folder", "x");
  Ran r = RunGame({"--headless", "--autoplay", "1", "--seed", "3", "--data-dir", file});
  EXPECT_EQ(r.code, runner::kExpectFailed);
  EXPECT_EQ(LastLine(r.out).substr(LastLine(r.out).rfind(", ")), ", 1 errors") << r.out;
  EXPECT_NE(r.err.find("hideseek: the game logged an error: storage: data folder " + file + " is not usable"),
            std::string::npos)
      << r.err;
}

// A damaged save is set aside while the scene is built, when autoplay has muted the log: its
// one warning still reaches the error stream; the run itself goes on and succeeds.
TEST_F(DataFolderUse, AutoplaySaysItSetADamagedSaveAside) {
  dir.Write("filesNookery.txt", "not a record stream");
  Ran r = RunGame({"--headless", "--autoplay", "1", "--seed", "3", "--data-dir", Folder()});
  EXPECT_EQ(r.code, runner::kPassed) << r.err;
  int warnings = 0;
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("hideseek: warning: ") && line.find(SaveFilePath(Folder())) != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1) << r.err;
  EXPECT_TRUE(engine::FileExists(engine::UnreadablePath(SaveFilePath(Folder()))));
}

}  // namespace
