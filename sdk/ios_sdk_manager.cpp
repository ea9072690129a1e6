/*
 * Creates the iOS manager and its message receiver on demand, and turns the native side's text
 * messages into stored sign-in state, callbacks and log lines. ReceiveMessage is the way in for
 * those messages and picks the handler by name. Creating the manager also ensures a receiver
 * exists, though InitCallback can make one by itself.
 */
#include "sdk/ios_sdk_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/settings_of.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "sdk/sdk_manager.h"
#include "sdk/vexa_sdk_interface.h"

namespace {

constexpr const char* kLogo = "Logo";

// A component whose destruction has begun counts as absent, so the accessors below make a new one
// instead of returning it.
bool Live(const engine::Behaviour* b) { return b && !b->isDestroying(); }

engine::World* LiveWorld() {
  engine::World* world = engine::World::Current();
  return world && !world->tearingDown() ? world : nullptr;
}

void StoreLogo(engine::World& world, std::int32_t value) {
  engine::StoredSettings& settings = engine::SettingsOf(world);
  settings.SetInt(kLogo, value);
  settings.Save();
}

}  // namespace

IOSSDKManager* IOSSDKManager::Instance() {
  if (IOSSDKManager* live = _instance.get(); Live(live)) return live;
  engine::World* world = LiveWorld();
  if (!world) return nullptr;
  // Reached only when a manager is made; while one is live, the early return above skips
  // InitCallback too.
  _instance = &world->CreateObject("IOSSDKManager").AddComponent<IOSSDKManager>();
  IosNativeCallBack::InitCallback();
  return _instance.get();
}

IosNativeCallBack* IosNativeCallBack::InitCallback() {
  if (IosNativeCallBack* live = _instance.get(); Live(live)) return live;
  engine::World* world = LiveWorld();
  if (!world) return nullptr;
  _instance = &world->CreateObject("OSEvent").AddComponent<IosNativeCallBack>();
  return _instance.get();
}

void IosNativeCallBack::LogoInCallBack(const std::string& msg) {
  if (msg == "200") {
    engine::Log::Info("回调登录成功");
    // Stored before the callback runs, so a handler that reads "Logo" already sees 100.
    StoreLogo(world(), 100);
    ShowOnLoginSuccessful();
  } else {
    engine::Log::Info("回调登录失败");
    ShowOnLoginFailed();
  }
}

void IosNativeCallBack::LogoOutCallBack(const std::string&) {
  StoreLogo(world(), 0);
  engine::Log::Info("回调登出");
}

void IosNativeCallBack::ShowVideoCallBack(const std::string&) {
  // Without a facade there is nobody to notify, and only the log line remains.
  if (VexaSDKInterface* sdk = SDKManager::_vexaSDKInterface())
    VexaSDKInterface::Call(sdk->OnRewardVideo, std::string("1"));
  engine::Log::Info("播放激励视频回调");
}

void IosNativeCallBack::GameCenterCallBack(const std::string& msg) {
  engine::Log::Info(msg == "0" ? "失败" : "成功");
}

void IosNativeCallBack::ShowOnLoginSuccessful() { VexaSDKInterface::Call(OnLoginSuccessful); }
void IosNativeCallBack::ShowOnLoginFailed() { VexaSDKInterface::Call(OnLoginFailed); }

// Names must match exactly, and false tells the caller that no handler took the message.
bool IosNativeCallBack::ReceiveMessage(std::string_view method, std::string_view argument) {
  const std::string text(argument);
  if (method == "LogoInCallBack") LogoInCallBack(text);
  else if (method == "LogoOutCallBack") LogoOutCallBack(text);
  else if (method == "ShowVideoCallBack") ShowVideoCallBack(text);
  else if (method == "GameCenterCallBack") GameCenterCallBack(text);
  else return false;
  return true;
}
