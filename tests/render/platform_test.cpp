// The platform layer's pure pieces: which baked clip a scene's clip name plays, the baked clips
// themselves, and the names of keys.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/platform/platform.h"

using namespace engine::platform;

namespace {

// name is both the input to ClipFor and the label of the test.
struct ClipCase {
  const char* name;
  const char* expected;
};
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClipCases : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipCases, PicksTheBakedClipByTheWordsInTheName) { EXPECT_EQ(ClipFor(GetParam().name), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Names, ClipCases,
    ::testing::Values(ClipCase{"Coin_Sound", "Coin"}, ClipCase{"coin", "Coin"}, ClipCase{"KeyPickup", "Key"},
                      ClipCase{"Power_Sound", "Power"}, ClipCase{"SpeedUp", "Power"}, ClipCase{"Hit_Sound", "Hit"},
                      ClipCase{"Win_Sound", "Win"}, ClipCase{"Lose_Sound", "Lose"}, ClipCase{"GameOver", "Lose"},
                      ClipCase{"ButtonClick", "Click"}, ClipCase{"ChestOpen", "Chest"},
                      ClipCase{"SkinUnlock", "Unlock"}, ClipCase{"TimerTick", "Count"},
                      // The first rule that matches wins: a coin chest is a coin.
                      ClipCase{"CoinChest", "Coin"}, ClipCase{"Music", "Default"}, ClipCase{"", "Default"}),
    [](const auto& info) {
      // GoogleTest refuses an empty test name, so the row with the empty clip name gets a word of
      // its own.
      std::string n = info.param.name;
      return n.empty() ? std::string("Empty") : n;
    });

TEST(BakedSounds, EveryClipThatANameCanPickIsBakedAndAudible) {
  const BakedSounds sounds = TheBakedSounds();
  ASSERT_GT(sounds.sampleRate, 8000);
  std::set<std::string> baked;
  for (std::size_t i = 0; i < sounds.clipCount; ++i) {
    const BakedClip& clip = sounds.clips[i];
    baked.insert(clip.name);
    // Longer than a hundredth of the sample rate and shorter than three times it: at a rate of
    // 22050, more than 220 samples and fewer than 66150.
    EXPECT_GT(clip.count, static_cast<std::size_t>(sounds.sampleRate) / 100) << clip.name;
    EXPECT_LT(clip.count, static_cast<std::size_t>(sounds.sampleRate) * 3) << clip.name << " is no short clip";
    // Summed as double because a single full-scale square is already about 1.07 billion, and two
    // of them nearly fill a 32-bit int.
    double energy = 0.0;
    int peak = 0;
    for (std::size_t s = 0; s < clip.count; ++s) {
      const int v = sounds.pcm[clip.first + s];
      energy += static_cast<double>(v) * v;
      // v is an int, so even -32768 has a valid absolute value. A sample at either end of the
      // 16-bit range fails the peak check below.
      peak = std::max(peak, std::abs(v));
    }
    EXPECT_GT(std::sqrt(energy / clip.count), 1000.0) << clip.name << " is too quiet";
    EXPECT_LT(peak, 32767) << clip.name << " clips";
  }
  // ClipCases compares only strings; this loop ties ClipFor's answers to the clips really baked,
  // so a clip renamed on one side alone fails here. A new rule in ClipFor needs a name in this
  // list.
  for (const char* name : {"Coin_Sound", "KeyPickup", "Power", "Hit", "Win", "Lose", "Click", "Chest", "Unlock",
                           "Count", "Whoosh", "anything"})
    EXPECT_TRUE(baked.count(std::string(ClipFor(name)))) << name;
}

// Several keys may share a name: the keypad's 3 and the digit row give plain digits alike. A key
// the engine has no name for gives an empty optional, not an empty string.
TEST(KeyNames, AreTheEngineNames) {
  EXPECT_EQ(KeyName(GLFW_KEY_ESCAPE), "Escape");
  EXPECT_EQ(KeyName(GLFW_KEY_A), "A");
  EXPECT_EQ(KeyName(GLFW_KEY_Z), "Z");
  EXPECT_EQ(KeyName(GLFW_KEY_7), "7");
  EXPECT_EQ(KeyName(GLFW_KEY_KP_3), "3");
  EXPECT_EQ(KeyName(GLFW_KEY_SPACE), "Space");
  EXPECT_EQ(KeyName(GLFW_KEY_ENTER), "Return");
  EXPECT_EQ(KeyName(GLFW_KEY_F12), "F12");
  EXPECT_EQ(KeyName(GLFW_KEY_LEFT), "Left");
  EXPECT_FALSE(KeyName(GLFW_KEY_LEFT_SHIFT).has_value());
  EXPECT_FALSE(KeyName(GLFW_KEY_UNKNOWN).has_value());
}

}  // namespace
