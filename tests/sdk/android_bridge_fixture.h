#pragma once
// AndroidBridge: the SDK world with the Android bridge as the run's implementation, talking
// to the stand-in activity. Results the stand-in sends arrive at the next frame, through the
// engine's message delivery to "QelReceive".
#include <memory>
#include <string>

#include "engine/platform/native/stand_in_activity.h"
#include "sdk/sdk_interface_android.h"
#include "tests/sdk/sdk_world.h"

namespace android_bridge {

using Message = engine::native::StandInActivity::Message;

class AndroidBridge : public sdk_world::SdkWorld {
 protected:
  void SetUp() override {
    SdkWorld::SetUp();
    activity = std::make_unique<engine::native::StandInActivity>(
        world->app(), std::string(SDKInterfaceAndroid::kReceiver), std::string(SDKInterfaceAndroid::kReceiveMethod));
    auto owned = std::make_unique<SDKInterfaceAndroid>(activity.get());
    bridge = owned.get();
    SDKManager::ReplaceInterface(std::move(owned));
  }
  void TearDown() override {
    SdkWorld::TearDown();
    activity.reset();
  }
  // Sends a result and lets the engine deliver it.
  void Answer(int type, const std::string& msg) {
    activity->Send(type, msg);
    Step();
  }
  void AnswerRaw(const std::string& text) {
    activity->SendRaw(text);
    Step();
  }

  std::unique_ptr<engine::native::StandInActivity> activity;
  SDKInterfaceAndroid* bridge = nullptr;
};

}  // namespace android_bridge
