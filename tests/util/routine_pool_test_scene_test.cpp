// The routine pool's test scene: its log lines in order and the counters it leaves.
#include <string>
#include <vector>

#include "tests/util/util_test_support.h"
#include "util/routine_pool_test_scene.h"

namespace {

using namespace util_test;
using SceneTest = RoutineUtilTest;

TEST_F(SceneTest, RunsToItsEndAndLeavesThePoolsWorkersCounted) {
  engine::LogCapture log;
  BuildRoutinePoolTestScene(world);
  // 150 frames are 2.5 s at 60 fps, enough for the scene to reach its last log line.
  Tick(150);
  std::vector<std::string> lines;
  // Only Info lines belong to the expected order. Warnings and errors are left out here and
  // checked separately below, where their sum has to be 0.
  for (const auto& e : log.entries())
    if (e.level == engine::LogLevel::Info) lines.push_back(e.text);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "pool task 1: ImmediateExecute", "pool task 2: ImmediateExecute", "pool task 3: QueueWait",
                       "group next frame done", "pool task 1 done", "pool task 3 done", "pool task 2 done",
                       "group wait until done", "delay invoke done", "routine pool test done"}));
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error) + log.CountLevel(engine::LogLevel::Warning), 0);
  EXPECT_NE(world.Find("[CoroutineRunner]"), nullptr);
  // The routines have ended, but the pool's two idle workers still run and stay counted. A pool
  // total of 400 shows that each waiting object was given back.
  EXPECT_EQ(Counted(), 2);
  const std::vector<std::string> boxes = world.DrawDebugGui();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Coroutine Count: " + std::to_string(CoroutineHelper::CoroutineCount()),
                                             "Pool Total Size: 400"}));
}

}  // namespace
