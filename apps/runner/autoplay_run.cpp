// The --autoplay run: the world, the frame loop around the game's bot, the summary and the
// exit code (autoplay.h).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "apps/runner/runner.h"
#include "apps/runner/stop_signal.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "engine/tween/tween.h"

namespace runner {
namespace {

// While it lives: the log's stderr echo is off, every error line is counted and echoed to
// `err` on one line of its own, and so is every warning (a damaged file set aside, say),
// uncounted. Nothing is kept, so a long run does not grow.
class ErrorWatch {
 public:
  explicit ErrorWatch(std::ostream& err) : err_(err) {
    engine::Log::SetStderrEnabled(false);
    sink_ = engine::Log::AddSink([this](const engine::LogEntry& entry) {
      if (entry.level == engine::LogLevel::Warning) err_ << "hideseek: warning: " << entry.text << "\n";
      if (entry.level != engine::LogLevel::Error) return;
      ++count_;
      err_ << "hideseek: the game logged an error: " << entry.text << "\n";
    });
  }
  ~ErrorWatch() {
    engine::Log::RemoveSink(sink_);
    engine::Log::SetStderrEnabled(true);
  }
  ErrorWatch(const ErrorWatch&) = delete;
  ErrorWatch& operator=(const ErrorWatch&) = delete;

  int count() const { return count_; }

 private:
  std::ostream& err_;
  int sink_ = 0;
  int count_ = 0;
};

// The process's peak resident size in KiB (VmHWM), or -1 where the system does not say.
long PeakRssKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

int ObjectCount(const engine::Transform& t) {
  int n = 1;
  for (const engine::Transform* child : t.children()) n += ObjectCount(*child);
  return n;
}

// HIDESEEK_RSS_EVERY=N: after every N finished matches the run writes
//   autoplay rss: match 100 peak 51234 KiB objects 900 routines 12 tweens 30
// to the error stream, for the soak script: a leak of memory, objects, routines or tweens
// shows as growth between two reports. Unset, empty or not a positive number: off.
int RssReportInterval() {
  const char* value = std::getenv("HIDESEEK_RSS_EVERY");
  if (!value || !*value) return 0;
  char* end = nullptr;
  long n = std::strtol(value, &end, 10);
  return *end == '\0' && n > 0 && n <= 1'000'000 ? static_cast<int>(n) : 0;
}

std::string Fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

std::string Matches(int wins, int losses) {
  return std::to_string(wins + losses) + " matches (" + std::to_string(wins) + " wins, " + std::to_string(losses) +
         " losses)";
}

// One line per role and band that had matches (autoplay.h).
void WriteBands(std::ostream& out, const AutoplayTally& t) {
  for (int role = 0; role < 2; ++role)
    for (int b = 0; b < kBandCount; ++b) {
      const BandTally& band = t.bands[role][b];
      if (band.wins + band.losses == 0) continue;
      out << "autoplay band " << (role == 0 ? "hide " : "seek ") << kBandFirst[b] << "-" << kBandLast[b] << ": "
          << band.wins + band.losses << " matches, " << band.wins << " wins, " << band.losses << " losses, " << band.beforeClock << " before the clock, first catch "
          << (band.catches > 0 ? Fixed(band.catchSeconds / band.catches, 1) + " s" : std::string("-")) << " in "
          << band.catches << ", " << band.earlyCatches << " before " << Fixed(kEarlyCatchSeconds, 0) << " s\n";
    }
}

// The summary above the last line: per role, per match, per band for the policies that
// measure balance, and how much faster than real time the run played (the one line that
// depends on the machine, so the last-but-one).
void WriteSummary(std::ostream& out, const AutoplayTally& t, AutoplayBot bot, double gameSeconds, double wallSeconds) {
  out << "autoplay roles: hide " << Matches(t.hideWins, t.hideLosses) << ", seek "
      << Matches(t.seekWins, t.seekLosses) << "\n";
  out << "autoplay totals: " << Fixed(t.matches > 0 ? double(t.caught) / t.matches : 0.0, 1) << " caught per match, "
      << t.coins << " coins earned, levels " << t.lowestLevel << " to " << t.highestLevel << "\n";
  if (bot != AutoplayBot::Default) WriteBands(out, t);
  out << "autoplay speed-up: " << (wallSeconds > 0 ? Fixed(gameSeconds / wallSeconds, 0) : std::string("-"))
      << "x (" << Fixed(gameSeconds, 1) << " s of game time in " << Fixed(wallSeconds, 2) << " s)\n";
}

}  // namespace

int RunAutoplay(const Options& options, const GameBinding& game, std::ostream& out, std::ostream& err) {
  if (!game.makeAutoplay || !game.buildScene) {
    err << "hideseek: this game has no autoplay bot\n";
    return kScriptError;
  }
  // Watching from before the folder opens: a folder or a stored file that fails is an error
  // of the run like any other.
  ErrorWatch errors(err);
  std::string path = engine::ResolveDataFolderPath(engine::DataFolderSources::FromEnvironment(options.dataDir));
  engine::DataFolder folder = path.empty() ? engine::DataFolder::InMemory() : engine::DataFolder::Open(path);
  const engine::FolderLock lock = engine::FolderLock::Take(folder);  // held until the run ends
  if (lock.inUse()) {
    err << FolderInUseLine(path) << "\n";
    return kFolderInUse;
  }
  engine::StoredSettings settings(folder);

  engine::WorldOptions worldOptions;
  worldOptions.seed = options.seed;
  worldOptions.platform = engine::Platform::Headless;
  worldOptions.persistentDataPath = folder.path();
  worldOptions.settings = &settings;
  auto world = std::make_unique<engine::World>(std::move(worldOptions));
  engine::Input::Of(*world);  // exists before the first frame, so the first frame samples it
  try {
    game.buildScene(*world);
  } catch (const std::exception& e) {
    err << "hideseek: building the scene failed: " << e.what() << "\n";
    world.reset();
    settings.Save();
    return kScriptError;
  }

  AutoplaySetup setup;
  setup.matches = options.autoplay;
  setup.role = options.role;
  setup.seed = options.seed;
  setup.fps = options.fps;
  setup.bot = options.bot;
  setup.out = &out;
  std::unique_ptr<AutoplayDriver> driver = game.makeAutoplay(*world, setup);

  const float step = static_cast<float>(1.0 / options.fps);
  const auto wallStart = std::chrono::steady_clock::now();
  std::int64_t frames = 0;
  const int rssEvery = RssReportInterval();
  int rssReported = 0;
  AutoplayStatus status = AutoplayStatus::Playing;
  bool quitEarly = false;
  int stopSignal = 0;
  while ((status = driver->Frame(*world)) == AutoplayStatus::Playing) {
    if ((stopSignal = StopSignalled()) != 0) break;
    if (world->app().quitRequested()) {
      quitEarly = true;
      break;
    }
    world->Tick(step);
    ++frames;
    if (rssEvery > 0) {
      const int played = driver->tally().matches;
      if (played >= rssReported + rssEvery) {
        rssReported = played - played % rssEvery;
        int objects = 0;
        for (const engine::GameObject* root : world->roots()) objects += ObjectCount(root->transform());
        err << "autoplay rss: match " << played << " peak " << PeakRssKib() << " KiB objects " << objects
            << " routines " << world->routines().liveCount() << " tweens " << engine::LiveTweenCount(*world)
            << "\n";
      }
    }
  }
  if (quitEarly) err << "hideseek: the game asked to quit before the bot was done\n";
  if (stopSignal) err << "hideseek: stopped by " << StopSignalName(stopSignal) << " before the bot was done; the game quits\n";

  world->ApplicationQuit();
  AutoplayTally tally = driver->tally();
  driver.reset();
  world.reset();

  const double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const int errorCount = tally.errors + errors.count() + (quitEarly ? 1 : 0);
  WriteSummary(out, tally, options.bot, static_cast<double>(frames) * step, wallSeconds);
  out << "autoplay: " << tally.matches << " matches, " << tally.wins << " wins, " << tally.losses << " losses, "
      << errorCount << " errors\n";
  return status == AutoplayStatus::Finished && errorCount == 0 ? kPassed : kExpectFailed;
}

}  // namespace runner
