#pragma once
// The game's advert placements and the start-up splash.
//
// AdDemo turns a named placement into the facade calls in the right order of hides and shows,
// and installs the sign-in and initialisation log handlers. MaxADManager is the entry point
// the match flow and the shops call for interstitials and reward videos; it counts the
// interstitial for analytics first. Both are reached through the last one created.
//
// The shared reward path (AdDemo::ShowHiddenVideo): a reward video whose completion counts
// the video, grants what the game's pending reward kind names and the seeker shop's share
// (GameHooks), then logs "Pass". Nothing is granted when the video does not complete.
//
// FirstIn requests the splash at most once per app run: the first FirstIn, when nobody has
// signed in yet and AdDemo has not claimed the splash first. PlayBtn puts the floating icon
// and the banner on screen while it is visible. BtnPage and Page are tabs and pages of one
// index set: a tab's press shows the page of its index and its own selection mark only.
// Helper (in two namespaces) is a keep-alive of which the first one stays.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "sdk/client_event.h"

class AdDemo : public engine::Behaviour {
 public:
  enum class PushStyle : std::int32_t { GAME_CENTER = 0, GAME_SETTLE = 1, GAME_EXIT = 2 };

  static inline AdDemo* Instance = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void ShowBanner();     // logs "ShowBanner"; the banner with message "0"
  void ShowBigNetive();  // the banner gives way to the big native advert
  void HideBigNetive();  // logs "HideBigNetive"; the banner comes back, the native goes
  void ShowIntAd();
  void ShowVideoAd();      // a reward video whose success only logs
  void ShowHiddenVideo();  // the shared reward path
  void SelectmutualPush();
  void CentermutualPush();
  void SesetiveWord();
  void SwithAccount();
  void LogOut();
  void SaveData() {}
};

class MaxADManager : public engine::Behaviour {
 public:
  static inline MaxADManager* instance = nullptr;

  void Awake() override;
  void OnDestroy() override;

  void ShowInterstitialAd();  // counted for analytics, then AdDemo's interstitial
  void ShowRewardedVideo();   // the shared reward path
  void ShowBannerAd();        // logs "ShowBannerAd", then AdDemo's banner

  // The advert networks are the SDK's business: these have nothing to do.
  void InitialMaxlovin() {}
  void InitializeBannerAds() {}
  void HideBannerAd() {}
  void InitializeInterstitialAds() {}
  void LoadInterstitial() {}
  void InitializeRewardedAds() {}
  void LoadRewardedAd() {}
};

class FirstIn : public engine::Behaviour {
 public:
  static inline engine::Ref<FirstIn> Instance;
  void Awake() override;
};

class PlayBtn : public engine::Behaviour {
 public:
  void OnEnable() override;   // floating icon, native advert away, banner
  void OnDisable() override;  // floating icon away
};

class BtnPage : public engine::Behaviour, public IClientEventListener {
 public:
  std::int32_t Index = 0;
  engine::Ref<engine::Button> Btn;  // the button on this object, found at creation
  engine::Ref<engine::GameObject> ObjSelected;

  void Awake() override;
  void OnDestroy() override;
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) override;
  void OnClickBtn();

  const engine::FieldTable* fields() const override;
};

class Page : public engine::Behaviour, public IClientEventListener {
 public:
  std::int32_t Index = 0;

  void Awake() override;
  void OnDestroy() override;
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) override;

  const engine::FieldTable* fields() const override;
};

class Helper : public engine::Behaviour {
 public:
  static inline engine::Ref<Helper> Instance;
  void Awake() override;
};

namespace VexaSDK {
class Helper : public engine::Behaviour {
 public:
  static inline engine::Ref<Helper> Instance;
  void Awake() override;
  void Init() {}
};
}  // namespace VexaSDK
