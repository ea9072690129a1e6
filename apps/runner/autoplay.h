#pragma once
// Autoplay: a built-in bot plays whole matches in a headless run.
//
// The runner owns the run: it builds the world and the scene as for a script, mutes the
// log's stderr echo, and then, for every frame, first asks the game's driver for that
// frame's input (Frame), then ticks the world on the fixed step. The driver plays as a
// person would, only through injected pointer input, and writes one line per match. The run
// ends when the driver says so; the runner then quits the app (which saves the stored
// settings), prints the summary line
//   autoplay: 10 matches, 7 wins, 3 losses, 0 errors
// and gives exit code 0 when the driver finished every match and no error line was logged
// (the driver's own errors and every logged error line count as errors), 1 otherwise.
// Logged error lines are echoed to the error stream, one line each.
//
// A run with a policy other than the default (--bot human or still) also prints, above the
// speed-up line, one line per role and band of levels that had matches:
//   autoplay band seek 1-10: 70 matches, 70 wins, 0 losses, 52 before the clock, first catch 3.4 s in 69, 50 before 5 s
// (before the clock: matches that ended before the match clock ran out; in a seek match,
// those in which every hider was caught. First catch: seconds on the match clock, after its 3-2-1, to the first catch the role
// cares about: the player's own hider in a hide match, the first hider in a seek match; its
// mean over the matches that had one, and how many of those came before the clock's 5th
// second). Levels past the last band are counted in no band.
//
// Drivers must be deterministic for a given seed and fixed step: no wall clock, no order
// that depends on addresses or hashing.
#include <cstdint>
#include <iosfwd>
#include <memory>

namespace engine {
class World;
}

namespace runner {

enum class AutoplayRole { Random, Hide, Seek };

// How the bot plays a match (the screens around it are the same for every policy):
//   Default  the bot that knows the whole level;
//   Human    knows only what the screen shows and reacts a human's moment later;
//   Still    never touches the joystick: a hider stays where it spawned, a seeker stands.
enum class AutoplayBot { Default, Human, Still };

// The bands of main levels the summary reports on: 1-10, 11-30, 31-100.
inline constexpr int kBandCount = 3;
inline constexpr int kBandFirst[kBandCount] = {1, 11, 31};
inline constexpr int kBandLast[kBandCount] = {10, 30, 100};
// The band of a main level, or -1 when it lies in none.
constexpr int LevelBand(int level) {
  for (int b = 0; b < kBandCount; ++b)
    if (level >= kBandFirst[b] && level <= kBandLast[b]) return b;
  return -1;
}

// One role's matches in one band.
struct BandTally {
  int wins = 0;
  int losses = 0;
  int beforeClock = 0;        // matches that ended before the clock ran out
  int catches = 0;            // matches with a first catch
  double catchSeconds = 0.0;  // summed over those matches
  int earlyCatches = 0;       // of those, the ones before the clock's 5th second
};
inline constexpr double kEarlyCatchSeconds = 5.0;

struct AutoplaySetup {
  int matches = 1;
  AutoplayRole role = AutoplayRole::Random;
  std::uint64_t seed = 1;
  int fps = 60;  // the fixed step is 1/fps
  AutoplayBot bot = AutoplayBot::Default;
  std::ostream* out = nullptr;  // the match lines
};

// What the driver has to say for the summary.
struct AutoplayTally {
  int matches = 0;  // matches that reached an outcome
  int wins = 0;
  int losses = 0;
  int errors = 0;   // the driver's own: a match that did not end, a screen that did not come
  int hideWins = 0, hideLosses = 0, seekWins = 0, seekLosses = 0;
  int caught = 0;            // hiders caught, over every match
  std::int64_t coins = 0;    // coins the outcomes gave, over every match
  int lowestLevel = 0, highestLevel = 0;  // of the matches played (0 when none)
  BandTally bands[2][kBandCount] = {};  // [0] hide, [1] seek; by the band of the match's level
};

enum class AutoplayStatus {
  Playing,   // go on: tick the world
  Finished,  // every match was played
  Stopped,   // the driver gave up after an error it has reported
};

class AutoplayDriver {
 public:
  virtual ~AutoplayDriver() = default;
  // Called before every frame with the world about to be ticked; injects this frame's input.
  virtual AutoplayStatus Frame(engine::World& world) = 0;
  virtual AutoplayTally tally() const = 0;
};

}  // namespace runner
