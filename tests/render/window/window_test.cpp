// The window app in a real window: each test starts its own Xvfb (on a display it picks with
// -displayfd), runs the app or the renderer's probe in it with Mesa's software rasteriser,
// and looks at the screenshot as a player would: something is drawn, and the level caption's
// rect holds text.
//
// The build names the two programs (HIDESEEK_PROBE_PATH, HIDESEEK_APP_PATH).
#include <fcntl.h>
#include <signal.h>
#include <stb/stb_image.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Outcome {
  int code = -1;
  std::string out, err;
};

struct Child {
  pid_t pid = -1;
  fs::path outPath, errPath;
};

// Starts a program with extra (or, with an empty value, removed) environment variables, its
// output going to files in `dir`.
// Under the address sanitizer the children run without leak detection: the GL and X client
// libraries keep allocations of their own until the process ends, and those are not ours.
Child Spawn(const std::vector<std::string>& argv, std::map<std::string, std::string> env, const fs::path& dir) {
  if (!env.count("ASAN_OPTIONS")) env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    const std::string key = entry.substr(0, entry.find('='));
    if (!env.count(key)) envStrings.push_back(entry);
  }
  for (const auto& [k, v] : env)
    if (!v.empty()) envStrings.push_back(k + "=" + v);
  Child child{-1, dir / "stdout.txt", dir / "stderr.txt"};
  child.pid = fork();
  if (child.pid == 0) {
    const int out = open(child.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(child.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, STDIN_FILENO);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  return child;
}

// Waits for the program (killed after `seconds`) and reads what it wrote.
Outcome Collect(const Child& child, double seconds = 120.0) {
  Outcome o;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (waitpid(child.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child.pid, SIGKILL);
      waitpid(child.pid, &status, 0);
      o.err = "(killed after " + std::to_string(seconds) + " s)\n";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.out = ReadFile(child.outPath);
  o.err += ReadFile(child.errPath);
  return o;
}

Outcome RunProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                   const fs::path& dir, double seconds = 120.0) {
  return Collect(Spawn(argv, env, dir), seconds);
}

// One Xvfb for the test program.
class Display : public ::testing::Environment {
 public:
  static inline std::string name;

  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start (scripts/setup installs it)";
    name = ":" + number;
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new Display);

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Picture Load(const fs::path& path) {
  Picture p;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
  if (data) {
    p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
  }
  return p;
}

// Many colours and real contrast: a scene, not a cleared screen.
void ExpectNotBlank(const Picture& p) {
  ASSERT_GT(p.width, 0);
  std::set<int> colours;
  double sum = 0, sum2 = 0;
  const int n = p.width * p.height;
  for (int i = 0; i < n; ++i) {
    const unsigned char* px = &p.rgba[static_cast<std::size_t>(i) * 4];
    colours.insert((px[0] >> 3) << 10 | (px[1] >> 3) << 5 | (px[2] >> 3));
    const double l = 0.3 * px[0] + 0.59 * px[1] + 0.11 * px[2];
    sum += l;
    sum2 += l * l;
    EXPECT_EQ(px[3], 255) << "the picture is opaque";
    if (px[3] != 255) return;
  }
  const double mean = sum / n, spread = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
  EXPECT_GT(colours.size(), 60u);
  EXPECT_GT(spread, 15.0);
}

// Text pixels in a rect (screen pixels, bottom-left origin): strokes near the text's colour
// and, around them, pixels far from it.
void ExpectTextIn(const Picture& p, const nlohmann::json& rect, const nlohmann::json& color) {
  const int x0 = std::max(0, static_cast<int>(rect[0].get<double>()));
  const int x1 = std::min(p.width, static_cast<int>(rect[2].get<double>()));
  const int y0 = std::max(0, p.height - static_cast<int>(rect[3].get<double>()));
  const int y1 = std::min(p.height, p.height - static_cast<int>(rect[1].get<double>()));
  ASSERT_GT(x1 - x0, 10);
  ASSERT_GT(y1 - y0, 10);
  const double r = color[0].get<double>() * 255, g = color[1].get<double>() * 255, b = color[2].get<double>() * 255;
  int near = 0, far = 0, rowsWithInk = 0;
  for (int y = y0; y < y1; ++y) {
    bool ink = false;
    for (int x = x0; x < x1; ++x) {
      const unsigned char* px = p.At(x, y);
      const double d = std::sqrt((px[0] - r) * (px[0] - r) + (px[1] - g) * (px[1] - g) + (px[2] - b) * (px[2] - b));
      if (d < 40.0) {
        ++near;
        ink = true;
      } else if (d > 120.0) {
        ++far;
      }
    }
    rowsWithInk += ink;
  }
  // A short caption fills little of its rect ("关卡 1" covers about 4 % of its box), so a
  // fiftieth is the bar: a rect with no text drawn has next to no pixels in the text's colour.
  const int area = (x1 - x0) * (y1 - y0);
  EXPECT_GT(near, area / 50) << "too few pixels in the text's colour";
  EXPECT_GT(far, area / 5) << "no background around the strokes";
  EXPECT_GT(rowsWithInk, (y1 - y0) / 4) << "the ink is not text-shaped";
}

const nlohmann::json* FindText(const nlohmann::json& texts, const std::string& prefix) {
  for (const auto& t : texts["texts"])
    if (t["text"].get<std::string>().rfind(prefix, 0) == 0) return &t;
  return nullptr;
}

class WindowApp : public ::testing::Test {
 protected:
  void SetUp() override {
    probe_ = HIDESEEK_PROBE_PATH;
    app_ = HIDESEEK_APP_PATH;
    dir_ = fs::temp_directory_path() /
           ("hideseek-window-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  Child Launch(const std::string& program, std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), program);
    args.push_back("--data-dir");
    args.push_back((dir_ / "data").string());
    env.emplace("DISPLAY", Display::name);
    env.emplace("LIBGL_ALWAYS_SOFTWARE", "1");
    env.emplace("WAYLAND_DISPLAY", "");
    return Spawn(args, env, dir_);
  }
  Outcome Start(const std::string& program, std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    return Collect(Launch(program, std::move(args), std::move(env)));
  }
  // An X client command (xdotool) against the test's display; its standard output.
  std::string X(std::vector<std::string> args) {
    const fs::path dir = dir_ / ("x" + std::to_string(++xCalls_));
    fs::create_directories(dir);
    Outcome o = RunProgram(args, {{"DISPLAY", Display::name}}, dir, 20.0);
    EXPECT_EQ(o.code, 0) << args[0] << " " << args[1] << ": " << o.err << " (scripts/setup installs xdotool)";
    return o.out;
  }
  int xCalls_ = 0;
  fs::path File(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }

  std::string probe_, app_;
  fs::path dir_;
};

TEST_F(WindowApp, TheProbeDrawsTheSceneAndItsCaption) {
  Outcome o = Start(probe_, {"--screenshot", File("shot.png").string(), "--texts", File("texts.json").string(),
                             "--frames", "20"});
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("wrote " + File("shot.png").string() + " (540x960)"), std::string::npos) << o.out;
  const Picture shot = Load(File("shot.png"));
  EXPECT_EQ(shot.width, 540);
  EXPECT_EQ(shot.height, 960);
  ExpectNotBlank(shot);
  const auto texts = nlohmann::json::parse(ReadFile(File("texts.json")));
  EXPECT_EQ(texts["screen"], nlohmann::json::array({540, 960}));
  const nlohmann::json* caption = FindText(texts, "关卡");
  ASSERT_NE(caption, nullptr) << texts.dump();
  EXPECT_EQ((*caption)["text"], "关卡 1");
  EXPECT_EQ((*caption)["path"], "Canvas/TopBar/LevelText");
  EXPECT_GT((*caption)["rect"][1].get<double>(), 960 * 0.8) << "the caption sits at the top";
  ExpectTextIn(shot, (*caption)["rect"], (*caption)["color"]);
  EXPECT_NE(FindText(texts, "金币"), nullptr);
}

// A magenta tint over the grey ground: red and blue well above green.
bool Tinted(const unsigned char* px) { return px[0] > px[1] + 40 && px[2] > px[1] + 40; }

// The view-area scene (tests/render/probe/view_scene.h): a view camera looks along the ground,
// a wall stands in front of part of its sight, and a Fild tints what it sees. The probe says
// where its ground points land on the screen; each must be tinted or not as the camera sees it.
TEST_F(WindowApp, AViewAreaTintsOnlyTheGroundTheViewCameraSees) {
  Outcome o = Start(HIDESEEK_VIEW_PROBE_PATH, {"--screenshot", File("view.png").string(), "--frames", "6"});
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  const Picture shot = Load(File("view.png"));
  ASSERT_GT(shot.width, 0);
  const struct {
    const char* name;
    bool tinted;
  } cases[] = {{"ahead", true},
               {"ahead-far", true},
               {"beside-the-wall", true},
               {"behind-the-wall", false},
               {"behind-the-wall-far", false},
               {"outside-the-angle", false},
               {"outside-the-angle-left", false},
               {"beyond-the-distance", false},
               {"behind-the-camera", false}};
  for (const auto& c : cases) {
    const std::string key = std::string("view point ") + c.name + " ";
    const auto at = o.err.find(key);
    ASSERT_NE(at, std::string::npos) << c.name << " not logged in:\n" << o.err;
    int x = -1, y = -1;
    ASSERT_EQ(std::sscanf(o.err.c_str() + at + key.size(), "%d %d", &x, &y), 2) << c.name;
    const int row = shot.height - 1 - y;
    ASSERT_TRUE(x >= 3 && x < shot.width - 3 && row >= 3 && row < shot.height - 3) << c.name << " off the screen";
    int tinted = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) tinted += Tinted(shot.At(x + dx, row + dy));
    if (c.tinted) EXPECT_EQ(tinted, 49) << c.name << " at " << x << "," << y << " is not tinted";
    else EXPECT_EQ(tinted, 0) << c.name << " at " << x << "," << y << " is tinted";
  }
  // The seen wedge is a sizeable part of the picture, and the untinted ground is grey.
  int tinted = 0;
  for (int i = 0; i < shot.width * shot.height; ++i) tinted += Tinted(&shot.rgba[static_cast<std::size_t>(i) * 4]);
  EXPECT_GT(tinted, shot.width * shot.height / 50);
  EXPECT_LT(tinted, shot.width * shot.height / 3);
}

TEST_F(WindowApp, AScriptedRunShootsWhenTheScriptEnds) {
  Write("click.txt",
        "wait 0.2\n"
        "click Canvas/StartButton\n"
        "wait 0.2\n"
        "expect active Canvas/StartButton false\n");
  Outcome o = Start(probe_, {"--script", File("click.txt").string(), "--screenshot", File("shot.png").string(),
                             "--texts", File("texts.json").string()});
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("click.txt: passed"), std::string::npos) << o.out;
  ExpectNotBlank(Load(File("shot.png")));
  const auto texts = nlohmann::json::parse(ReadFile(File("texts.json")));
  const nlohmann::json* caption = FindText(texts, "关卡");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ((*caption)["text"], "关卡 2");
  EXPECT_EQ(FindText(texts, "开始游戏"), nullptr) << "the start button was clicked away";
}

TEST_F(WindowApp, AFailedScriptStillShootsAndGivesItsCode) {
  Write("fail.txt", "wait 0.1\nexpect active Canvas/StartButton false\n");
  Outcome o = Start(probe_, {"--script", File("fail.txt").string(), "--screenshot", File("shot.png").string()});
  EXPECT_EQ(o.code, 1) << o.out << o.err;
  EXPECT_NE(o.err.find("expect failed"), std::string::npos) << o.err;
  ExpectNotBlank(Load(File("shot.png")));
}

TEST_F(WindowApp, TheGameStartsInAWindow) {
  Outcome o = Start(app_, {"--screenshot", File("game.png").string(), "--texts", File("texts.json").string(),
                           "--frames", "300", "--stats"});
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("hideseek: stats: 300 frames"), std::string::npos) << o.out;
  const Picture shot = Load(File("game.png"));
  ExpectNotBlank(shot);
  const auto texts = nlohmann::json::parse(ReadFile(File("texts.json")));
  // Five seconds in, past the loading screen: the start screen shows the level caption, drawn.
  const nlohmann::json* caption = FindText(texts, "关卡 1");
  ASSERT_NE(caption, nullptr) << texts.dump();
  ExpectTextIn(shot, (*caption)["rect"], (*caption)["color"]);
}

TEST_F(WindowApp, ALandscapeWindowShowsAPortraitScreen) {
  Outcome o = Start(probe_, {"--size", "1200x800", "--screenshot", File("wide.png").string()});
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  const Picture shot = Load(File("wide.png"));
  EXPECT_EQ(shot.width, 600);
  EXPECT_EQ(shot.height, 800);
}

// A short scripted run in a shown window plays its sound through OpenAL; here OpenAL writes
// what it mixes to a file.
TEST_F(WindowApp, SoundGoesThroughTheDevice) {
  Write("al.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + File("mix.wav").string() + "\n");
  Write("click.txt", "wait 0.1\nclick Canvas/StartButton\nwait 0.4\n");
  Outcome o = Start(probe_, {"--script", File("click.txt").string()}, {{"ALSOFT_CONF", File("al.conf").string()}});
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  EXPECT_EQ(o.err.find("runs silently"), std::string::npos) << o.err;
  const std::string wav = ReadFile(File("mix.wav"));
  const auto data = wav.find("data");
  ASSERT_NE(data, std::string::npos) << "OpenAL wrote no mix";
  const auto fmt = wav.find("fmt ");
  ASSERT_NE(fmt, std::string::npos);
  const int bits = static_cast<unsigned char>(wav[fmt + 22]) | static_cast<unsigned char>(wav[fmt + 23]) << 8;
  std::size_t loud = 0;
  for (std::size_t i = data + 8; i + 4 <= wav.size(); i += bits / 8) {
    float v = 0.f;
    if (bits == 16) v = static_cast<float>(static_cast<std::int16_t>(static_cast<unsigned char>(wav[i]) |
                                                                      static_cast<unsigned char>(wav[i + 1]) << 8)) / 32768.f;
    else std::memcpy(&v, &wav[i], 4);
    if (std::fabs(v) > 0.05f) ++loud;
  }
  EXPECT_GT(loud, 1000u) << "the mix is silent";
}

TEST_F(WindowApp, WithoutASoundDeviceTheGameRunsSilentlyWithOneWarning) {
  Write("al.conf", "[general]\ndrivers = nosuchdriver\n");
  Write("click.txt", "wait 0.1\nclick Canvas/StartButton\nwait 0.1\n");
  Outcome o = Start(probe_, {"--script", File("click.txt").string()}, {{"ALSOFT_CONF", File("al.conf").string()}});
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  std::size_t count = 0;
  for (std::size_t at = o.err.find("runs silently"); at != std::string::npos; at = o.err.find("runs silently", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << o.err;
}

// A person at the window: a click goes to the button under it, Escape is the back key,
// losing the focus pauses the game and getting it back resumes it, and a polite kill quits.
TEST_F(WindowApp, MouseKeysAndFocusReachTheGame) {
  Child app = Launch(probe_, {});
  std::string window;
  for (int i = 0; i < 200 && window.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const fs::path dir = dir_ / "search";
    fs::create_directories(dir);
    window = RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^hideseek$"}, {{"DISPLAY", Display::name}}, dir).out;
    window = window.substr(0, window.find('\n'));
  }
  ASSERT_FALSE(window.empty()) << "no window called hideseek appeared";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the scene's first frames
  const std::string geometry = X({"xdotool", "getwindowgeometry", window});
  const auto at = geometry.find("Geometry: ");
  ASSERT_NE(at, std::string::npos) << geometry;
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &w, &h), 2) << geometry;
  // The demo's start button is centred 420 units up a 1080 x 1920 canvas fitted to the window.
  const double scale = std::min(w / 1080.0, h / 1920.0);
  const int y = static_cast<int>(std::lround(0.5 * (h - 1920 * scale) + 420 * scale));
  X({"xdotool", "windowfocus", "--sync", window});
  X({"xdotool", "mousemove", "--window", window, std::to_string(w / 2), std::to_string(h - y), "click", "1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  X({"xdotool", "key", "--window", window, "Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  X({"xdotool", "windowunmap", "--sync", window});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  X({"xdotool", "windowmap", "--sync", window});
  X({"xdotool", "windowfocus", "--sync", window});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(app.pid, SIGTERM);
  Outcome o = Collect(app, 30.0);
  EXPECT_EQ(o.code, 0) << o.err;
  std::size_t from = 0;
  for (const std::string& line : {"pointer down " + std::to_string(w / 2) + " " + std::to_string(y), std::string("start clicked"),
                                 std::string("back key"), std::string("paused"), std::string("resumed"), std::string("quit")}) {
    const auto found = o.err.find(line, from);
    EXPECT_NE(found, std::string::npos) << "'" << line << "' after the lines before it in:\n" << o.err;
    if (found != std::string::npos) from = found;
  }
}

// A finger held when the app goes away is let go, as a phone cancels the touch: the release
// that comes while the window is away never reaches the game, which would otherwise steer on
// with the pointer held after the return.
TEST_F(WindowApp, AHeldPointerIsLetGoWhenTheAppGoesAway) {
  Child app = Launch(probe_, {});
  std::string window;
  for (int i = 0; i < 200 && window.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const fs::path dir = dir_ / "search";
    fs::create_directories(dir);
    window = RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^hideseek$"}, {{"DISPLAY", Display::name}}, dir).out;
    window = window.substr(0, window.find('\n'));
  }
  ASSERT_FALSE(window.empty()) << "no window called hideseek appeared";
  // Each step waits until the app has heard the one before: a slow frame would otherwise take
  // a quick away-and-back as no change at all.
  std::size_t heard = 0;
  auto waitFor = [&](const std::string& line) {
    for (int i = 0; i < 300; ++i) {
      const std::string err = ReadFile(app.errPath);
      if (const auto at = err.find(line, heard); at != std::string::npos) {
        heard = at + line.size();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  X({"xdotool", "windowfocus", "--sync", window});
  X({"xdotool", "mousemove", "--window", window, "40", "40", "mousedown", "1"});
  ASSERT_TRUE(waitFor("pointer down")) << ReadFile(app.errPath);
  X({"xdotool", "windowunmap", "--sync", window});
  ASSERT_TRUE(waitFor("paused")) << ReadFile(app.errPath);
  X({"xdotool", "mouseup", "1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  X({"xdotool", "windowmap", "--sync", window});
  X({"xdotool", "windowfocus", "--sync", window});
  ASSERT_TRUE(waitFor("resumed")) << ReadFile(app.errPath);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  kill(app.pid, SIGTERM);
  Outcome o = Collect(app, 30.0);
  EXPECT_EQ(o.code, 0) << o.err;
  std::size_t from = 0;
  for (const std::string line : {"pointer down", "paused", "resumed", "pointer up", "quit"}) {
    const auto found = o.err.find(line, from);
    EXPECT_NE(found, std::string::npos) << "'" << line << "' after the lines before it in:\n" << o.err;
    if (found != std::string::npos) from = found;
  }
}

TEST_F(WindowApp, WithoutADisplayItSaysSoAndStops) {
  Outcome o = RunProgram({app_, "--frames", "1", "--data-dir", File("data").string()},
                  {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, dir_);
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("hideseek: cannot open a window: "), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("--headless"), std::string::npos) << o.err;
}

}  // namespace
