// The real binary as other processes meet it: a stop signal ends a headless run as a quit, a
// second process on the same data folder stops at once, and FIFOs at the file paths do not
// hang the start. A regression here hangs rather than fails, so the program runs under a time
// limit (see CMakeLists.txt); the waits below have none of their own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/runner/runner.h"
#include "engine/storage/storage.h"
#include "tests/apps/probe_scene.h"

namespace {

// The game running in a child process, its output in files of the scratch folder.
class Game {
 public:
  Game(const probe::TempDir& dir, const std::string& name, std::vector<std::string> args)
      : out_(dir.path() + "/" + name + ".out"), err_(dir.path() + "/" + name + ".err") {
    args.insert(args.begin(), HIDESEEK_APP_PATH);
    pid_ = fork();
    if (pid_ == 0) {
      int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(125);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(126);
    }
  }
  ~Game() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Waits until the game holds its data folder (the runner takes it after it set up its
  // signal handling); false when the game ended first.
  bool HoldsFolder(const std::string& folder) {
    const std::string lock = folder + "/" + engine::FolderLock::kFileName;
    for (;;) {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        ended_ = true;
        return false;
      }
      int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        close(fd);  // lets go of the lock, if this test got it
        if (held) return true;
      }
      usleep(5000);
    }
  }
  void Signal(int signal) { kill(pid_, signal); }
  // The wait status once the game has ended.
  int Wait() {
    if (!ended_) waitpid(pid_, &status_, 0);
    ended_ = true;
    return status_;
  }
  std::string out() const { return engine::ReadWholeFile(out_).bytes; }
  std::string err() const { return engine::ReadWholeFile(err_).bytes; }

 private:
  std::string out_, err_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') lines.push_back(std::move(line)), line.clear();
    else line += c;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::int32_t StoredOnDisk(const std::string& folder, const std::string& key) {
  engine::FileRead read = engine::ReadWholeFile(folder + "/" + engine::StoredSettings::kFileName);
  if (!read.ok()) return -1;
  auto values = engine::ParseSettingsFile(read.bytes).values;
  if (!values || !values->contains(key)) return -1;
  return values->at(key);
}

class HeadlessProcess : public ::testing::Test {
 protected:
  std::string Folder() const { return dir.path() + "/files"; }
  // A script that sets a stored value, which only the quit writes, and then plays for two days of game time.
  std::string Endless() const { return dir.Write("endless.txt", "setting set Probe 5\nwait 86400\nwait 86400\n"); }
  probe::TempDir dir;
};

struct StopCase {
  const char* name;
  int signal;
  bool autoplay;
};

class StopSignal : public HeadlessProcess, public ::testing::WithParamInterface<StopCase> {};

// The run ends as a quit: a normal exit (1: it did not get to its end), one line naming the
// signal, and what a quit does (the stored settings written; the bot's summary).
TEST_P(StopSignal, EndsTheRunAsAQuit) {
  const StopCase& c = GetParam();
  std::vector<std::string> args = {"--headless", "--data-dir", Folder()};
  if (c.autoplay) args.insert(args.end(), {"--autoplay", "1000000"});
  else args.insert(args.end(), {"--script", Endless()});
  Game game(dir, "game", args);
  ASSERT_TRUE(game.HoldsFolder(Folder())) << game.err();
  game.Signal(c.signal);
  const int status = game.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), runner::kExpectFailed);
  const std::string name = c.signal == SIGTERM ? "SIGTERM" : "SIGINT";
  EXPECT_NE(game.err().find("stopped by " + name), std::string::npos) << game.err();
  if (c.autoplay) {
    const std::vector<std::string> lines = Lines(game.out());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("autoplay: ", 0), 0u) << "the summary follows the quit: " << game.out();
  } else {
    EXPECT_EQ(StoredOnDisk(Folder(), "Probe"), 5) << "the quit saves the stored settings";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StopSignal,
                         ::testing::Values(StopCase{"ScriptTerm", SIGTERM, false}, StopCase{"ScriptInt", SIGINT, false},
                                           StopCase{"AutoplayTerm", SIGTERM, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadlessProcess, ASecondProcessOnTheFolderSaysItIsInUseAndStops) {
  Game first(dir, "first", {"--headless", "--data-dir", Folder(), "--script", Endless()});
  ASSERT_TRUE(first.HoldsFolder(Folder())) << first.err();
  const std::string brief = dir.Write("brief.txt", "wait 0.1\n");
  Game second(dir, "second", {"--headless", "--data-dir", Folder(), "--script", brief});
  const int status = second.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), runner::kFolderInUse);
  EXPECT_EQ(Lines(second.err()), std::vector<std::string>{runner::FolderInUseLine(Folder())});
  first.Signal(SIGTERM);
  EXPECT_TRUE(WIFEXITED(first.Wait())) << "the first run goes on undisturbed until it is stopped";
}

// Both files the game reads at start-up are FIFOs without a writer: each is refused in one
// line and kept aside, and the run plays on.
TEST_F(HeadlessProcess, FifosAtTheSaveAndSettingsPathsAreRefusedPromptly) {
  std::filesystem::create_directories(Folder());
  const std::string save = Folder() + "Nookery.txt";
  const std::string settings = Folder() + "/" + engine::StoredSettings::kFileName;
  ASSERT_EQ(mkfifo(save.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
  const std::string script = dir.Write("start.txt", "wait 0.5\n");
  Game game(dir, "game", {"--headless", "--data-dir", Folder(), "--script", script});
  const int status = game.Wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), runner::kPassed) << game.err();
  int refused = 0;
  for (const std::string& line : Lines(game.err()))
    if (line.find("not a regular file") != std::string::npos) ++refused;
  EXPECT_EQ(refused, 2) << game.err();
  EXPECT_TRUE(std::filesystem::is_fifo(engine::UnreadablePath(save)));
  EXPECT_TRUE(std::filesystem::is_fifo(engine::UnreadablePath(settings)));
}

}  // namespace
