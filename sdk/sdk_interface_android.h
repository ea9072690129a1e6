#pragma once
// SDKInterfaceAndroid: the SDK of the phone channels, inside the running Android activity.
//
// Requests go out as numbered text messages through the activity's ReciveMessageFromGame
// (SendAndroid below); the ready-flags and the channel value are direct queries of the
// activity's methods of the same names, answered at once. A native error in either is
// logged as an error; the message is lost, a flag answers false and the channel value 0.
// Without a running activity (a desktop build that chose this implementation) every
// request is lost and every flag is false. A lost reward-video request is the one the
// facade is told of (ShowReward answers false), since the game waits for its result.
//
// Results come back as text messages for the receiver "QelReceive", method
// "recieveMessageFromAndroid", each a JSON envelope {"type": number, "msg": string} (the
// number may be written as a string of decimal digits). Receive() reads one and calls the
// receiver's result entry point for it (FromAndroid below). The text is outside input: an
// envelope or report of any other shape is logged once and dropped, message numbers not
// listed are ignored, and nothing in it can grant a reward the facade did not ask for.
// Wherever its text (or a native error's) goes into a log line it goes through LogText
// (engine/platform/native/log_text.h): one line, of bounded length, whatever was sent.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/native/native_bridge.h"
#include "sdk/ad_params.h"
#include "sdk/vexa_sdk_interface.h"

class VexaSDKCallback;

class SDKInterfaceAndroid final : public VexaSDKInterface {
 public:
  static constexpr std::string_view kReceiver = "QelReceive";
  static constexpr std::string_view kReceiveMethod = "recieveMessageFromAndroid";

  // Game to native side: the message numbers.
  struct SendAndroid {
    static constexpr std::int32_t InitSDK = 0;  // never sent: the native side starts itself
    static constexpr std::int32_t Login = 1;
    static constexpr std::int32_t ShowInterVideo = 3;
    static constexpr std::int32_t BannerAD = 4;
    static constexpr std::int32_t ShowRewardedVideo = 5;
    static constexpr std::int32_t Exit = 8;
    static constexpr std::int32_t ShowSplash = 11;
    static constexpr std::int32_t queryGameData = 12;
    static constexpr std::int32_t OpenMoment = 13;
    static constexpr std::int32_t HideBanner = 14;
    static constexpr std::int32_t getBigNativeFlag = 15;  // a direct query, not a message
    static constexpr std::int32_t hideBigNative = 16;
    static constexpr std::int32_t checkBigNative = 17;
    static constexpr std::int32_t OpenMoreGame = 18;
    static constexpr std::int32_t showBigNative = 19;
    static constexpr std::int32_t UmCustomEvent = 20;   // also the two-part event
    static constexpr std::int32_t UmCustomEvents = 21;  // never sent
    static constexpr std::int32_t switchAccount = 22;
    static constexpr std::int32_t onLogout = 23;
    static constexpr std::int32_t UmRegisterEvent = 24;
    static constexpr std::int32_t setGameArchive = 25;
    static constexpr std::int32_t getGameArchive = 26;
    static constexpr std::int32_t showNativeInters = 27;
    static constexpr std::int32_t setVibrator = 28;
    static constexpr std::int32_t getBlockedWords = 30;
    static constexpr std::int32_t ClearGameArchive = 31;
    static constexpr std::int32_t showHiddenVideo = 32;
    static constexpr std::int32_t ShowFloatIcon = 34;
    static constexpr std::int32_t HideFloatIcon = 35;
    static constexpr std::int32_t CentermutualPush = 37;
  };

  // Native side to game: the message numbers the receiver reacts to (others are ignored).
  struct FromAndroid {
    static constexpr std::int32_t InitSDKSuccessful = 0;
    static constexpr std::int32_t InitSDKFail = 1;
    static constexpr std::int32_t LoginSuccess = 2;
    static constexpr std::int32_t LoginFail = 3;
    static constexpr std::int32_t Exit = 4;
    static constexpr std::int32_t onResult = 7;
    static constexpr std::int32_t onResourceResult = 8;
    static constexpr std::int32_t LogOut = 9;
    static constexpr std::int32_t onSwitchAccount = 10;
    static constexpr std::int32_t getGameArchive = 12;
    static constexpr std::int32_t OnSelectResult = 13;
    static constexpr std::int32_t onAdResult = 14;
  };

  // One message from the native side, read and checked.
  struct Incoming {
    std::int32_t type = 0;
    std::string msg;
    bool reqSuccess = false, isContain = false;  // OnSelectResult
    AdParams ad;                                 // onAdResult
  };

  // The activity of the process's native side, read once.
  SDKInterfaceAndroid();
  // The activity of `side` (none when null).
  explicit SDKInterfaceAndroid(engine::native::Side* side);

  // Reads one envelope; nothing, with `error` set, when it is not one the game processes.
  static std::optional<Incoming> Read(std::string_view data, std::string& error);
  // Reads one envelope and calls `receiver`'s entry point for it.
  static void Receive(VexaSDKCallback& receiver, std::string_view data);

  // False when the message did not reach the activity (none running, or a native error).
  bool SendMessageToAndroid(int Type, const std::string& msg);

  void Login() override;
  void Logout() override;
  void ShowBanner(const std::string& msg) override;
  void HideBanner() override;
  void ShowSplash() override;
  void ShowInters() override;
  bool ShowReward() override;
  void Exit() override;
  void queryGameData(const std::string& Url) override;
  void Openforum() override;
  bool getBigNativeFlag() override;
  bool getIntersFlag() override;
  bool getVideoFlag() override;
  void showBigNative() override;
  void hideBigNative() override;
  void checkBigNative() override;
  void OpenMoreGame() override;
  bool isSupportExit() override;
  void UmCustomEvent(const std::string& eventName) override;
  bool getNativeIntersFlag() override;
  void showNativeInters() override;
  void switchAccount() override;
  void setVibrator(int vibratorTime) override;
  void UmRegisterEvent(const std::string& eventName) override;
  void UmCustomEvents(const std::string& eventName, const std::string& str) override;
  void setGameArchive(const std::string& GameArchiveVersion, const std::string& data) override;
  void getGameArchive(const std::string& GameArchiveVersion) override;
  void ClearGameArchive(const std::string& gameArchiveVersion) override;
  bool getHiddenVideoFlag() override;
  void ShowHiddenVideo() override;
  void ShowFloatIcon(float posx, float posy) override;
  void HideFloatIcon() override;
  void CentermutualPush(int valueType) override;
  void getBlockedWords(const std::string& words) override;
  int requestChannelValue() override;

 private:
  bool Flag(std::string_view query);

  std::shared_ptr<engine::native::ObjectRef> jo;  // the running activity
};
