/*
 * Passes advert, account and splash requests from scene components to SDKManager, and switches
 * tabs and pages over the event bus. A match-side request runs from MaxADManager through AdDemo to
 * the facade, and each hop is skipped when its target is null. Sign-in state is not kept here: it
 * lives in the VexaSDKCallback flags IsLogin and IsShowLogin, which the stored handlers, AdDemo
 * and FirstIn share. AdDemo and FirstIn assign the same handler slots on the SDK interface, so
 * whichever runs last decides what is logged. BtnPage and Page know nothing of each other and meet
 * only through ShowPagePanel events carrying an index.
 */
#include "sdk/ad_placements.h"

#include <string>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/platform/native/log_text.h"
#include "sdk/data_manager.h"
#include "sdk/event_manager.h"
#include "sdk/game_hooks.h"
#include "sdk/sdk_manager.h"
#include "sdk/vexa_sdk_callback.h"

namespace {

void SetLogin(bool signedIn) {
  if (VexaSDKCallback* receiver = VexaSDKCallback::InitCallback()) receiver->IsLogin = signedIn;
}

// Without a receiver this answers false, so callers treat a missing receiver as nobody being
// signed in.
bool SignedIn() {
  VexaSDKCallback* receiver = VexaSDKCallback::InitCallback();
  return receiver && receiver->IsLogin;
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// Assigns both initialisation slots, replacing whatever was there. failAsError changes only the
// log level of a failure: AdDemo passes false in Awake and true in Start, so from Start on a
// failure is logged as an error.
void StoreInitHandlers(VexaSDKInterface& sdk, bool failAsError) {
  sdk.OnInitSDKSuccessful = [] {
    engine::Log::Info("初始化成功，登录游戏");
    engine::Log::Info("SDK Initialization succeeded. Login to the game");
  };
  if (failAsError) {
    sdk.OnInitSDKFail = [] {
      engine::Log::Error("SDK初始化失败！");
      engine::Log::Error("SDK initialization failed!");
    };
  } else {
    sdk.OnInitSDKFail = [] {
      engine::Log::Info("SDK初始化失败！");
      engine::Log::Info("SDK initialization failed!");
    };
  }
}

}  // namespace

// ---- AdDemo -------------------------------------------------------------------------------

void AdDemo::Awake() {
  // Set before the null check, so the placements stay reachable through Instance even when there
  // is no SDK interface to take the handlers.
  Instance = this;
  VexaSDKInterface* sdk = SDKManager::_vexaSDKInterface();
  if (!sdk) return;
  // The handlers capture nothing and look the receiver up when they run, so they stay valid after
  // this component is destroyed.
  sdk->OnLoginSuccess = [] {
    engine::Log::Info("登录成功,进⼊游戏...");
    engine::Log::Info("Login successful, enter the game...");
    SetLogin(true);
  };
  sdk->OnLoginFail = [] {
    engine::Log::Error("登录失败！");
    engine::Log::Error("Login failed!");
  };
  StoreInitHandlers(*sdk, false);
}

void AdDemo::Start() {
  // Raising IsShowLogin claims the splash: a FirstIn that wakes later sees the flag and returns
  // before ShowSplash.
  if (!SignedIn())
    if (VexaSDKCallback* receiver = VexaSDKCallback::InitCallback()) receiver->IsShowLogin = true;
  VexaSDKInterface* sdk = SDKManager::_vexaSDKInterface();
  if (!sdk) return;
  StoreInitHandlers(*sdk, true);
  sdk->OnResourceResult = [](const std::string& reply) {
    const std::string shown = engine::native::LogText(reply);
    engine::Log::Info("url地址：" + shown);
    engine::Log::Info("URL address:：" + shown);
  };
}

void AdDemo::OnDestroy() {
  // A newer AdDemo may already have taken Instance, and the older one's destruction must not clear
  // it.
  if (Instance == this) Instance = nullptr;
}

void AdDemo::ShowBanner() {
  engine::Log::Info("ShowBanner");
  if (SDKManager* sdk = SDKManager::Instance()) sdk->ShowBanner("0");
}

void AdDemo::ShowBigNetive() {
  SDKManager* sdk = SDKManager::Instance();
  if (!sdk) return;
  sdk->HidenBanner();
  sdk->ShowBigNative();
}

void AdDemo::HideBigNetive() {
  engine::Log::Info("HideBigNetive");
  ShowBanner();
  if (SDKManager* sdk = SDKManager::Instance()) sdk->HidenBigNative();
}

void AdDemo::ShowIntAd() {
  if (SDKManager* sdk = SDKManager::Instance()) sdk->ShowInters();
}

void AdDemo::ShowVideoAd() {
  if (SDKManager* sdk = SDKManager::Instance()) sdk->ShowReward([] { engine::Log::Info("ShowReward"); });
}

void AdDemo::ShowHiddenVideo() {
  SDKManager* sdk = SDKManager::Instance();
  if (!sdk) return;
  // The callback looks up DataManager and the hooks when the video completes, not when it is
  // requested. Each has its own null check, so a missing one does not stop the steps after it.
  sdk->ShowReward([] {
    if (DataManager::Instance) DataManager::Instance->RewardAdCount();
    if (GameHooks::GiveReward) GameHooks::GiveReward();
    if (GameHooks::OnRewardCharcter) GameHooks::OnRewardCharcter();
    engine::Log::Info("Pass");
  });
}

void AdDemo::SelectmutualPush() {
  if (SDKManager* sdk = SDKManager::Instance()) sdk->SelectmutualPush();
}

void AdDemo::CentermutualPush() {
  if (SDKManager* sdk = SDKManager::Instance()) sdk->CentermutualPush();
}

void AdDemo::SesetiveWord() {
  SDKManager* sdk = SDKManager::Instance();
  if (!sdk) return;
  sdk->GetBlockedWords("sb", [](bool reqSuccess, bool isContain) {
    engine::Log::Info(std::string("查询是否成功：") + TrueFalse(reqSuccess) + " 是否包括敏感词：" + TrueFalse(isContain));
    engine::Log::Info(std::string("Query results：") + TrueFalse(reqSuccess) + " Include sensi tive words：" +
                      TrueFalse(isContain));
  });
}

void AdDemo::SwithAccount() {
  SDKManager* sdk = SDKManager::Instance();
  if (!sdk) return;
  if (SignedIn()) sdk->SwitchAccount();
  // The handler is stored even when nobody is signed in and no switch was requested. It clears
  // IsLogin, after which SignedIn() answers false.
  if (VexaSDKInterface* impl = SDKManager::_vexaSDKInterface())
    impl->OnSwitchAccount = [] {
      engine::Log::Error("切换账号成功！");
      engine::Log::Error("Account switching succeeded");
      SetLogin(false);
    };
}

void AdDemo::LogOut() {
  SDKManager* sdk = SDKManager::Instance();
  if (!sdk) return;
  if (SignedIn()) sdk->LogOut();
  if (VexaSDKInterface* impl = SDKManager::_vexaSDKInterface())
    impl->OnLoginOut = [] {
      engine::Log::Error("登出账号成功！");
      engine::Log::Error("Account logout succeeded");
      SetLogin(false);
    };
}

// ---- MaxADManager -------------------------------------------------------------------------

void MaxADManager::Awake() { instance = this; }

void MaxADManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void MaxADManager::ShowInterstitialAd() {
  // The count does not depend on AdDemo: with no AdDemo alive the request is still counted, though
  // nothing is shown.
  if (DataManager::Instance) DataManager::Instance->InterestaialAd_Analytics();
  if (AdDemo::Instance) AdDemo::Instance->ShowIntAd();
}

void MaxADManager::ShowRewardedVideo() {
  if (AdDemo::Instance) AdDemo::Instance->ShowHiddenVideo();
}

void MaxADManager::ShowBannerAd() {
  engine::Log::Info("ShowBannerAd");
  if (AdDemo::Instance) AdDemo::Instance->ShowBanner();
}

// ---- FirstIn ------------------------------------------------------------------------------

void FirstIn::Awake() {
  // A live earlier instance keeps its place and the newcomer's whole game object is destroyed; one
  // already being destroyed gives way. There is no return here, so a duplicate also runs the
  // handler and splash steps below.
  if (FirstIn* live = Instance.get(); live && live != this && !live->isDestroying())
    world().Destroy(gameObject());
  else
    Instance = this;

  if (VexaSDKInterface* sdk = SDKManager::_vexaSDKInterface()) {
    sdk->OnLoginSuccess = [] {
      engine::Log::Info("登录成功,进入游戏...");
      SetLogin(true);
    };
    sdk->OnLoginFail = [] { engine::Log::Error("登录失败！"); };
    sdk->OnInitSDKSuccessful = [] { engine::Log::Info("初始化成功，登录游戏"); };
    sdk->OnInitSDKFail = [] { engine::Log::Info("SDK初始化失败！"); };
  }

  VexaSDKCallback* receiver = VexaSDKCallback::InitCallback();
  if (!receiver || receiver->IsLogin || receiver->IsShowLogin) return;
  // Raised before the splash is requested, so another FirstIn waking later stops at the check
  // above. It stays raised even when SDKManager is null and no splash is requested.
  receiver->IsShowLogin = true;
  if (SDKManager* sdk = SDKManager::Instance()) sdk->ShowSplash();
}

// ---- PlayBtn ------------------------------------------------------------------------------

void PlayBtn::OnEnable() {
  SDKManager* sdk = SDKManager::Instance();
  if (!sdk) return;
  sdk->ShowFloatIcon(0.05f, 0.15f);
  sdk->HidenBigNative();
  sdk->ShowBanner("0");
}

void PlayBtn::OnDisable() {
  if (SDKManager* sdk = SDKManager::Instance()) sdk->HidenFloatIcon();
}

// ---- Tabs and pages -----------------------------------------------------------------------

void BtnPage::Awake() {
  // The bus keeps a plain pointer, so this registration must be undone in OnDestroy. It comes
  // before the button lookup, so a tab without a button still updates its selection mark.
  EventManager::Instance()->RegisterClientEventListener(ClientEventType::ShowPagePanel, this);
  Btn = gameObject().GetComponent<engine::Button>();
  if (Btn)
    Btn->AddListener("BtnPage.OnClickBtn", [self = engine::Ref<BtnPage>(this)] {
      if (self) self->OnClickBtn();
    });
}

void BtnPage::OnDestroy() {
  EventManager::Instance()->UnRegisterClientEventListener(ClientEventType::ShowPagePanel, this);
}

void BtnPage::OnClickBtn() {
  // Dispatch is synchronous and reaches this tab too, so its own mark is set by the same handler
  // as the others. Pressing the tab with Index 2 sends {2}: marks and pages with Index 2 turn on
  // and the rest turn off before this call returns.
  EventManager::Instance()->DispatchClientEvent(ClientEventType::ShowPagePanel, ClientEventArgs{Index});
}

void BtnPage::OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) {
  if (type != ClientEventType::ShowPagePanel) return;
  // ClientEventArgInt gives an optional, and an empty one equals no Index. A missing or float
  // argument therefore clears the mark, even on the tab with Index 0.
  if (ObjSelected) ObjSelected->SetActive(ClientEventArgInt(param, 0) == Index);
}

const engine::FieldTable* BtnPage::fields() const {
  // Btn is left out because Awake finds it on the object itself. The table is static, built on the
  // first call and shared by all tabs.
  static const engine::FieldTable table = engine::FieldTable::Of<BtnPage>()
      .Add("Index", &BtnPage::Index)
      .Add("ObjSelected", &BtnPage::ObjSelected);
  return &table;
}

void Page::Awake() {
  EventManager::Instance()->RegisterClientEventListener(ClientEventType::ShowPagePanel, this);
  // Pages start hidden. Deactivating does not unregister the page, which only OnDestroy does, so a
  // later event can still turn it on.
  gameObject().SetActive(false);
}

void Page::OnDestroy() { EventManager::Instance()->UnRegisterClientEventListener(ClientEventType::ShowPagePanel, this); }

void Page::OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) {
  if (type == ClientEventType::ShowPagePanel) gameObject().SetActive(ClientEventArgInt(param, 0) == Index);
}

const engine::FieldTable* Page::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<Page>().Add("Index", &Page::Index);
  return &table;
}

// ---- Helper -------------------------------------------------------------------------------

void Helper::Awake() {
  // Unlike FirstIn, a duplicate passes only this component to Destroy, not its game object.
  if (Helper* live = Instance.get(); live && live != this && !live->isDestroying())
    world().Destroy(*this);
  else
    Instance = this;
}

// Inside this member Helper and Instance mean the VexaSDK ones, so one of each Helper can be alive
// at the same time.
void VexaSDK::Helper::Awake() {
  if (Helper* live = Instance.get(); live && live != this && !live->isDestroying())
    world().Destroy(*this);
  else
    Instance = this;
}
