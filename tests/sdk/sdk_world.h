#pragma once
// SdkWorld: a world with the channel setting and a toast, the SDK facade made on first use,
// and a scripted SDK for the cases the no-advert one cannot show (no video ready, a failed
// or repeated result). Stepping is on the fixed 60 fps clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"
#include "sdk/game_setting.h"
#include "sdk/global_object.h"
#include "sdk/sdk_interface_no_ad.h"
#include "sdk/sdk_manager.h"
#include "sdk/toast_mgr.h"
#include "sdk/vexa_sdk_callback.h"

namespace sdk_world {

constexpr float kStep = 1.f / 60.f;
inline int Frames(float seconds) { return static_cast<int>(seconds * 60.f + 0.5f); }

// Records like the no-advert SDK, but answers a reward video only when the test says so.
class ScriptedSdk : public SDKInterfaceNoAd {
 public:
  bool videoReady = true;
  bool getVideoFlag() override { return videoReady; }
  bool ShowReward() override {
    calls.push_back({"ShowReward", {}});
    return true;
  }
};

class SdkWorld : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderrEnabled(false);
    world = std::make_unique<engine::World>();
    setting = &world->CreateObject("GameSetting").AddComponent<GameSetting>();
    engine::GameObject& toastObject = world->CreateObject("ToastCanvas");
    toastPanel = &world->CreateObject("Toast", &toastObject.transform());
    toastText = &world->CreateObject("Text", &toastPanel->transform()).AddComponent<engine::Text>();
    toastPanel->SetActive(false);
    toast = &toastObject.AddComponent<ToastMgr>();
    toast->panel = toastPanel;
    toast->toastText = toastText;
  }
  void TearDown() override {
    world.reset();
    GlobalObjectManager::Release();
  }

  SDKManager& sdk() { return *SDKManager::Instance(); }
  VexaSDKCallback& receiver() { return *VexaSDKCallback::InitCallback(); }
  // Puts a scripted SDK in place of the chosen one.
  ScriptedSdk& Scripted() {
    auto owned = std::make_unique<ScriptedSdk>();
    ScriptedSdk* raw = owned.get();
    SDKManager::ReplaceInterface(std::move(owned));
    return *raw;
  }
  // What reached the SDK implementation, by operation name.
  std::vector<std::string> Reached() const {
    std::vector<std::string> names;
    if (const SDKInterfaceNoAd* noAd = SDKManager::NoAd())
      for (const auto& call : noAd->calls) names.push_back(call.operation);
    return names;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world->Tick(kStep);
  }
  void SetOnline(bool online) {
    world->app().setInternetReachability(online ? engine::Reachability::ViaLocalAreaNetwork
                                                : engine::Reachability::NotReachable);
  }
  float TimeScale() const { return world->time().timeScale(); }

  engine::LogCapture log;
  std::unique_ptr<engine::World> world;
  GameSetting* setting = nullptr;
  ToastMgr* toast = nullptr;
  engine::GameObject* toastPanel = nullptr;
  engine::Text* toastText = nullptr;
};

}  // namespace sdk_world
