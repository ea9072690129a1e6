// Results from the Android native side, read and delivered to the receiver. Beyond "never
// crashes": with a reward video outstanding, only a well-formed completion ("type" 7, "msg"
// "1") may grant it, only a well-formed failure may fail it, and every "type" 7 result gives
// time back.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/platform/native/stand_in_activity.h"
#include "sdk/game_setting.h"
#include "sdk/sdk_interface_android.h"
#include "sdk/sdk_manager.h"
#include "sdk/vexa_sdk_callback.h"

namespace {

struct Harness {
  Harness() {
    engine::Log::SetStderrEnabled(false);
    world = std::make_unique<engine::World>();
    world->CreateObject("GameSetting").AddComponent<GameSetting>().appChannelType = ChannelType::Oppo;
    activity = std::make_unique<engine::native::StandInActivity>(
        world->app(), std::string(SDKInterfaceAndroid::kReceiver), std::string(SDKInterfaceAndroid::kReceiveMethod));
    activity->flags["getVideoFlag"] = true;
    auto owned = std::make_unique<SDKInterfaceAndroid>(activity.get());
    bridge = owned.get();
    SDKManager::ReplaceInterface(std::move(owned));
  }
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::native::StandInActivity> activity;
  SDKInterfaceAndroid* bridge = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness h;
  const std::string text(reinterpret_cast<const char*>(data), size);
  h.activity->messages.clear();
  SDKManager::Instance()->requests.clear();  // the record would grow without end

  int granted = 0, failed = 0;
  SDKManager::Instance()->ShowReward([&] { ++granted; }, [&] { ++failed; });
  // Every other handler listens too, so each message reaches its whole path.
  SDKManager::Instance()->GetGameArchive("1", [](const std::string&) {});
  SDKManager::Instance()->GetBlockedWords("w", [](bool, bool) {});
  SDKManager::Instance()->QueryGameData("u", [](const std::string&) {});
  h.bridge->OnLoginSuccess = [] {};
  h.bridge->OnIntersClose = [](const std::string&) {};
  if (h.world->time().timeScale() != 0.f) std::abort();

  std::string error;
  const auto in = SDKInterfaceAndroid::Read(text, error);
  if (!in && error.empty()) std::abort();

  // Through the engine's delivery, as the native side sends it.
  h.activity->SendRaw(text);
  h.world->Tick(1.f / 60.f);

  const bool result = in && in->type == SDKInterfaceAndroid::FromAndroid::onResult;
  if (granted != (result && in->msg == "1" ? 1 : 0)) std::abort();
  if (failed != (result && in->msg == "0" ? 1 : 0)) std::abort();
  if (result && h.world->time().timeScale() != 1.f) std::abort();
  if (!result && h.world->time().timeScale() != 0.f) std::abort();
  h.world->time().setTimeScale(1.f);
  return 0;
}
