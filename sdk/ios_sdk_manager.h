#pragma once
// The iOS side of the publisher's SDK.
//
// IOSSDKManager is the way to the native iOS functions. This build carries no native iOS
// side, so every operation is an empty placeholder: it does nothing and answers false, 0 or
// empty text. The facade forwards its iOS-only services (cloud key-value store, rating,
// custom events with JSON, Game Center and achievements) here, and SDKInterfaceIOS is built
// on it; nothing in the game's own flow calls it. `calls` lists, in order, the name of every
// operation that reached it, for tests and the headless runner.
//
// IosNativeCallBack receives the native side's results on the scene object "OSEvent",
// addressed by method name with one plain-text argument:
//   LogoInCallBack     "200" is a sign-in: "Logo" = 100, settings saved, OnLoginSuccessful;
//                      anything else OnLoginFailed, "Logo" untouched.
//   LogoOutCallBack    "Logo" = 0, settings saved; the text is not read.
//   ShowVideoCallBack  the pending reward video completed, whatever the text says.
//   GameCenterCallBack "0" failed, anything else succeeded (logged only).
//
// Both come into being on the first access to IOSSDKManager::Instance(), each on a new
// object of its own ("IOSSDKManager", "OSEvent"); neither looks for one already in the scene.
// Instance() and InitCallback() are null without a world and while it is being torn down.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class IOSSDKManager : public engine::Behaviour {
 public:
  static inline engine::Ref<IOSSDKManager> _instance;
  static IOSSDKManager* Instance();

  void QelSDKInit() { Reached("QelSDKInit"); }
  void QelSDKLogin() { Reached("QelSDKLogin"); }
  void QelSDKLogOut() { Reached("QelSDKLogOut"); }
  void QelSDKSwitchAccount() { Reached("QelSDKSwitchAccount"); }
  void QelSdkShowBanner() { Reached("QelSdkShowBanner"); }
  void QelSdkHiddenBanner() { Reached("QelSdkHiddenBanner"); }
  void QelSdkShowInters() { Reached("QelSdkShowInters"); }
  void QelSdkShowVideo() { Reached("QelSdkShowVideo"); }
  void ShowNativeAd() { Reached("ShowNativeAd"); }
  void HiddenNativeAd() { Reached("HiddenNativeAd"); }
  void ShowBigNative() { Reached("ShowBigNative"); }
  void HiddenBigNative() { Reached("HiddenBigNative"); }
  void GameCenterMutualPush() { Reached("GameCenterMutualPush"); }
  void GameOverMutualPush() { Reached("GameOverMutualPush"); }
  void HiddenMutualPush() { Reached("HiddenMutualPush"); }
  bool GetSplashFlag() { return Reached("GetSplashFlag"), false; }
  bool GetIntersFlag() { return Reached("GetIntersFlag"), false; }
  bool GetBannerFlag() { return Reached("GetBannerFlag"), false; }
  bool GetRewradVideoFlag() { return Reached("GetRewradVideoFlag"), false; }
  bool GetNativeFlag() { return Reached("GetNativeFlag"), false; }
  void SetUpKeyValueICloudStoreWithKey(const std::string&, const std::string&) {
    Reached("SetUpKeyValueICloudStoreWithKey");
  }
  std::string GetKeyValueICloudStoreWithKey(const std::string&) {
    return Reached("GetKeyValueICloudStoreWithKey"), std::string();
  }
  void ShowRating(const std::string&) { Reached("ShowRating"); }
  void ReportCustomEvents(const std::string&, const std::string&) { Reached("ReportCustomEvents"); }
  int GetResult(int) { return Reached("GetResult"), 0; }
  void GameCenter() { Reached("GameCenter"); }
  void ShowAchievementUI() { Reached("ShowAchievementUI"); }
  void SetAchievementProgress(const std::string&, float) { Reached("SetAchievementProgress"); }

  std::vector<std::string> calls;

 private:
  void Reached(const char* operation) { calls.emplace_back(operation); }
};

class IosNativeCallBack : public engine::Behaviour {
 public:
  static inline engine::Ref<IosNativeCallBack> _instance;
  static IosNativeCallBack* InitCallback();

  std::function<void()> OnLoginSuccessful;
  std::function<void()> OnLoginFailed;

  void LogoInCallBack(const std::string& msg);
  void LogoOutCallBack(const std::string& msg);
  void ShowVideoCallBack(const std::string& msg);
  void GameCenterCallBack(const std::string& msg);
  void ShowOnLoginSuccessful();
  void ShowOnLoginFailed();
  bool IsLogin() { return true; }

  // The native side's messages to "OSEvent", by method name.
  bool ReceiveMessage(std::string_view method, std::string_view argument) override;
};
