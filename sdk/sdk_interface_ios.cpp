/*
 * Passes the game's SDK requests to IOSSDKManager, asking for its instance anew at each call and
 * keeping no pointer. Actions go through Ask and are dropped when there is no instance; yes-or-no
 * questions go through Query and are then answered false. ShowReward and Exit use neither: one has
 * to report whether the request was passed on, the other needs only the current world.
 */
#include "sdk/sdk_interface_ios.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "sdk/ios_sdk_manager.h"

namespace {

// The bridge is null only without a world; then there is nobody to ask.
template <class F>
void Ask(F&& ask) {
  if (IOSSDKManager* ios = IOSSDKManager::Instance()) ask(*ios);
}
template <class F>
bool Query(F&& query) {
  IOSSDKManager* ios = IOSSDKManager::Instance();
  return ios && query(*ios);
}

}  // namespace

void SDKInterfaceIOS::Login() { Ask([](IOSSDKManager& ios) { ios.QelSDKLogin(); }); }
void SDKInterfaceIOS::Logout() { Ask([](IOSSDKManager& ios) { ios.QelSDKLogOut(); }); }
void SDKInterfaceIOS::ShowBanner(const std::string&) { Ask([](IOSSDKManager& ios) { ios.QelSdkShowBanner(); }); }
void SDKInterfaceIOS::HideBanner() { Ask([](IOSSDKManager& ios) { ios.QelSdkHiddenBanner(); }); }
void SDKInterfaceIOS::ShowInters() { Ask([](IOSSDKManager& ios) { ios.QelSdkShowInters(); }); }
// True means the bridge was there to take the request; it says nothing about how the video went.
bool SDKInterfaceIOS::ShowReward() {
  IOSSDKManager* ios = IOSSDKManager::Instance();
  if (ios) ios->QelSdkShowVideo();
  return ios != nullptr;
}
void SDKInterfaceIOS::showBigNative() { Ask([](IOSSDKManager& ios) { ios.ShowBigNative(); }); }
void SDKInterfaceIOS::hideBigNative() { Ask([](IOSSDKManager& ios) { ios.HiddenBigNative(); }); }

bool SDKInterfaceIOS::getIntersFlag() { return Query([](IOSSDKManager& ios) { return ios.GetIntersFlag(); }); }
bool SDKInterfaceIOS::getVideoFlag() { return Query([](IOSSDKManager& ios) { return ios.GetRewradVideoFlag(); }); }
bool SDKInterfaceIOS::getBigNativeFlag() {
  // Logged before the bridge is looked up, so the line appears even when there is no bridge to
  // ask.
  engine::Log::Info("判断是否有原生贴片");
  return Query([](IOSSDKManager& ios) { return ios.GetNativeFlag(); });
}

void SDKInterfaceIOS::UmCustomEvent(const std::string& eventName) {
  Ask([&](IOSSDKManager& ios) { ios.ReportCustomEvents(eventName, ""); });
}

void SDKInterfaceIOS::CentermutualPush(int valueType) {
  switch (valueType) {
    case 1: Ask([](IOSSDKManager& ios) { ios.GameCenterMutualPush(); }); break;
    case 2: Ask([](IOSSDKManager& ios) { ios.GameOverMutualPush(); }); break;
    case 3: Ask([](IOSSDKManager& ios) { ios.HiddenMutualPush(); }); break;
    default: break;
  }
}

void SDKInterfaceIOS::Exit() {
  engine::Log::Info("退出");
  // Without a world there is no app to ask, so the call ends with the log line alone.
  if (engine::World* world = engine::World::Current()) world->app().Quit();
}
