#pragma once
// The hideseek command line and the headless app run.
//
//   hideseek [--headless] [--data-dir DIR] [--seed N] [--fps N] [--script FILE]
//            [--autoplay N [--role hide|seek|random] [--bot default|human|still]] [--help]
//
// A headless run opens the data folder (--data-dir, else the usual resolution), loads the
// stored settings from it, builds the scene into a world seeded with --seed (a script's own
// `seed` line wins), ticks it on the fixed step 1/fps and, at the end, quits the app, which
// saves the stored settings. With --script it plays that scenario (script.h); with
// --autoplay N the game's bot plays N whole matches in the role --role names (random when
// not given), playing by the policy --bot names (autoplay.h), and the run ends with a summary (autoplay.h); with neither, it runs the scene
// for kDemoSeconds and prints a dump. Without --headless the window app would start; until
// it exists the run says so in one line and goes on headless (--autoplay needs --headless).
// Bad arguments print one line naming the argument and give exit code 2; --help prints the
// usage and gives 0. Values may follow their flag as the next argument or after '='.
// The data folder is held for the whole run (storage.h): when another process holds it, the
// run prints FolderInUseLine and gives exit code 3 (kFolderInUse) before it reads anything.
// SIGTERM and SIGINT end a headless run as a quit at the next frame (stop_signal.h).
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "apps/runner/script.h"

namespace runner {

inline constexpr double kDemoSeconds = 3.0;
inline constexpr int kMaxAutoplayMatches = 1'000'000;

struct Options {
  bool headless = false;
  bool help = false;
  std::string dataDir;     // empty: the default resolution
  std::uint64_t seed = 1;
  int fps = 60;            // 1 to 1000
  std::string scriptPath;  // empty: the demo run
  int autoplay = 0;        // matches the bot plays, 1 to kMaxAutoplayMatches; 0: no bot
  AutoplayRole role = AutoplayRole::Random;
  AutoplayBot bot = AutoplayBot::Default;
};

struct ArgumentParse {
  std::optional<Options> options;
  std::string error;  // one line naming the bad argument, when options is empty
};

// The one line of a run that stops because another process holds its data folder.
std::string FolderInUseLine(const std::string& path);

// The arguments after the program name.
ArgumentParse ParseArguments(const std::vector<std::string>& args);
std::string UsageText();

// The whole program: parse, then run. Returns the process exit code.
int RunApp(const std::vector<std::string>& args, const GameBinding& game, std::ostream& out, std::ostream& err);
int RunHeadless(const Options& options, const GameBinding& game, std::ostream& out, std::ostream& err);
// The --autoplay run (autoplay.h): 0 every match finished and no error, 1 otherwise, 2 the
// game has no bot or its scene cannot be built, 3 the data folder is in use.
int RunAutoplay(const Options& options, const GameBinding& game, std::ostream& out, std::ostream& err);

}  // namespace runner
