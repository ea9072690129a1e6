// The SDK result handlers in force in the game's own scene: FirstIn stores its sign-in and
// initialisation handlers first and AdDemo's replace them, so every report logs AdDemo's
// lines; the splash is still asked for once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "scene/scene.h"
#include "sdk/global_object.h"
#include "sdk/sdk_interface_no_ad.h"
#include "sdk/sdk_manager.h"
#include "sdk/vexa_sdk_callback.h"

namespace {

using engine::LogLevel;

// Level and text are compared together, so the right words logged at the wrong level still fail a
// case.
struct Line {
  LogLevel level;
  std::string text;
  bool operator==(const Line&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a mismatch as readable
// log lines. Info lines get no prefix.
void PrintTo(const Line& line, std::ostream* os) {
  *os << (line.level == LogLevel::Error ? "error: " : line.level == LogLevel::Warning ? "warning: " : "") << line.text;
}

struct ReportCase {
  const char* name;
  std::function<void(VexaSDKCallback&)> report;
  std::vector<Line> lines;
};

TEST(SignInHandlersInTheGameScene, AreAdDemos) {
  engine::Log::SetStderrEnabled(false);
  auto world = std::make_unique<engine::World>();
  const scene::SceneBuild build = scene::BuildGameScene(*world, scene::AssetsDirectory());
  ASSERT_TRUE(build.ok()) << testing::PrintToString(build.errors);
  world->Tick(1.f / 60.f);  // every Start has run
  VexaSDKCallback* receiver = VexaSDKCallback::InitCallback();
  ASSERT_NE(receiver, nullptr);
  ASSERT_NE(SDKManager::NoAd(), nullptr);
  // The count covers both the build and the first frame, so a second splash request from either
  // one fails here.
  EXPECT_EQ(SDKManager::NoAd()->Count("ShowSplash"), 1);

  // The cases run in this order on one receiver, so state left by one report carries into the
  // next.
  const std::vector<ReportCase> cases = {
      {"sign-in success", [](VexaSDKCallback& r) { r.OnLoginSuccess(); },
       {{LogLevel::Info, "登录成功,进⼊游戏..."}, {LogLevel::Info, "Login successful, enter the game..."}}},
      {"sign-in failure", [](VexaSDKCallback& r) { r.OnLoginFail(); },
       {{LogLevel::Error, "登录失败！"}, {LogLevel::Error, "Login failed!"}}},
      {"initialisation success", [](VexaSDKCallback& r) { r.OnInitSDKSuccessful(); },
       {{LogLevel::Info, "初始化成功，登录游戏"}, {LogLevel::Info, "SDK Initialization succeeded. Login to the game"}}},
      {"initialisation failure", [](VexaSDKCallback& r) { r.OnInitSDKFail(); },
       {{LogLevel::Error, "SDK初始化失败！"}, {LogLevel::Error, "SDK initialization failed!"}}},
      {"resource reply", [](VexaSDKCallback& r) { r.OnResourceResult("u"); },
       {{LogLevel::Info, "url地址：u"}, {LogLevel::Info, "URL address:：u"}}},
  };
  for (const ReportCase& c : cases) {
    // A new capture for each case holds just that report's lines. The whole list is compared, so
    // an extra line from a handler that should have been replaced fails as surely as a missing one
    // or a changed order.
    engine::LogCapture log;
    c.report(*receiver);
    std::vector<Line> lines;
    for (const engine::LogEntry& entry : log.entries()) lines.push_back({entry.level, entry.text});
    EXPECT_EQ(lines, c.lines) << c.name;
  }
  // Checked after the whole run: the flag is expected to hold even though a sign-in failure was
  // reported after the success.
  EXPECT_TRUE(receiver->IsLogin);

  world.reset();
  GlobalObjectManager::Release();
  engine::Log::SetStderrEnabled(true);
}

}  // namespace
