#pragma once
// VexaSDKCallback: the one receiver of the native SDK's results, on the scene object
// "QelReceive" (the Android side addresses its messages to it by that name). A platform
// bridge calls the result entry points on the main thread; each hands the result to the
// handler the facade stored in the current implementation, and drops it when none is stored.
//
// It also holds the sign-in flags: IsLogin (signed in; set by the first successful sign-in
// report that has a handler) and IsShowLogin (the start-up splash was requested in this run).
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "sdk/ad_params.h"

class VexaSDKCallback : public engine::Behaviour {
 public:
  static inline engine::Ref<VexaSDKCallback> _instance;

  // The live receiver; a new "QelReceive" object carries it when there is none. Null only
  // without a world, or while the world is being torn down.
  static VexaSDKCallback* InitCallback();

  bool IsLogin = false;
  bool IsShowLogin = false;

  void OnInitSDKSuccessful();
  void OnInitSDKFail();
  void OnLoginSuccess();
  void OnLoginFail();
  void OnLoginOut();
  void OnSwitchAccount();
  void OnResourceResult(const std::string& msg);
  void OnGetGameArchiveSuccessful(const std::string& msg);
  void OnBlockedWordsResult(bool reqSuccess, bool isContain);
  void OnRewardVideo(const std::string& code);
  void OnItersClose(const std::string& code);
  void OnAdStatusResult(const AdParams& adParams);

  // Every result of the Android native side arrives here, as the message
  // "recieveMessageFromAndroid" (SDKInterfaceAndroid reads it).
  void recieveMessageFromAndroid(const std::string& data);
  bool ReceiveMessage(std::string_view method, std::string_view argument) override;
};
