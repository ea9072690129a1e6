// The app's pause and quit reach every woken behaviour and save the stored settings: a phone
// app sent to the background may be killed there without another word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/storage/storage.h"
#include "tests/engine/storage/temp_dir.h"

namespace {

using testing_support::TempDir;

class Listener : public engine::Behaviour {
 public:
  std::vector<std::string>* heard = nullptr;
  void OnApplicationPause(bool paused) override { heard->push_back(name() + (paused ? " paused" : " resumed")); }
  void OnApplicationQuit() override { heard->push_back(name() + " quit"); }
};

class AppEvents : public testing::Test {
 protected:
  TempDir dir;
  engine::DataFolder folder = engine::DataFolder::Open(dir.path());
  engine::StoredSettings settings{folder};
  std::vector<std::string> heard;

  std::unique_ptr<engine::World> MakeWorld() {
    engine::WorldOptions options;
    options.settings = &settings;
    auto world = std::make_unique<engine::World>(std::move(options));
    for (const char* name : {"First", "Second"})
      world->CreateObject(name).AddComponent<Listener>().heard = &heard;
    world->Tick(1.f / 60.f);  // the behaviours have woken and started
    return world;
  }
  // What a new run of the app would read from the folder.
  int OnDisk(const char* key) { return engine::StoredSettings(folder).GetInt(key, -1); }
};

TEST_F(AppEvents, PausingTellsEveryBehaviourAndSavesTheSettingsResumingDoesNotSave) {
  auto world = MakeWorld();
  settings.SetInt("Coins", 7);
  world->ApplicationPause(true);
  ASSERT_EQ(heard, (std::vector<std::string>{"First paused", "Second paused"}));
  EXPECT_EQ(OnDisk("Coins"), 7) << "saved when the app went to the background";

  settings.SetInt("Coins", 8);
  world->ApplicationPause(false);
  EXPECT_EQ(heard.back(), "Second resumed");
  EXPECT_EQ(OnDisk("Coins"), 7) << "coming back saves nothing";
}

TEST_F(AppEvents, QuittingTellsEveryBehaviourAndSavesTheSettings) {
  auto world = MakeWorld();
  settings.SetInt("Sound", 0);
  world->ApplicationQuit();
  EXPECT_EQ(heard, (std::vector<std::string>{"First quit", "Second quit"}));
  EXPECT_EQ(OnDisk("Sound"), 0);
}

}  // namespace
