#pragma once
// SDKManager: the facade through which the game asks the publisher's SDK for everything
// (reward videos, interstitials, banners, native adverts, the floating icon, the splash,
// sign-in, archives). It holds one implementation, chosen on first use for the app run:
// SDKInterfaceNoAd when GameSetting's channel is NoAd, otherwise SDKInterfaceAndroid.
//
// The policy it adds, which a reader would not guess:
// - Reward video: offline, it logs and toasts "请连接网络！"; with no video ready, "暂时没有
//   广告！"; both leave time running and run nothing. Otherwise game time stops (time scale 0)
//   until the result comes, and only result code "1" runs `success` ("0" runs `fail`). A
//   request's result settles it once: a second result for the same request grants nothing
//   again (it still sets the time scale back to 1), and a result for a refused request
//   grants nothing at all.
// - A reward video the game cannot get an answer for is settled as refused, as if no video
//   had been ready: time back to 1, the toast "暂时没有广告！", nothing run (so nothing is
//   counted either), and a late result grants nothing. That happens at once when the request
//   never reached the native side, and when the native side stays silent about the video
//   for kVideoSilenceLimit (15 s) of real time. Every status report of the video starts the
//   wait again; while the reports say the video is on screen (shown, clicked, rewarded) it
//   may take kVideoOnScreenLimit (120 s) for the player to watch it to the end. Real time is
//   the engine's unscaled clock, which runs only while the game runs (not while the app is
//   in the background), so a video that covers the game does not use up the wait.
// - A banner and a native advert are never asked to show together: each request hides the
//   other first. The HuaweiTest channel never asks for either.
// - Status reports (AdParams) of the kind a request made are turned into that request's
//   status actions, with the log line "======<operation>==========<action>=======".
// - On Android the back key (Escape) asks the SDK to exit; destroying the facade (the app
//   shutting down) asks the app to quit and lets go of the implementation, so a later world
//   starts a fresh app run.
//
// Instance(): the live facade; when there is none a new object "SDKManager" is made to carry
// it, together with the result receiver "QelReceive". It does not look for an SDKManager
// already in the scene. Null without a world, and while the world is being torn down.
//
// For tests and the headless runner: `requests` lists the facade operations the game called,
// in order (the latest kRecordLimit, engine/core/record_limit.h); NoAd() is the no-advert implementation (with its record of what reached it) when
// that is the current one.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "sdk/vexa_sdk_interface.h"

class SDKInterfaceNoAd;

class SDKManager : public engine::Behaviour {
 public:
  using Action = std::function<void()>;
  using TextCallback = std::function<void(const std::string&)>;
  using WordsCallback = std::function<void(bool reqSuccess, bool isContain)>;

  struct Request {
    std::string operation;   // the facade operation: "ShowBanner", "ShowReward", ...
    std::string msg;         // ShowBanner's message
    float x = 0.f, y = 0.f;  // ShowFloatIcon's position, as fractions of the screen
  };

  static inline engine::Ref<SDKManager> _instance;

  // How long, in real seconds, a reward video's result is waited for (see above).
  static constexpr double kVideoSilenceLimit = 15.0;
  static constexpr double kVideoOnScreenLimit = 120.0;

  static SDKManager* Instance();
  // The implementation of this app run; null when there is no facade.
  static VexaSDKInterface* _vexaSDKInterface();
  // The implementation when it is the no-advert one, else null.
  static SDKInterfaceNoAd* NoAd();
  // Puts `implementation` in place of the chosen one for the rest of the app run (a platform
  // bridge made elsewhere, or a test's scripted SDK).
  static void ReplaceInterface(std::unique_ptr<VexaSDKInterface> implementation);

  void Update() override;
  void OnDestroy() override;

  // ---- Adverts ----
  void ShowReward(Action success, Action fail = {}, Action onLoad = {}, Action onLoadSucess = {},
                  Action onLoadFailed = {}, Action onAdShow = {}, Action onAdShowSuccess = {},
                  Action onAdShowFailed = {}, Action onAdClicked = {}, Action OnAdClosed = {},
                  Action OnAdReward = {});
  void ShowHidenVideo(Action success, Action fail = {});
  void ShowInters(Action closesuccess = {}, Action onLoad = {}, Action onLoadSucess = {},
                  Action onLoadFailed = {}, Action onAdShow = {}, Action onAdShowSuccess = {},
                  Action onAdShowFailed = {}, Action onAdClicked = {}, Action OnAdClosed = {},
                  Action OnAdReward = {});
  void ShowBanner(const std::string& msg, Action onAdClicked = {}, Action OnAdClosed = {});
  void HidenBanner();
  void ShowBigNative(Action onLoad = {}, Action onLoadSucess = {}, Action onLoadFailed = {},
                     Action onAdShow = {}, Action onAdShowSuccess = {}, Action onAdShowFailed = {},
                     Action onAdClicked = {}, Action OnAdClosed = {}, Action OnAdReward = {});
  void HidenBigNative();
  void ShowBigNativeInters();
  void ShowFloatIcon(float x, float y, Action onLoad = {}, Action onLoadSucess = {},
                     Action onLoadFailed = {}, Action onAdShow = {}, Action onAdShowSuccess = {},
                     Action onAdShowFailed = {}, Action onAdClicked = {}, Action OnAdClosed = {},
                     Action OnAdReward = {});
  void HidenFloatIcon();
  void ShowSplash(Action onLoad = {}, Action onLoadSucess = {}, Action onLoadFailed = {},
                  Action onAdShow = {}, Action onAdShowSuccess = {}, Action onAdShowFailed = {},
                  Action onAdClicked = {}, Action OnAdClosed = {}, Action OnAdReward = {});
  void SelectmutualPush();
  void CentermutualPush();
  void HiddenMutualPush();
  void OpenMoreGame();

  // ---- Sign-in ----
  void Login();
  void LogOut();
  void SwitchAccount();

  // ---- Events, data, channel ----
  void UmCustomeEvent(const std::string& eventName);
  void UmCustomeEvents(const std::string& eventName, const std::string& str);
  void QueryGameData(const std::string& url, TextCallback callback);
  void SetGameArchive(const std::string& id, const std::string& data, TextCallback callback);
  void GetGameArchive(const std::string& id, TextCallback callback);
  void ClearGameArchive(const std::string& id, TextCallback callback);
  void GetBlockedWords(const std::string& str, WordsCallback callback);
  int RequestChannelValue();
  void Exit();

  // ---- The iOS services, handed to IOSSDKManager (empty placeholders in this build) ----
  void CloudUpload(const std::string& key, const std::string& value);
  std::string Cloudload(const std::string& key);
  void Rate(const std::string& appId);
  void UmCustomEventIOS(const std::string& eventName, const std::string& json);
  void GameCenter();
  void ShowAchievementUI();
  void SetAchievementProgress(const std::string& achievementId, float progress);

  std::vector<Request> requests;
  int Count(const std::string& operation) const;
  // The time scale at the moment the last reward video was handed to the implementation
  // (-1 before any): 0 while the game waits for its result.
  float videoTimeScale = -1.f;

  // Read-only for scripts: videoTimeScale, the time scale now, and how many interstitials,
  // reward videos, banners and native adverts reached the no-advert implementation in this
  // app run (counted apart from its bounded record, so they only ever rise).
  const engine::FieldTable* fields() const override;

 private:
  // A reward video's own actions; emptied once it is settled, so nothing can run twice.
  struct PendingVideo {
    Action success, fail;
  };
  // The reward video whose result game time waits for, and when the wait ends (real time).
  struct VideoWait {
    std::shared_ptr<PendingVideo> video;
    double deadline = 0.0;
  };
  struct StatusActions {
    Action onLoad, onLoadSucess, onLoadFailed, onAdShow, onAdShowSuccess, onAdShowFailed,
        onAdClicked, OnAdClosed, OnAdReward;
  };
  static VexaSDKInterface::StatusHandler StatusRoute(std::string operation, int adType,
                                                     StatusActions actions);
  void Record(std::string operation, std::string msg = {}, float x = 0.f, float y = 0.f);
  bool Online();
  void Toast(const std::string& text);
  void WaitForVideo(std::shared_ptr<PendingVideo> video, double seconds);
  // A status report of the video `video` came: the wait starts again.
  void HeardOfVideo(const std::shared_ptr<PendingVideo>& video, int adStatus);
  // The video `video` settled (any result code): time no longer waits for it.
  void VideoSettled(const std::shared_ptr<PendingVideo>& video);
  // No answer can come for the awaited video: it is settled as refused.
  void GiveUpVideo();

  std::optional<VideoWait> videoWait_;

  static inline std::unique_ptr<VexaSDKInterface> _interface;
  static inline bool _nativeTarget = false;  // the bridge's results are queued to this world
};
