// The game's autoplay bot on the real scene: whole matches through the screens, its lines,
// its exit code, and runs that repeat exactly for a seed.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "actors/player.h"
#include "apps/hideseek/autoplay.h"
#include "apps/hideseek/game_binding.h"
#include "apps/runner/runner.h"
#include "engine/storage/storage.h"
#include "progress/game_data.h"
#include "tests/apps/probe_scene.h"

namespace {

// The bot's drags must head the characters where it means: they steer by DragHeading.
TEST(AutoplayDrag, HeadsTheCharacterTheWayItMeans) {
  const engine::Vec2 start(540.f, 700.f);
  // The slanted heading (3, 5, 4) checks that height is dropped: the direction wanted is (0.6, 0,
  // 0.8).
  for (engine::Vec3 heading : {engine::Vec3(1, 0, 0), engine::Vec3(-1, 0, 0), engine::Vec3(0, 0, 1),
                               engine::Vec3(0, 0, -1), engine::Vec3(3, 5, 4), engine::Vec3(-0.2f, 0, 0.9f)}) {
    engine::Vec2 drag = hideseek::DragFor(heading, 120.f);
    EXPECT_NEAR(glm::length(drag), 120.f, 1e-3f);
    engine::Vec3 got = DragHeading(start, start + drag);
    engine::Vec3 want = glm::normalize(engine::Vec3(heading.x, 0.f, heading.z));
    // The dot product of two unit vectors is 1 only when they point the same way, so direction is
    // compared and the length DragHeading returns is left out.
    EXPECT_NEAR(glm::dot(glm::normalize(got), want), 1.f, 1e-5f)
        << "heading " << heading.x << " " << heading.z << " came out " << got.x << " " << got.z;
  }
  // A vertical heading has zero length on the ground, so there is nothing to normalise; the result
  // must be exactly zero, not NaN.
  EXPECT_EQ(hideseek::DragFor(engine::Vec3(0, 2, 0), 120.f), engine::Vec2(0.f)) << "no way on the ground";
}

struct Played {
  int code = -1;
  std::string out, err;
};

// The game's data folder inside a scratch folder (its save file lies beside the data folder).
std::string DataFolderIn(const probe::TempDir& dir) { return dir.path() + "/files"; }

// Plays the real game in the given folder. Whatever the run saves stays there, so a second call
// with the same folder would start from the first one's progress.
Played Play(std::vector<std::string> args, const probe::TempDir& dir) {
  std::ostringstream out, err;
  args.insert(args.begin(), {"--headless", "--data-dir", DataFolderIn(dir)});
  Played r;
  r.code = runner::RunApp(args, hideseek::GameBinding(), out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Groups 1 to 4 are the match number, the number of matches, the role and the result; the tests
// read them by these positions. regex_match needs the whole line to fit, so extra text at either
// end fails.
const std::regex kMatchLine(
    R"(autoplay match (\d+)/(\d+): (hide|seek) (win|loss) level \d+ \(slot \d+\) coins \d+ caught \d+ time \d+\.\d)");

TEST(AutoplayOnTheGame, PlaysWholeMatchesAndSaysHowEachEnded) {
  probe::TempDir dir;
  Played r = Play({"--autoplay", "2", "--seed", "5"}, dir);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines = Lines(r.out);
  // Two match lines, then roles, totals, speed-up and summary. ASSERT stops here on a short
  // output, before the indexing below could run past the end.
  ASSERT_EQ(lines.size(), 6u) << r.out;
  int wins = 0, losses = 0;
  for (int i = 0; i < 2; ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, kMatchLine)) << lines[i];
    EXPECT_EQ(m[1], std::to_string(i + 1));
    EXPECT_EQ(m[2], "2");
    (m[4] == "win" ? wins : losses) += 1;
  }
  // With a start position of 0, rfind can match only at the beginning of the line, which makes
  // this a prefix test.
  EXPECT_EQ(lines[2].rfind("autoplay roles: hide ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("autoplay totals: ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4].rfind("autoplay speed-up: ", 0), 0u) << lines[4];
  // The wins and losses counted from the match lines must agree with the runner's own summary,
  // whichever way the matches went.
  EXPECT_EQ(lines[5], "autoplay: 2 matches, " + std::to_string(wins) + " wins, " + std::to_string(losses) +
                          " losses, 0 errors");
  EXPECT_TRUE(engine::FileExists(DataFolderIn(dir) + "/" + engine::StoredSettings::kFileName));
  EXPECT_TRUE(engine::FileExists(SaveFilePath(DataFolderIn(dir)))) << "every settlement saves the record";
}

// The output apart from its speed-up line, the one that depends on the machine.
std::string WithoutSpeedUp(const std::string& out) {
  // Lines are put back with their newlines, so two filtered outputs can be compared as whole
  // strings.
  std::string kept;
  for (const std::string& line : Lines(out))
    if (line.rfind("autoplay speed-up: ", 0) != 0) kept += line + "\n";
  return kept;
}

class AutoplayRoles : public ::testing::TestWithParam<const char*> {};

TEST_P(AutoplayRoles, TakesTheRoleItIsTold) {
  probe::TempDir dir;
  Played r = Play({"--autoplay", "1", "--role", GetParam()}, dir);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  std::vector<std::string> lines = Lines(r.out);
  // One match line and the four closing lines.
  ASSERT_EQ(lines.size(), 5u) << r.out;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, kMatchLine)) << lines[0];
  EXPECT_EQ(m[3], GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, AutoplayRoles, ::testing::Values("hide", "seek"));

TEST(AutoplayOnTheGame, EqualSeedsPlayEqualRuns) {
  // Separate folders, because a run leaves settings and a save file behind; in a shared folder the
  // second run would start from different progress and could not be expected to repeat the first.
  probe::TempDir first, second;
  Played a = Play({"--autoplay", "2", "--seed", "11"}, first);
  Played b = Play({"--autoplay", "2", "--seed", "11"}, second);
  EXPECT_EQ(a.code, 0) << a.out << a.err;
  EXPECT_EQ(WithoutSpeedUp(a.out), WithoutSpeedUp(b.out));
  EXPECT_EQ(a.err, b.err);
  // The two files a run leaves: the stored settings inside the data folder and the save file
  // beside it.
  auto files = [](const probe::TempDir& dir) {
    return std::vector<std::string>{DataFolderIn(dir) + "/" + engine::StoredSettings::kFileName,
                                    SaveFilePath(DataFolderIn(dir))};
  };
  for (std::size_t i = 0; i < 2; ++i) {
    engine::FileRead x = engine::ReadWholeFile(files(first)[i]);
    engine::FileRead y = engine::ReadWholeFile(files(second)[i]);
    // Checked as well as the bytes, since two files that could not be read might otherwise compare
    // as equal.
    EXPECT_TRUE(x.ok()) << files(first)[i];
    EXPECT_EQ(x.bytes, y.bytes) << files(first)[i] << " differs between the two runs";
  }
}

}  // namespace
