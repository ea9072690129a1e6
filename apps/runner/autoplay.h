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

struct AutoplaySetup {
  int matches = 1;
  AutoplayRole role = AutoplayRole::Random;
  std::uint64_t seed = 1;
  int fps = 60;  // the fixed step is 1/fps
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
