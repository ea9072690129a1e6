/*
 * Turns the command line into a run and an exit code. RunApp parses the arguments first, and only
 * a complete Options value goes on to the autoplay run or to RunHeadless, with the stop signals
 * handled for as long as either lasts. RunHeadless turns both of its cases, a script file and the
 * built-in demo, into script text, takes the data folder, opens the settings in it and hands
 * everything to RunScenarioText. The folder lock has to come before the settings, so a run that is
 * turned away leaves them unread.
 */
#include "apps/runner/runner.h"

#include <charconv>
#include <ostream>
#include <string_view>

#include "apps/runner/stop_signal.h"
#include "engine/storage/storage.h"

namespace runner {
namespace {

// Accepts the text only if from_chars consumes all of it: "12" passes, "12x" stops at the x and
// fails. The target is unsigned, so a sign is refused too, and a number past 64 bits fails instead
// of wrapping round.
bool ParseWhole(std::string_view text, std::uint64_t& out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

std::string FolderInUseLine(const std::string& path) {
  return "hideseek: the data folder " + path +
         " is in use by another hideseek process; close that one or choose another --data-dir";
}

std::string UsageText() {
  return "usage: hideseek [--headless] [--data-dir DIR] [--seed N] [--fps N] [--script FILE]\n"
         "                [--autoplay N [--role hide|seek|random] [--bot POLICY]]\n"
         "\n"
         "  --headless       run without a window, on a fixed time step\n"
         "  --data-dir DIR   keep saved data in DIR (default: $HIDESEEK_DATA_DIR, else\n"
         "                   $XDG_DATA_HOME/hideseek/files, else ~/.local/share/hideseek/files)\n"
         "  --seed N         seed of the random source (default 1; a script's seed line wins)\n"
         "  --fps N          frames per simulated second, 1 to 1000 (default 60)\n"
         "  --script FILE    play the scenario script FILE; exit code 0 passed, 1 an expect\n"
         "                   failed, 2 a script or argument error\n"
         "  --autoplay N     with --headless: a built-in bot plays N whole matches (1 to\n"
         "                   1000000), one line each and a summary; exit code 0 when every\n"
         "                   match finished and no error was logged, 1 otherwise\n"
         "  --role ROLE      the role the bot takes: hide, seek or random (default random)\n"
         "  --bot POLICY     how the bot plays: default (knows the whole level), human (only\n"
         "                   what the screen shows, with a human's reaction time) or still\n"
         "                   (never moves); human and still add a summary per band of levels\n"
         "  --help           print this text\n"
         "\n"
         "Without --script or --autoplay a headless run plays the scene for a few seconds and\n"
         "prints a dump. Exit code 3: another hideseek process is using the data folder.\n"
         "SIGTERM and SIGINT end a headless run as a quit: the stored settings are saved.\n";
}

// Collects into a local Options and copies it to the result only at the end, so after a failure
// result.options is still empty, which is what RunApp tests. The first bad argument ends the
// parse.
ArgumentParse ParseArguments(const std::vector<std::string>& args) {
  ArgumentParse result;
  Options options;
  bool roleGiven = false;
  bool botGiven = false;
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (!arg.starts_with("--")) return fail("unexpected argument '" + std::string(arg) + "'");
    std::string_view flag = arg;
    // Optional, so that "--data-dir=" (a value that is empty) differs from "--data-dir" (look at
    // the next argument). The split is at the first '=', so "--data-dir=a=b" gives the folder a=b.
    std::optional<std::string> inlineValue;
    if (auto eq = arg.find('='); eq != std::string_view::npos) {
      flag = arg.substr(0, eq);
      inlineValue = std::string(arg.substr(eq + 1));
    }
    auto noValue = [&](bool& target) -> bool {
      if (inlineValue) return false;
      target = true;
      return true;
    };
    // Moving i here makes the loop skip the argument just used as a value. That argument is taken
    // as it stands, even with leading dashes: "--seed --fps" tries to read "--fps" as the seed and
    // fails.
    auto value = [&](std::string& out) -> bool {
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (flag == "--headless" || flag == "--help") {
      if (!noValue(flag == "--help" ? options.help : options.headless))
        return fail(std::string(flag) + " takes no value");
    } else if (flag == "--data-dir") {
      if (!value(v)) return fail("--data-dir needs a folder");
      if (v.empty()) return fail("bad value '' for --data-dir: expected a folder");
      options.dataDir = v;
    } else if (flag == "--script") {
      if (!value(v)) return fail("--script needs a file");
      if (v.empty()) return fail("bad value '' for --script: expected a file");
      options.scriptPath = v;
    } else if (flag == "--seed") {
      if (!value(v)) return fail("--seed needs a number");
      if (!ParseWhole(v, options.seed))
        return fail("bad value '" + v + "' for --seed: expected a whole number from 0 to 18446744073709551615");
    } else if (flag == "--fps") {
      std::uint64_t fps = 0;
      if (!value(v)) return fail("--fps needs a number");
      // Checked while still 64 bits wide, so the cast to int below cannot cut a huge number down
      // into the range.
      if (!ParseWhole(v, fps) || fps < 1 || fps > 1000)
        return fail("bad value '" + v + "' for --fps: expected a whole number from 1 to 1000");
      options.fps = static_cast<int>(fps);
    } else if (flag == "--autoplay") {
      std::uint64_t matches = 0;
      if (!value(v)) return fail("--autoplay needs a number of matches");
      // Zero is refused because an autoplay of 0 means no bot in Options.
      if (!ParseWhole(v, matches) || matches < 1 || matches > static_cast<std::uint64_t>(kMaxAutoplayMatches))
        return fail("bad value '" + v + "' for --autoplay: expected a whole number from 1 to " +
                    std::to_string(kMaxAutoplayMatches));
      options.autoplay = static_cast<int>(matches);
    } else if (flag == "--role") {
      if (!value(v)) return fail("--role needs hide, seek or random");
      if (v == "hide") options.role = AutoplayRole::Hide;
      else if (v == "seek") options.role = AutoplayRole::Seek;
      else if (v == "random") options.role = AutoplayRole::Random;
      else return fail("bad value '" + v + "' for --role: expected hide, seek or random");
      // The default role is already Random, so the value alone cannot show that --role was given.
      roleGiven = true;
    } else if (flag == "--bot") {
      if (!value(v)) return fail("--bot needs default, human or still");
      if (v == "default") options.bot = AutoplayBot::Default;
      else if (v == "human") options.bot = AutoplayBot::Human;
      else if (v == "still") options.bot = AutoplayBot::Still;
      else return fail("bad value '" + v + "' for --bot: expected default, human or still");
      botGiven = true;
    } else {
      return fail("unknown option '" + std::string(flag) + "'");
    }
  }
  // Help skips the combination checks below, so "--help --role hide" prints the usage, but a
  // malformed argument has already failed in the loop.
  if (options.help) {
    result.options = options;
    return result;
  }
  // These checks wait until all arguments are read, so the order of the flags does not matter.
  if (roleGiven && options.autoplay == 0) return fail("--role is for --autoplay runs");
  if (botGiven && options.autoplay == 0) return fail("--bot is for --autoplay runs");
  if (options.autoplay > 0 && !options.scriptPath.empty()) return fail("--autoplay and --script do not go together");
  if (options.autoplay > 0 && !options.headless) return fail("--autoplay needs --headless");
  result.options = options;
  return result;
}

// The demo is an ordinary script: with kDemoSeconds at 3.0 it waits three seconds and dumps, so it
// goes through the same player as a script file.
int RunHeadless(const Options& options, const GameBinding& game, std::ostream& out, std::ostream& err) {
  std::string scriptName = "demo";
  std::string source = "wait " + std::to_string(kDemoSeconds) + "\ndump\n";
  if (!options.scriptPath.empty()) {
    // Read before the data folder is opened, so an unreadable script ends the run with nothing
    // locked.
    engine::FileRead read = engine::ReadWholeFile(options.scriptPath);
    if (!read.ok()) {
      err << "hideseek: cannot read script '" << options.scriptPath
          << "': " << (read.status == engine::FileRead::Status::Missing ? "no such file" : read.error) << "\n";
      return kScriptError;
    }
    scriptName = options.scriptPath;
    source = std::move(read.bytes);
  }
  std::string path = engine::ResolveDataFolderPath(engine::DataFolderSources::FromEnvironment(options.dataDir));
  engine::DataFolder folder = path.empty() ? engine::DataFolder::InMemory() : engine::DataFolder::Open(path);
  const engine::FolderLock lock = engine::FolderLock::Take(folder);  // held until the run ends
  if (lock.inUse()) {
    err << FolderInUseLine(path) << "\n";
    return kFolderInUse;
  }
  // Declared after the lock, so it is destroyed first and the lock is still held while the
  // settings object goes away.
  engine::StoredSettings settings(folder);

  ScenarioSetup setup;
  setup.scriptName = scriptName;
  setup.buildScene = game.buildScene;
  setup.readData = game.readData;
  setup.dumpGame = game.dumpGame;
  setup.seed = options.seed;
  setup.fps = options.fps;
  setup.persistentDataPath = folder.path();
  // A pointer to a local: it holds because the whole scenario, its final save included, is over
  // before this function returns.
  setup.settings = &settings;
  setup.out = &out;
  setup.err = &err;
  return RunScenarioText(source, setup);
}

int RunApp(const std::vector<std::string>& args, const GameBinding& game, std::ostream& out, std::ostream& err) {
  ArgumentParse parsed = ParseArguments(args);
  if (!parsed.options) {
    err << "hideseek: " << parsed.error << " (see --help)\n";
    return kScriptError;
  }
  const Options& options = *parsed.options;
  if (options.help) {
    out << UsageText();
    return 0;
  }
  const StopSignals stopSignals;  // a signal now ends the run as a quit
  // ParseArguments has already refused autoplay without --headless or together with --script, so
  // neither is checked again here.
  if (options.autoplay > 0) return RunAutoplay(options, game, out, err);
  if (!options.headless)
    out << "hideseek: the window app is not built yet; running "
        << (options.scriptPath.empty() ? "the headless demo" : "the script headless") << " instead\n";
  return RunHeadless(options, game, out, err);
}

}  // namespace runner
