#pragma once
// VexaSDKInterface: what the game can ask of the publisher's native SDK, and the result
// handlers through which answers come back.
//
// - Each handler field holds at most one callback; storing a new one replaces the old one,
//   and an empty field means nobody listens. A late result of an earlier request therefore
//   reaches the callback of the latest request of that kind.
// - Whoever calls a handler calls a copy (Call below): a handler may store a new handler in
//   its own field while it runs.
// - The get...Flag operations answer whether an advert of that kind is ready to show.
// - ShowReward answers false when the request could not be handed to the native side (it
//   was lost on the way): no result will ever come for it.
#include <functional>
#include <string>
#include <utility>

#include "sdk/ad_params.h"

class VexaSDKInterface {
 public:
  using CodeHandler = std::function<void(const std::string&)>;
  using Handler = std::function<void()>;
  using WordsHandler = std::function<void(bool reqSuccess, bool isContain)>;
  using StatusHandler = std::function<void(const AdParams&)>;

  virtual ~VexaSDKInterface() = default;

  CodeHandler OnIntersClose;
  CodeHandler OnRewardVideo;
  Handler OnInitSDKSuccessful;
  Handler OnInitSDKFail;
  Handler OnLoginSuccess;
  Handler OnLoginFail;
  Handler OnLoginOut;
  Handler OnSwitchAccount;
  CodeHandler OnResourceResult;
  CodeHandler OnGameArchiveResult;
  WordsHandler OnBlockedWordsResult;
  StatusHandler OnVideoResult;
  StatusHandler OnSplashResult;
  StatusHandler OnBannerResult;
  StatusHandler OnIntersResult;
  StatusHandler OnNativeResult;
  StatusHandler OnFloatIconResult;

  // Calls a copy of the handler when one is stored; true when one was.
  template <class F, class... A>
  static bool Call(const F& handler, A&&... args) {
    if (!handler) return false;
    F copy = handler;
    copy(std::forward<A>(args)...);
    return true;
  }

  virtual void Login() = 0;
  virtual void Logout() = 0;
  virtual void ShowBanner(const std::string& msg) = 0;
  virtual void HideBanner() = 0;
  virtual void ShowSplash() = 0;
  virtual void ShowInters() = 0;
  virtual bool ShowReward() = 0;
  virtual void Exit() = 0;
  virtual void queryGameData(const std::string& Url) = 0;
  virtual void Openforum() = 0;
  virtual bool getBigNativeFlag() = 0;
  virtual bool getIntersFlag() = 0;
  virtual bool getVideoFlag() = 0;
  virtual void showBigNative() = 0;
  virtual void hideBigNative() = 0;
  virtual void checkBigNative() = 0;
  virtual void OpenMoreGame() = 0;
  virtual bool isSupportExit() = 0;
  virtual void UmCustomEvent(const std::string& eventName) = 0;
  virtual bool getNativeIntersFlag() = 0;
  virtual void showNativeInters() = 0;
  virtual void switchAccount() = 0;
  virtual void setVibrator(int vibratorTime) = 0;
  virtual void UmRegisterEvent(const std::string& eventName) = 0;
  virtual void UmCustomEvents(const std::string& eventName, const std::string& str) = 0;
  virtual void setGameArchive(const std::string& GameArchiveVersion, const std::string& data) = 0;
  virtual void getGameArchive(const std::string& GameArchiveVersion) = 0;
  virtual void ClearGameArchive(const std::string& gameArchiveVersion) = 0;
  virtual bool getHiddenVideoFlag() = 0;
  virtual void ShowHiddenVideo() = 0;
  virtual void ShowFloatIcon(float posx, float posy) = 0;
  virtual void HideFloatIcon() = 0;
  virtual void CentermutualPush(int valueType) = 0;
  virtual void getBlockedWords(const std::string& words) = 0;
  virtual int requestChannelValue() = 0;
};
