/*
 * Routes results from the native SDK to the game. A platform message enters through
 * ReceiveMessage, is unpacked by SDKInterfaceAndroid::Receive, which is given this receiver, and
 * each On... method passes its result to the matching handler field of the implementation
 * SDKManager currently holds. InitCallback finds or creates the receiver in the current world.
 */
#include "sdk/vexa_sdk_callback.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/platform/native/log_text.h"
#include "sdk/sdk_interface_android.h"
#include "sdk/sdk_manager.h"

VexaSDKCallback* VexaSDKCallback::InitCallback() {
  // A receiver already being destroyed counts as absent, so the caller gets a fresh one instead of
  // an object about to vanish.
  if (VexaSDKCallback* live = _instance.get(); live && !live->isDestroying()) return live;
  engine::World* world = engine::World::Current();
  if (!world || world->tearingDown()) return nullptr;
  engine::GameObject& object = world->CreateObject("QelReceive");
  _instance = &object.AddComponent<VexaSDKCallback>();
  return _instance.get();
}

namespace {

// Looked up anew for every result and never cached, so a result reaches the implementation in
// place at that moment; null drops it.
VexaSDKInterface* Current() { return SDKManager::_vexaSDKInterface(); }

}  // namespace

void VexaSDKCallback::OnInitSDKSuccessful() {
  if (VexaSDKInterface* sdk = Current()) VexaSDKInterface::Call(sdk->OnInitSDKSuccessful);
}
void VexaSDKCallback::OnInitSDKFail() {
  if (VexaSDKInterface* sdk = Current()) VexaSDKInterface::Call(sdk->OnInitSDKFail);
}
void VexaSDKCallback::OnLoginSuccess() {
  // The flag is set after the handler returns, so during the first sign-in the handler still reads
  // IsLogin as false.
  if (VexaSDKInterface* sdk = Current())
    if (VexaSDKInterface::Call(sdk->OnLoginSuccess)) IsLogin = true;
}
void VexaSDKCallback::OnLoginFail() {
  if (VexaSDKInterface* sdk = Current()) VexaSDKInterface::Call(sdk->OnLoginFail);
}
void VexaSDKCallback::OnLoginOut() {
  if (VexaSDKInterface* sdk = Current()) VexaSDKInterface::Call(sdk->OnLoginOut);
}
void VexaSDKCallback::OnSwitchAccount() {
  if (VexaSDKInterface* sdk = Current()) VexaSDKInterface::Call(sdk->OnSwitchAccount);
}
void VexaSDKCallback::OnResourceResult(const std::string& msg) {
  if (VexaSDKInterface* sdk = Current()) VexaSDKInterface::Call(sdk->OnResourceResult, msg);
}
void VexaSDKCallback::OnGetGameArchiveSuccessful(const std::string& msg) {
  if (VexaSDKInterface* sdk = Current()) VexaSDKInterface::Call(sdk->OnGameArchiveResult, msg);
}
void VexaSDKCallback::OnBlockedWordsResult(bool reqSuccess, bool isContain) {
  if (VexaSDKInterface* sdk = Current()) VexaSDKInterface::Call(sdk->OnBlockedWordsResult, reqSuccess, isContain);
}
void VexaSDKCallback::OnRewardVideo(const std::string& code) {
  if (VexaSDKInterface* sdk = Current()) VexaSDKInterface::Call(sdk->OnRewardVideo, code);
}
void VexaSDKCallback::OnItersClose(const std::string& code) {
  // Logged before the lookup, so a close leaves a trace even when no implementation or handler
  // takes it.
  engine::Log::Info("插屏关闭的回调：" + engine::native::LogText(code));
  if (VexaSDKInterface* sdk = Current()) VexaSDKInterface::Call(sdk->OnIntersClose, code);
}

void VexaSDKCallback::OnAdStatusResult(const AdParams& adParams) {
  VexaSDKInterface* sdk = Current();
  if (!sdk) return;
  switch (adParams.adType) {
    case AdParams::AD_TYPE_SPLASH: VexaSDKInterface::Call(sdk->OnSplashResult, adParams); break;
    case AdParams::AD_TYPE_BANNER: VexaSDKInterface::Call(sdk->OnBannerResult, adParams); break;
    case AdParams::AD_TYPE_INTERSTITIAL: VexaSDKInterface::Call(sdk->OnIntersResult, adParams); break;
    case AdParams::AD_TYPE_VIDEO: VexaSDKInterface::Call(sdk->OnVideoResult, adParams); break;
    case AdParams::AD_TYPE_NATIVE: VexaSDKInterface::Call(sdk->OnNativeResult, adParams); break;
    case AdParams::AD_TYPE_FLOAT_ICON: VexaSDKInterface::Call(sdk->OnFloatIconResult, adParams); break;
    // An advert type outside the six above is dropped silently.
    default: break;
  }
}

void VexaSDKCallback::recieveMessageFromAndroid(const std::string& data) { SDKInterfaceAndroid::Receive(*this, data); }

bool VexaSDKCallback::ReceiveMessage(std::string_view method, std::string_view argument) {
  // False tells the caller that the name is not handled here; true means only that the name
  // matched, not that a handler ran.
  if (method != SDKInterfaceAndroid::kReceiveMethod) return false;
  recieveMessageFromAndroid(std::string(argument));
  return true;
}
