#pragma once
// The window app: `hideseek` without --headless. It plays the scene that the headless runner
// plays, in a portrait window, with sound, mouse and touch.
//
//   hideseek [--data-dir DIR] [--seed N] [--fps N] [--script FILE]
//            [--screenshot FILE [--texts FILE]] [--frames N] [--size WxH] [--stats]
//
// - A plain run plays until the window closes (or the game quits) on the measured frame time,
//   capped at 0.1 s. Minimising the window or leaving it pauses the game (the app goes to the
//   background, which saves the stored settings) until it comes back; a mouse button held
//   then is let go at once, as a phone cancels the touches of an app it sends away. Closing
//   the window quits, which saves the settings too.
// - --frames N runs exactly N frames on the fixed step 1/fps and exits; --screenshot FILE
//   then writes the last frame as a PNG (without --frames: after one frame). A screenshot run
//   opens no visible window and plays no sound. --texts FILE also writes the texts on screen
//   with their rects and the boxes their glyphs cover, and each drawn button and image with
//   its rect (pixels from the bottom-left), as JSON (apps/runner/screen_report.h).
// - --script FILE plays the scenario in the window on the fixed step, at real speed when the
//   window is shown (as fast as it goes for a screenshot), takes the screenshot when the
//   script ends and exits with the script's code. The player's own input is not used then.
// - --stats draws the frame time in a corner and prints a summary line at exit.
// Bad arguments print one line naming the argument and give exit code 2; no window or no
// OpenGL ES 3.0 gives one line and exit code 1.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "apps/runner/runner.h"

namespace window {

struct WindowOptions {
  runner::Options common;      // the flags the headless runner knows
  std::string screenshotPath;  // empty: none
  std::string textsPath;       // empty: none
  int frames = 0;              // 0: until closed
  int width = 540, height = 960;
  bool stats = false;
};

struct WindowParse {
  std::optional<WindowOptions> options;
  std::string error;  // one line naming the bad argument, when options is empty
};

WindowParse ParseWindowArguments(const std::vector<std::string>& args);
std::string WindowUsageText();

// The whole program without --headless; returns the process exit code.
int RunWindowApp(const std::vector<std::string>& args, const runner::SceneFactory& scene, std::ostream& out,
                 std::ostream& err);

}  // namespace window
