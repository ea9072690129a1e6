#pragma once
// SDKInterfaceIOS: the SDK interface built on the iOS bridge (IOSSDKManager). The facade never
// chooses it in this build; it is here for an iOS build to select. What it maps:
//   Login/Logout, banner show/hide, interstitial, reward video, big native show/hide and the
//   interstitial, video and native flags go to the bridge's operation of the same role
//   (the banner's message is not passed on);
//   getBigNativeFlag logs "判断是否有原生贴片" first;
//   the hidden video and native interstitial flags and isSupportExit are always true, the
//   channel value is 0;
//   UmCustomEvent reports the event with empty JSON text;
//   CentermutualPush 1, 2, 3: cross-promotion at the centre, at game over, hidden; other kinds
//   nothing;
//   Exit logs "退出" and asks the app to quit.
// Every other operation does nothing. Results come back through IosNativeCallBack.
#include <string>

#include "sdk/vexa_sdk_interface.h"

class SDKInterfaceIOS : public VexaSDKInterface {
 public:
  void Login() override;
  void Logout() override;
  void ShowBanner(const std::string& msg) override;
  void HideBanner() override;
  void ShowSplash() override {}
  void ShowInters() override;
  bool ShowReward() override;
  void Exit() override;
  void queryGameData(const std::string&) override {}
  void Openforum() override {}
  bool getBigNativeFlag() override;
  bool getIntersFlag() override;
  bool getVideoFlag() override;
  void showBigNative() override;
  void hideBigNative() override;
  void checkBigNative() override {}
  void OpenMoreGame() override {}
  bool isSupportExit() override { return true; }
  void UmCustomEvent(const std::string& eventName) override;
  bool getNativeIntersFlag() override { return true; }
  void showNativeInters() override {}
  void switchAccount() override {}
  void setVibrator(int) override {}
  void UmRegisterEvent(const std::string&) override {}
  void UmCustomEvents(const std::string&, const std::string&) override {}
  void setGameArchive(const std::string&, const std::string&) override {}
  void getGameArchive(const std::string&) override {}
  void ClearGameArchive(const std::string&) override {}
  bool getHiddenVideoFlag() override { return true; }
  void ShowHiddenVideo() override {}
  void ShowFloatIcon(float, float) override {}
  void HideFloatIcon() override {}
  void CentermutualPush(int valueType) override;
  void getBlockedWords(const std::string&) override {}
  int requestChannelValue() override { return 0; }
};
