// The window app's command line and its frame loops.
#include "apps/window/window_app.h"

#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>
#include <ostream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "apps/runner/screen_report.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/platform/platform.h"
#include "engine/render/render.h"
#include "engine/storage/storage.h"

namespace window {
namespace {

using engine::World;
using engine::platform::Window;
using engine::platform::WindowEvent;
using engine::render::Renderer;
using engine::render::Viewport;

// The longest step an interactive run hands to the world: after a stall of 2 s the game moves on
// by 0.1 s, not by 2.
constexpr double kMaxFrameSeconds = 0.1;

// The program's start, for the time to the first frame.
const double kProcessStart = Window::Now();

// Ctrl+C or a polite kill closes the window as its close button does, so settings are saved.
volatile std::sig_atomic_t closeSignalled = 0;
// Does nothing but set the flag, as little else is allowed inside a signal handler. HandleEvents
// reads it on the next frame and turns it into closing_.
void OnCloseSignal(int) { closeSignalled = 1; }
constexpr int kSamples = 4;

// Accepts text only when the number fills it and lies in lo..hi: "12x" stops at the x and fails,
// as do "+5" and " 5", which from_chars does not take, and numbers too big for long long. `out`
// may have been written even when the result is false.
bool ParseCount(std::string_view text, long long lo, long long hi, long long& out) {
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && out >= lo && out <= hi;
}

// Frame times and the summary --stats prints.
class FrameClock {
 public:
  void Add(double ms) {
    all_.push_back(ms);
    // next_ counts on without wrapping and the remainder picks the slot, so the 61st frame
    // overwrites the first.
    recent_[next_++ % recent_.size()] = ms;
  }
  std::string Line(double fps) const {
    std::vector<double> r;
    // Before 60 frames have run, the unused slots still hold 0 and would pull the median down, so
    // only the filled ones are copied.
    for (std::size_t i = 0; i < std::min(next_, recent_.size()); ++i) r.push_back(recent_[i]);
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(1);
    s << fps << " fps  " << Median(r) << " ms";
    return s.str();
  }
  std::string Summary(double firstFrameMs) const {
    std::vector<double> sorted = all_;
    std::sort(sorted.begin(), sorted.end());
    // Picks the sample at q of the sorted list: with 100 frames, 0.95 gives index 95, the 96th
    // smallest. The min keeps the index inside the list, and a run without frames gives 0.
    auto at = [&](double q) { return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))]; };
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(2);
    // ru_maxrss is in kilobytes on Linux, hence the division by 1024 for MB.
    s << "hideseek: stats: " << all_.size() << " frames, median " << Median(all_) << " ms, p95 " << at(0.95)
      << " ms, max " << (sorted.empty() ? 0.0 : sorted.back()) << " ms, first frame " << firstFrameMs
      << " ms after start, peak rss " << usage.ru_maxrss / 1024.0 << " MB";
    return s.str();
  }

 private:
  // Takes a copy because nth_element reorders it. With an even count it gives the upper of the two
  // middle values: 1, 2, 3, 4 gives 3.
  static double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
  // Holds each frame of the run, since p95 and the maximum in Summary need them all; recent_
  // serves only the line drawn on screen.
  std::vector<double> all_;
  std::array<double, 60> recent_{};
  std::size_t next_ = 0;
};

// Ends every frame of a scripted run: the scenario player owns the loop, so the drawing
// happens at the end of the world's frame.
class FrameHook final : public engine::WorldSystem {
 public:
  explicit FrameHook(World&) {}
  std::function<void()> onEndOfFrame;
  // The hook is empty until RunScript sets it, and calling an empty std::function would throw.
  void OnEndOfFrame() override {
    if (onEndOfFrame) onEndOfFrame();
  }
};

// Joins one run's world to the window and the renderer. RunOwnWorld drives the frames itself,
// while RunScript hangs the same event handling and drawing on the scenario player's frames; both
// call Prepare before the scene is built and Finish after the last frame. The options, window,
// renderer and streams are held by reference and must outlive the session.
class Session {
 public:
  Session(const WindowOptions& options, Window& window, Renderer& renderer, std::ostream& out, std::ostream& err)
      : options_(options), window_(window), renderer_(renderer), out_(out), err_(err),
        started_(kProcessStart), interactive_(options.frames == 0 && options.screenshotPath.empty()) {}

  // Before the scene is built: the screen, the platform and the sound.
  void Prepare(World& world) {
    world.app().setPlatform(engine::Platform::LinuxDesktop);
    Layout(world);
    // A scripted run shown in the window has sound too. When no sound device opens, the run goes
    // on silently with a warning.
    if (options_.screenshotPath.empty() && options_.frames == 0) {
      std::string warning;
      if (auto backend = engine::platform::OpenAudio(warning))
        world.System<engine::AudioSystem>().SetBackend(std::move(backend));
      else
        engine::Log::Warning(warning);
    }
  }

  // A plain or a counted run in a world of our own.
  int RunOwnWorld(const runner::SceneFactory& scene, engine::StoredSettings& settings, const std::string& dataPath) {
    engine::WorldOptions wo;
    wo.seed = options_.common.seed;
    wo.platform = engine::Platform::LinuxDesktop;
    wo.persistentDataPath = dataPath;
    wo.settings = &settings;
    World world(std::move(wo));
    Prepare(world);
    try {
      if (scene) scene(world);
    } catch (const std::exception& e) {
      err_ << "hideseek: building the scene failed: " << e.what() << "\n";
      return 1;
    }
    const double step = 1.0 / options_.common.fps;
    // 0 stands for no limit. A screenshot without --frames gets one frame, as there would be
    // nothing to write otherwise.
    const int frames = options_.frames > 0 ? options_.frames : (options_.screenshotPath.empty() ? 0 : 1);
    double last = Window::Now();
    for (int frame = 0; frames == 0 || frame < frames; ++frame) {
      window_.PollEvents();
      HandleEvents(world, interactive_);
      // Checked before the tick, so a frame in which the game asks to quit is still drawn and the
      // loop ends at the start of the next one.
      if (closing_ || world.app().quitRequested()) break;
      // While paused the world is not ticked, only redrawn with no time passing and without a
      // frame start, which keeps these frames out of the statistics. The wait ends after 0.25 s at
      // the latest, so a close signal is noticed even when no window event comes. Resetting `last`
      // keeps the pause out of the first step afterwards, and --frame undoes the loop's count.
      if (paused_) {
        DrawFrame(world, 0.f);
        window_.WaitEvents(0.25);
        last = Window::Now();
        --frame;
        continue;
      }
      const double frameStart = Window::Now();
      double dt = step;
      // Only an interactive run follows the clock; a counted or screenshot run keeps the fixed
      // step, so its game time does not depend on how fast the machine draws.
      if (interactive_) {
        dt = std::clamp(frameStart - last, 0.0, kMaxFrameSeconds);
        last = frameStart;
      }
      world.Tick(static_cast<float>(dt));
      DrawFrame(world, world.time().deltaTime(), frameStart);
    }
    // A screenshot that cannot be written changes the exit code only: the world is still told that
    // the application quits.
    const int code = Finish();
    world.ApplicationQuit();
    return code;
  }

  // A scenario played by the runner, drawn at the end of each of its frames.
  int RunScript(const std::string& source, const std::string& scriptName, const runner::SceneFactory& scene,
                engine::StoredSettings& settings, const std::string& dataPath) {
    runner::ScenarioSetup setup;
    setup.scriptName = scriptName;
    setup.seed = options_.common.seed;
    setup.fps = options_.common.fps;
    setup.persistentDataPath = dataPath;
    setup.settings = &settings;
    setup.out = &out_;
    setup.err = &err_;
    const double step = 1.0 / options_.common.fps;
    // `scene` is captured by reference, which holds because RunScenarioText runs inside this call.
    // The inner hook is called long after this lambda has returned, so it takes its own copy of
    // `step`.
    setup.buildScene = [this, &scene, step](World& world) {
      Prepare(world);
      if (scene) scene(world);
      world.System<FrameHook>().onEndOfFrame = [this, &world, step] {
        // The world has already done its work when the hook runs, so the frame is timed from the
        // end of the previous hook. The first frame has no such mark and counts its event handling
        // and drawing only.
        const double frameStart = lastFrameEnd_ > 0.0 ? lastFrameEnd_ : Window::Now();
        window_.PollEvents();
        HandleEvents(world, false);
        // The loop belongs to the scenario player, so closing the window can only ask the app to
        // quit.
        if (closing_) world.app().Quit();
        DrawFrame(world, world.time().deltaTime(), frameStart);
        if (options_.screenshotPath.empty()) {
          // Real speed for a person watching.
          const double now = Window::Now();
          // frameDue_ is the planned end of the frame. With a step of 0.02 s, a first frame at
          // 10.00 is due at 10.02 and sleeps until then; if the next is ready only at 10.05, its
          // due time is 10.04, so it does not sleep and the run catches up. More than 0.25 s
          // behind, the plan starts again from now instead of rushing through the missed frames.
          if (frameDue_ <= 0.0 || now - frameDue_ > 0.25) frameDue_ = now;
          frameDue_ += step;
          if (frameDue_ > now) std::this_thread::sleep_for(std::chrono::duration<double>(frameDue_ - now));
        }
        // Taken after the sleep, so waiting for real speed does not count as frame time.
        lastFrameEnd_ = Window::Now();
      };
    };
    // A script that did not pass keeps its own code; the result of Finish counts only after a
    // pass. Finish runs either way, so a failed script still leaves its screenshot.
    const int code = runner::RunScenarioText(source, setup);
    const int finished = Finish();
    return code != runner::kPassed ? code : finished;
  }

 private:
  void Layout(World& world) {
    const engine::Vec2 fb = window_.framebufferSize();
    viewport_ = engine::render::FitGameViewport(static_cast<int>(fb.x), static_cast<int>(fb.y));
    // A framebuffer without area leaves the game's screen at its last usable size.
    if (viewport_.width > 0 && viewport_.height > 0)
      engine::Input::Of(world).SetScreenSize(viewport_.width, viewport_.height);
  }

  // Takes the window's waiting events once per frame. Closing and resizing work in each kind of
  // run; with `interactive` false, focus, pointer and keys are dropped, so paused_ stays false and
  // the player cannot disturb a scripted or counted run.
  void HandleEvents(World& world, bool interactive) {
    if (closeSignalled) closing_ = true;
    engine::Input& input = engine::Input::Of(world);
    for (const WindowEvent& e : window_.TakeEvents()) {
      switch (e.kind) {
        case WindowEvent::Kind::Close: closing_ = true; break;
        case WindowEvent::Kind::Resize: Layout(world); break;
        case WindowEvent::Kind::Focus:
        case WindowEvent::Kind::Iconify:
          if (interactive) {
            // Asks the window for its state instead of trusting the single event: minimising can
            // bring both an Iconify and a Focus event, and the comparison with paused_ makes one
            // pause out of them.
            const bool away = window_.iconified() || !window_.focused();
            if (away != paused_) {
              paused_ = away;
              // A phone cancels the touches of an app it sends away; the release that comes
              // while we are away is never heard, so a held finger would steer on afterwards.
              if (away && pointerDown_) {
                // Cleared so that a release arriving later is not injected a second time. The
                // release goes in before ApplicationPause.
                pointerDown_ = false;
                input.InjectPointerUp();
              }
              world.ApplicationPause(away);
            }
          }
          break;
        case WindowEvent::Kind::PointerDown:
        case WindowEvent::Kind::PointerMove:
        case WindowEvent::Kind::PointerUp: {
          if (!interactive || paused_) break;
          const auto p = engine::render::WindowToGame(e.cursor, window_.windowSize(), window_.framebufferSize(), viewport_);
          if (e.kind == WindowEvent::Kind::PointerDown) {
            // A press outside the game's picture starts nothing, and since pointerDown_ stays
            // false its release is dropped as well. Moves are passed on without this test, so a
            // drag may leave the picture.
            if (!p.inside) break;
            pointerDown_ = true;
            input.InjectPointerDown(p.pixels);
          } else if (e.kind == WindowEvent::Kind::PointerMove) {
            input.InjectPointerMove(p.pixels);
          } else if (pointerDown_) {
            pointerDown_ = false;
            // InjectPointerUp takes no position, so the pointer is first moved to where the button
            // was let go.
            input.InjectPointerMove(p.pixels);
            input.InjectPointerUp();
          }
          break;
        }
        case WindowEvent::Kind::Key:
          if (interactive && !paused_) input.InjectKeyDown(e.key);
          break;
      }
    }
  }

  // Draws the world, updates the statistics and shows the picture. A negative frameStart means the
  // frame is not to be measured, as for redraws during a pause.
  void DrawFrame(World& world, float delta, double frameStart = -1.0) {
    engine::render::UiExtras extras;
    extras.debugBoxes = world.DrawDebugGui();
    extras.paused = paused_;
    if (options_.stats && !statsLine_.empty()) extras.stats = statsLine_;
    renderer_.Render(world, extras, viewport_.width, viewport_.height, delta);
    // The report of the last frame, taken while its world is still there.
    if (!options_.textsPath.empty()) lastScreen_ = runner::ReportScreen(world);
    if (frameStart >= 0.0) {
      // Taken before Present and SwapBuffers, so waiting for the display in the swap is not part
      // of this frame's time.
      const double now = Window::Now();
      clock_.Add((now - frameStart) * 1000.0);
      if (firstFrameMs_ < 0.0) firstFrameMs_ = (now - started_) * 1000.0;
      ++framesInSecond_;
      // The line is renewed at most every half second, which keeps it readable: 30 frames in 0.5 s
      // give 60 fps. It was drawn above already, so a new text shows from the next frame on.
      if (now - secondStart_ >= 0.5) {
        statsLine_ = clock_.Line(framesInSecond_ / (now - secondStart_));
        secondStart_ = now;
        framesInSecond_ = 0;
      }
    }
    // In a screenshot run nothing is shown; Finish reads the picture back from the renderer.
    if (options_.screenshotPath.empty()) {
      const engine::Vec2 fb = window_.framebufferSize();
      renderer_.Present(static_cast<int>(fb.x), static_cast<int>(fb.y), viewport_);
      window_.SwapBuffers();
    }
  }

  // Called once after the last frame. The texts are still written when the PNG fails, and either
  // failure makes the code 1.
  int Finish() {
    int code = 0;
    if (!options_.screenshotPath.empty()) {
      int w = 0, h = 0;
      std::vector<std::uint8_t> pixels = renderer_.ReadPixels(w, h);
      std::string error;
      if (!engine::render::WritePng(options_.screenshotPath, pixels, w, h, error)) {
        err_ << "hideseek: cannot write the screenshot '" << options_.screenshotPath << "': " << error << "\n";
        code = 1;
      } else {
        out_ << "hideseek: wrote " << options_.screenshotPath << " (" << w << "x" << h << ")\n";
      }
      if (!options_.textsPath.empty() && !WriteTexts(w, h)) code = 1;
    }
    if (renderer_.lastUi().missingGlyphs > 0)
      engine::Log::Warning("the font lacks " + std::to_string(renderer_.lastUi().missingGlyphs) +
                           " character(s) shown on the last frame");
    if (options_.stats) out_ << clock_.Summary(firstFrameMs_) << "\n";
    return code;
  }

  bool WriteTexts(int w, int h) {
    nlohmann::ordered_json doc = runner::ScreenReportJson(lastScreen_);
    // The size of the picture just read, so the rects in the report can be matched to the PNG's
    // pixels.
    doc["screen"] = {w, h};
    if (!engine::WriteFileAtomic(options_.textsPath, doc.dump(1) + "\n")) {
      err_ << "hideseek: cannot write '" << options_.textsPath << "'\n";
      return false;
    }
    return true;
  }

  const WindowOptions& options_;
  Window& window_;
  Renderer& renderer_;
  std::ostream& out_;
  std::ostream& err_;
  const double started_;
  const bool interactive_;
  // Set by Layout; DrawFrame renders at its size, and HandleEvents uses it to turn cursor
  // positions into game pixels, so both must see the same value.
  Viewport viewport_;
  bool paused_ = false;
  bool closing_ = false;
  bool pointerDown_ = false;
  double frameDue_ = 0.0;
  double lastFrameEnd_ = 0.0;
  FrameClock clock_;
  std::string statsLine_;
  engine::ScreenContents lastScreen_;
  // Negative until the first measured frame, which is how DrawFrame knows to set it just once.
  double firstFrameMs_ = -1.0;
  double secondStart_ = kProcessStart;
  int framesInSecond_ = 0;
};

}  // namespace

std::string WindowUsageText() {
  return runner::UsageText() +
         "\n"
         "Without --headless the game opens in a window. Window options:\n"
         "  --screenshot FILE  write the last frame as a PNG and exit (no visible window)\n"
         "  --texts FILE       with --screenshot: also write the texts on screen as JSON\n"
         "  --frames N         run N frames on the fixed step, then exit (default with\n"
         "                     --screenshot: 1); with --script the script decides\n"
         "  --size WxH         window size in screen units (default 540x960)\n"
         "  --stats            show the frame time and print a summary at exit\n";
}

// Picks out the window's own flags and leaves the others, in order, to runner::ParseArguments,
// which also judges unknown ones. `options` in the result is filled only at the very end, so each
// failure leaves it empty with `error` set.
WindowParse ParseWindowArguments(const std::vector<std::string>& args) {
  WindowParse result;
  WindowOptions options;
  std::vector<std::string> rest;
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string flag = arg, value;
    bool inlineValue = false;
    // Splits at the first '=', so a value may itself contain one: --texts=a=b.json names the file
    // a=b.json.
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      flag = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    // Gives the value after '=' or else consumes the next argument by moving `i` on, so the loop
    // does not read it again as a flag.
    auto take = [&]() -> bool {
      if (inlineValue) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    if (flag == "--screenshot" || flag == "--texts") {
      if (!take()) return fail(flag + " needs a file");
      if (value.empty()) return fail("bad value '' for " + flag + ": expected a file");
      (flag == "--screenshot" ? options.screenshotPath : options.textsPath) = value;
    } else if (flag == "--frames") {
      long long n = 0;
      if (!take()) return fail("--frames needs a number");
      if (!ParseCount(value, 1, 10'000'000, n))
        return fail("bad value '" + value + "' for --frames: expected a whole number from 1 to 10000000");
      options.frames = static_cast<int>(n);
    } else if (flag == "--size") {
      if (!take()) return fail("--size needs a size such as 540x960");
      const auto x = value.find('x');
      long long w = 0, h = 0;
      // "540x960" splits at index 3 into 540 and 960. "540x960x2" fails, because "960x2" is not
      // wholly a number. The test for a missing x must come first, since the substr calls rely on
      // its position.
      if (x == std::string::npos || !ParseCount(std::string_view(value).substr(0, x), 64, 8192, w) ||
          !ParseCount(std::string_view(value).substr(x + 1), 64, 8192, h))
        return fail("bad value '" + value + "' for --size: expected WxH, each from 64 to 8192");
      options.width = static_cast<int>(w);
      options.height = static_cast<int>(h);
    } else if (flag == "--stats") {
      if (inlineValue) return fail("--stats takes no value");
      options.stats = true;
    } else {
      rest.push_back(arg);
      // A runner flag's value travels with it, so it is never read as one of ours.
      if (!inlineValue && (flag == "--data-dir" || flag == "--seed" || flag == "--fps" || flag == "--script") &&
          i + 1 < args.size())
        rest.push_back(args[++i]);
    }
  }
  runner::ArgumentParse common = runner::ParseArguments(rest);
  if (!common.options) return fail(common.error);
  options.common = *common.options;
  // The checks on combinations wait until everything is parsed, so the order of the flags does not
  // matter.
  if (options.common.headless) return fail("--headless runs have no window: drop the window options");
  if (!options.textsPath.empty() && options.screenshotPath.empty()) return fail("--texts needs --screenshot");
  if (!options.common.scriptPath.empty() && options.frames > 0)
    return fail("--frames and --script do not go together: the script decides how long to run");
  result.options = options;
  return result;
}

// Does what can fail cheaply first: arguments, then the script file, then the data folder, and
// only then the window and the renderer. Locals go in reverse order, so the renderer is destroyed
// before its window, and the settings before the folder lock is released.
int RunWindowApp(const std::vector<std::string>& args, const runner::SceneFactory& scene, std::ostream& out,
                 std::ostream& err) {
  WindowParse parsed = ParseWindowArguments(args);
  if (!parsed.options) {
    err << "hideseek: " << parsed.error << " (see --help)\n";
    return runner::kScriptError;
  }
  const WindowOptions& options = *parsed.options;
  if (options.common.help) {
    out << WindowUsageText();
    return 0;
  }
  std::string script;
  if (!options.common.scriptPath.empty()) {
    engine::FileRead read = engine::ReadWholeFile(options.common.scriptPath);
    if (!read.ok()) {
      err << "hideseek: cannot read script '" << options.common.scriptPath
          << "': " << (read.status == engine::FileRead::Status::Missing ? "no such file" : read.error) << "\n";
      return runner::kScriptError;
    }
    script = std::move(read.bytes);
  }

  std::string path =
      engine::ResolveDataFolderPath(engine::DataFolderSources::FromEnvironment(options.common.dataDir));
  // Without a folder path the data lives in memory and the run still goes on.
  engine::DataFolder folder = path.empty() ? engine::DataFolder::InMemory() : engine::DataFolder::Open(path);
  const engine::FolderLock lock = engine::FolderLock::Take(folder);  // held until the run ends
  if (lock.inUse()) {
    err << runner::FolderInUseLine(path) << "\n";
    return runner::kFolderInUse;
  }
  engine::StoredSettings settings(folder);

  engine::platform::WindowConfig config;
  config.width = options.width;
  config.height = options.height;
  config.visible = options.screenshotPath.empty();
  // A counted run measures frames: it draws as fast as it can.
  config.vsync = options.frames == 0;
  std::string error;
  std::unique_ptr<Window> window = Window::Open(config, error);
  if (!window) {
    err << "hideseek: cannot open a window: " << error << "; --headless plays without one\n";
    return 1;
  }
  // Smooth edges, unless the frames are drawn on the CPU and must keep up.
  const bool pictureOnly = !options.screenshotPath.empty();
  // A picture gets the full sample count even when drawn on the CPU, as nobody waits for its
  // frames.
  const int samples = pictureOnly || !Renderer::SoftwareRasterizer() ? kSamples : 1;
  std::unique_ptr<Renderer> renderer = Renderer::Create(samples, error);
  if (!renderer) {
    err << "hideseek: cannot draw: " << error << "\n";
    return 1;
  }

  // Installed only once the window and renderer exist, as nothing reads the flag before the loops
  // run.
  std::signal(SIGINT, OnCloseSignal);
  std::signal(SIGTERM, OnCloseSignal);
  Session session(options, *window, *renderer, out, err);
  if (!options.common.scriptPath.empty())
    return session.RunScript(script, options.common.scriptPath, scene, settings, folder.path());
  return session.RunOwnWorld(scene, settings, folder.path());
}

}  // namespace window
