#pragma once
// SDKInterfaceNoAd: the SDK of a build without adverts (the desktop build's channel). Every
// advert is "ready", a reward video succeeds at once (ShowReward calls the stored
// OnRewardVideo handler with code "1" before it returns), and every other request does
// nothing and never calls back.
//
// It keeps a record of the requests that reached it, in order (the latest kRecordLimit,
// engine/core/record_limit.h), which is what tests and the headless runner read to see which
// adverts the game asked for. Apart from that record it counts every request by operation
// (Total), so counts over a long run keep rising after the record has dropped old entries.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/vexa_sdk_interface.h"

class SDKInterfaceNoAd : public VexaSDKInterface {
 public:
  struct Entry {
    std::string operation;  // the operation's name: "ShowBanner", "hideBigNative", ...
    std::string text;       // its text argument(s), joined by "|" when there are two
    float x = 0.f, y = 0.f;  // ShowFloatIcon's position
    int value = 0;           // CentermutualPush's kind, setVibrator's time
    bool operator==(const Entry&) const = default;
  };

  std::vector<Entry> calls;
  // Requests of this operation in the record.
  int Count(const std::string& operation) const;
  // Requests of this operation since this implementation was made.
  std::int64_t Total(std::string_view operation) const;

  void Login() override { Record("Login"); }
  void Logout() override { Record("Logout"); }
  void ShowBanner(const std::string& msg) override { Record("ShowBanner", msg); }
  void HideBanner() override { Record("HideBanner"); }
  void ShowSplash() override { Record("ShowSplash"); }
  void ShowInters() override { Record("ShowInters"); }
  bool ShowReward() override;
  void Exit() override { Record("Exit"); }
  void queryGameData(const std::string& Url) override { Record("queryGameData", Url); }
  void Openforum() override { Record("Openforum"); }
  bool getBigNativeFlag() override { return true; }
  bool getIntersFlag() override { return true; }
  bool getVideoFlag() override { return true; }
  void showBigNative() override { Record("showBigNative"); }
  void hideBigNative() override { Record("hideBigNative"); }
  void checkBigNative() override { Record("checkBigNative"); }
  void OpenMoreGame() override { Record("OpenMoreGame"); }
  bool isSupportExit() override { return true; }
  void UmCustomEvent(const std::string& eventName) override { Record("UmCustomEvent", eventName); }
  bool getNativeIntersFlag() override { return true; }
  void showNativeInters() override { Record("showNativeInters"); }
  void switchAccount() override { Record("switchAccount"); }
  void setVibrator(int vibratorTime) override { Record("setVibrator", {}, vibratorTime); }
  void UmRegisterEvent(const std::string& eventName) override { Record("UmRegisterEvent", eventName); }
  void UmCustomEvents(const std::string& eventName, const std::string& str) override {
    Record("UmCustomEvents", eventName + "|" + str);
  }
  void setGameArchive(const std::string& version, const std::string& data) override {
    Record("setGameArchive", version + "|" + data);
  }
  void getGameArchive(const std::string& version) override { Record("getGameArchive", version); }
  void ClearGameArchive(const std::string& version) override { Record("ClearGameArchive", version); }
  bool getHiddenVideoFlag() override { return true; }
  void ShowHiddenVideo() override { Record("ShowHiddenVideo"); }
  void ShowFloatIcon(float posx, float posy) override;
  void HideFloatIcon() override { Record("HideFloatIcon"); }
  void CentermutualPush(int valueType) override { Record("CentermutualPush", {}, valueType); }
  void getBlockedWords(const std::string& words) override { Record("getBlockedWords", words); }
  int requestChannelValue() override { return 0; }

 private:
  void Record(std::string operation, std::string text = {}, int value = 0, float x = 0.f, float y = 0.f);

  std::map<std::string, std::int64_t, std::less<>> totals_;
};
