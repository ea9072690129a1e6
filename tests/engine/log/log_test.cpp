// The log: every line reaches every sink in the order they were attached, with its level,
// also when several threads log at once; a removed sink hears nothing more.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/log/log.h"

namespace {

using engine::Log;
using engine::LogLevel;

// Turns stderr output off for the length of a test. The switch is static and outlives the fixture,
// so TearDown has to turn it back on for tests that follow in the same process.
class LogTest : public testing::Test {
 protected:
  void SetUp() override { Log::SetStderrEnabled(false); }
  void TearDown() override { Log::SetStderrEnabled(true); }
};

TEST_F(LogTest, SinksHearEveryLineInTheirOrderUntilRemoved) {
  std::vector<std::string> heard;
  // The sink captures heard by reference, so it has to be removed by the returned id before heard
  // goes out of scope.
  const int first = Log::AddSink([&](const engine::LogEntry& e) { heard.push_back("1:" + e.text); });
  const int second = Log::AddSink([&](const engine::LogEntry& e) { heard.push_back("2:" + e.text); });
  Log::Info("a");
  Log::RemoveSink(first);
  Log::Error("b");
  Log::RemoveSink(second);
  Log::Info("c");
  // "a" reaches both sinks in the order they were attached, "b" just the second, and "c" none.
  EXPECT_EQ(heard, (std::vector<std::string>{"1:a", "2:a", "2:b"}));
}

TEST_F(LogTest, ACaptureCountsByTextLevelAndFragment) {
  engine::LogCapture capture;
  Log::Info("coins 5");
  Log::Warning("coins 5");
  Log::Error("save failed");
  Log::Write(LogLevel::Warning, "关卡 2");
  // Count compares the full text and ignores the level, so the Info and the Warning line both
  // match.
  EXPECT_EQ(capture.Count("coins 5"), 2);
  // The two warnings are "coins 5" and the line sent through Write.
  EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 2);
  EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(capture.CountContaining("coins"), 2);
  EXPECT_EQ(capture.Count("关卡 2"), 1);
  capture.Clear();
  EXPECT_TRUE(capture.entries().empty());
}

TEST_F(LogTest, LinesFromManyThreadsAreAllKeptWhole) {
  engine::LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // Four threads with 500 lines each give the 2000 entries expected below.
      for (int i = 0; i < 500; ++i) Log::Info("thread " + std::to_string(t) + " line");
    });
  // Joining comes first for two reasons: the entries are complete only when the writers are done,
  // and destroying a joinable std::thread ends the program.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(static_cast<int>(capture.entries().size()), 2000);
  // The match is on the exact text, so a line mixed with another thread's would be missing from
  // its count.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(capture.Count("thread " + std::to_string(t) + " line"), 500);
}

}  // namespace
