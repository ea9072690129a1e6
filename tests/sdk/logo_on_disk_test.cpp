// The iOS sign-in mark "Logo" reaches the settings file as soon as the sign-in or sign-out
// message is handled, not only when the app quits: a later run (a new store on the same data
// folder, read while this app is still running, as after a crash) finds it, together with
// the rest of the store.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "sdk/global_object.h"
#include "sdk/ios_sdk_manager.h"
#include "tests/engine/storage/temp_dir.h"

namespace {

class LogoOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderrEnabled(false);
    settings = std::make_unique<engine::StoredSettings>(folder);
    settings->SetInt("Coin", 250);  // left on disk by an earlier run
    ASSERT_TRUE(settings->Save());
    settings->Load();
    engine::WorldOptions options;
    options.persistentDataPath = folder.path();
    options.settings = settings.get();
    world = std::make_unique<engine::World>(options);
  }
  void TearDown() override {
    world.reset();
    GlobalObjectManager::Release();
    engine::Log::SetStderrEnabled(true);
  }

  // The native side's message to "OSEvent", handled at the next frame.
  void NativeSays(const std::string& method, const std::string& text) {
    IOSSDKManager::Instance();
    world->app().PostNativeMessage({"OSEvent", method, text});
    world->Tick(1.f / 60.f);
  }
  // What a new run would read from the data folder now; -1 for an absent key.
  int OnDisk(const char* key) const {
    engine::StoredSettings later(engine::DataFolder::Open(dir / "files"));
    return later.GetInt(key, -1);
  }

  testing_support::TempDir dir;
  engine::DataFolder folder = engine::DataFolder::Open(dir / "files");
  std::unique_ptr<engine::StoredSettings> settings;
  std::unique_ptr<engine::World> world;
};

TEST_F(LogoOnDisk, EachSignInMessageLeavesTheMarkOnDiskAtOnce) {
  struct Step {
    const char* method;
    const char* text;
    int logo;  // on disk afterwards; -1 absent
  };
  const Step steps[] = {
      {"LogoInCallBack", "0", -1},      // a failed sign-in writes no mark
      {"LogoInCallBack", "200", 100},
      {"LogoOutCallBack", "", 0},
      {"LogoInCallBack", "500", 0},     // a failure leaves the last mark
      {"LogoInCallBack", "200", 100},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.method) + " \"" + s.text + "\"");
    NativeSays(s.method, s.text);
    EXPECT_EQ(OnDisk("Logo"), s.logo);
    EXPECT_EQ(OnDisk("Coin"), 250);
  }
}

TEST_F(LogoOnDisk, TheFlushTakesTheWholeStoreWithIt) {
  settings->SetInt("Key", 2);  // changed in this run, not yet saved
  ASSERT_EQ(OnDisk("Key"), -1);
  NativeSays("LogoOutCallBack", "");
  EXPECT_EQ(OnDisk("Logo"), 0);
  EXPECT_EQ(OnDisk("Key"), 2);
}

}  // namespace
