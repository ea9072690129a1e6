/*
 * Turns the game's calls into SDK requests and the SDK's replies into the caller's actions. A
 * typical request is noted in `requests`, fetches the shared implementation (chosen on first use),
 * stores a handler on it that holds the caller's actions, and only then asks the SDK, so a reply
 * given during the call already finds its handler. A reply slot holds one handler, so a newer
 * request of the same kind takes over the replies. Reward videos also stop game time and keep a
 * deadline, which Update checks each frame. The iOS services go to a separate bridge and do not
 * touch the implementation.
 */
#include "sdk/sdk_manager.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/record_limit.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/platform/native/log_text.h"
#include "engine/platform/native/native_bridge.h"
#include "sdk/game_setting.h"
#include "sdk/ios_sdk_manager.h"
#include "sdk/sdk_interface_android.h"
#include "sdk/sdk_interface_no_ad.h"
#include "sdk/toast_mgr.h"
#include "sdk/vexa_sdk_callback.h"

namespace {

// "Please connect to the network!", shown when a reward video is asked for offline.
constexpr const char* kOffline = "请连接网络！";
// "No advert at the moment!", shown both when no video is ready and when a started request is
// given up.
constexpr const char* kNoVideo = "暂时没有广告！";

// Runs `f` when the scope is left, by return or by exception. A destructor is noexcept by default,
// so an `f` that throws ends the program; keep what it does simple.
template <class F>
struct AtScopeEnd {
  F f;
  ~AtScopeEnd() { f(); }
};
// Lets the type be deduced from a lambda, whose own type cannot be written out: `AtScopeEnd
// resume{[&] {...}}`.
template <class F>
AtScopeEnd(F) -> AtScopeEnd<F>;

// Without a GameSetting the answer is false, so banners and native adverts are asked for as usual.
bool HuaweiTest() {
  GameSetting* setting = GameSetting::Instance();
  return setting && setting->IsHuaweiTest();
}

}  // namespace

SDKManager* SDKManager::Instance() {
  // A facade that is already being destroyed counts as absent, so callers never get one whose
  // OnDestroy is about to drop the implementation.
  if (SDKManager* live = _instance.get(); live && !live->isDestroying()) return live;
  engine::World* world = engine::World::Current();
  // Nothing is created during teardown: a call from another object's destruction would otherwise
  // bring a new facade into a dying world.
  if (!world || world->tearingDown()) return nullptr;
  _instance = &world->CreateObject("SDKManager").AddComponent<SDKManager>();
  VexaSDKCallback::InitCallback();
  return _instance.get();
}

// Chooses the implementation once and keeps it in a static, so later calls skip the choice, even
// if the channel setting changes. A missing GameSetting leads to the Android implementation, not
// the no-advert one.
VexaSDKInterface* SDKManager::_vexaSDKInterface() {
  if (!_interface) {
    // The facade must exist before an implementation is made, because its OnDestroy is what
    // releases the implementation.
    if (!Instance()) return nullptr;
    GameSetting* setting = GameSetting::Instance();
    if (setting && setting->IsNoAd())
      _interface = std::make_unique<SDKInterfaceNoAd>();
    else {
      _interface = std::make_unique<SDKInterfaceAndroid>();
      // The activity's results come back through the native bridge's queue: into this
      // world's message delivery, to "QelReceive", at the next frame.
      engine::native::SetMessageTarget(&Instance()->world().app());
      // Remembered so that OnDestroy clears the bridge's target only when it was set here.
      _nativeTarget = true;
    }
  }
  return _interface.get();
}

// The old implementation is destroyed along with the handlers stored on it, so requests still open
// there get no reply. With no facade to be had, `implementation` is dropped and nothing changes.
void SDKManager::ReplaceInterface(std::unique_ptr<VexaSDKInterface> implementation) {
  if (Instance()) _interface = std::move(implementation);
}

// Looks only at the current implementation and never makes one, so it is null before the first
// request and after OnDestroy.
SDKInterfaceNoAd* SDKManager::NoAd() { return dynamic_cast<SDKInterfaceNoAd*>(_interface.get()); }

void SDKManager::Update() {
  // Unscaled time is needed here: the wait runs while the time scale is 0, when scaled time stands
  // still and would never reach the deadline.
  if (videoWait_ && world().time().unscaledTimeExact() >= videoWait_->deadline) {
    engine::Log::Warning("reward video: no answer from the SDK in time; settled as refused");
    GiveUpVideo();
  }
  const engine::Input& input = engine::Input::Of(world());
  // The phone's back key reads as Escape and its home key as Home; the desktop build has no
  // such keys to honour.
  if (world().app().platform() == engine::Platform::Android && (input.KeyWentDown("Escape") || input.KeyWentDown("Home")))
    Exit();
}

// Only the registered facade releases the shared state. A second SDKManager, such as one placed in
// a scene, leaves the live one's implementation and native target alone, but its destruction still
// asks the app to quit.
void SDKManager::OnDestroy() {
  if (_instance == this) {
    _interface.reset();
    _instance = nullptr;
    if (_nativeTarget) engine::native::SetMessageTarget(nullptr);
    _nativeTarget = false;
  }
  world().app().Quit();
}

void SDKManager::Record(std::string operation, std::string msg, float x, float y) {
  engine::AppendToRecord(requests, Request{std::move(operation), std::move(msg), x, y});
}

// Counts only what the bounded record still holds, so in a long run the number can be lower than
// the calls made.
int SDKManager::Count(const std::string& operation) const {
  return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                        [&](const Request& r) { return r.operation == operation; }));
}

// Any kind of connection counts as online; only NotReachable is offline.
bool SDKManager::Online() {
  return world().app().internetReachability() != engine::Reachability::NotReachable;
}

// The text is logged first, so it can be found even when there is no ToastMgr to show it.
void SDKManager::Toast(const std::string& text) {
  engine::Log::Info(text);
  if (ToastMgr* toast = ToastMgr::Instance()) toast->Show(text, {});
}

// Builds the handler that picks one of nine actions by status. The handler owns the actions, so
// they live as long as it stays stored, and unlike a reward's success or fail they are not used
// up: a repeated status runs its action again.
VexaSDKInterface::StatusHandler SDKManager::StatusRoute(std::string operation, int adType, StatusActions a) {
  return [operation = std::move(operation), adType, a = std::move(a)](const AdParams& p) {
    // Reports of another advert kind are dropped here, before any action or log line.
    if (p.adType != adType) return;
    const Action* action = nullptr;
    const char* name = nullptr;
    switch (p.adStatus) {
      case AdParams::AD_LOAD: action = &a.onLoad, name = "onLoad"; break;
      case AdParams::AD_LOAD_S: action = &a.onLoadSucess, name = "onLoadSucess"; break;
      case AdParams::AD_LOAD_F: action = &a.onLoadFailed, name = "onLoadFailed"; break;
      case AdParams::AD_SHOW: action = &a.onAdShow, name = "onAdShow"; break;
      case AdParams::AD_SHOW_S: action = &a.onAdShowSuccess, name = "onAdShowSuccess"; break;
      case AdParams::AD_SHOW_F: action = &a.onAdShowFailed, name = "onAdShowFailed"; break;
      case AdParams::AD_CLICK: action = &a.onAdClicked, name = "onAdClicked"; break;
      case AdParams::AD_CLOSE: action = &a.OnAdClosed, name = "OnAdClosed"; break;
      case AdParams::AD_REWARD: action = &a.OnAdReward, name = "OnAdReward"; break;
      // An unknown status runs nothing and logs nothing.
      default: return;
    }
    // The log line follows the action, so anything the action logs comes before it, and an action
    // that throws leaves no line.
    VexaSDKInterface::Call(*action);
    engine::Log::Info("======" + operation + "==========" + name + "=======");
  };
}

// ---- Adverts ----------------------------------------------------------------------------

void SDKManager::ShowReward(Action success, Action fail, Action onLoad, Action onLoadSucess,
                            Action onLoadFailed, Action onAdShow, Action onAdShowSuccess,
                            Action onAdShowFailed, Action onAdClicked, Action OnAdClosed,
                            Action OnAdReward) {
  // Recorded before any check, so `requests` also shows videos that were refused or had no
  // implementation.
  Record("ShowReward");
  VexaSDKInterface* sdk = _vexaSDKInterface();
  if (!sdk) return;
  // Shared by the result handler, the status handler and videoWait_. Emptying the actions through
  // one holder therefore disarms them for all.
  auto video = std::make_shared<PendingVideo>(PendingVideo{std::move(success), std::move(fail)});
  // The handlers live on the implementation and may outlast the facade, so they hold a Ref and
  // test it on each call instead of capturing `this`.
  const engine::Ref<SDKManager> self(this);

  VexaSDKInterface::StatusHandler route =
      StatusRoute("ShowReward", AdParams::AD_TYPE_VIDEO,
                  {std::move(onLoad), std::move(onLoadSucess), std::move(onLoadFailed), std::move(onAdShow),
                   std::move(onAdShowSuccess), std::move(onAdShowFailed), std::move(onAdClicked),
                   std::move(OnAdClosed), std::move(OnAdReward)});
  sdk->OnVideoResult = [route = std::move(route), video, self](const AdParams& p) {
    // The deadline is moved before the caller's status action runs, so the wait is extended even
    // if that action throws.
    if (SDKManager* facade = self.get(); facade && p.adType == AdParams::AD_TYPE_VIDEO)
      facade->HeardOfVideo(video, p.adStatus);
    route(p);
  };

  // One request, one outcome: the first "1" or "0" takes its action away, so a repeated
  // result of the same request grants nothing twice.
  sdk->OnRewardVideo = [video, self](const std::string& code) {
    // Time comes back whatever the code, even when the action throws.
    AtScopeEnd resume{[&] {
      if (SDKManager* facade = self.get()) {
        // Ends the wait only if it is still for this video; a wait begun for another one stays.
        facade->VideoSettled(video);
        facade->world().time().setTimeScale(1.f);
      }
    }};
    Action run;
    // The chosen action is moved out and the other cleared before anything runs. After "1", a
    // second "1" or a late "0" finds both empty. Any other code runs nothing, yet the scope guard
    // still ends the wait and restores time.
    if (code == "1") run = std::exchange(video->success, {}), video->fail = {};
    else if (code == "0") run = std::exchange(video->fail, {}), video->success = {};
    if (run) run();
  };

  // A refused request still takes the handler (a late result of an older video reaches no
  // older grant), but it never played, so no result may grant it.
  if (!Online()) {
    *video = {};
    // Returns before time is stopped, so a refusal has no time scale to restore. `fail` is not run
    // either; the toast is the only answer.
    Toast(kOffline);
    return;
  }
  if (!sdk->getVideoFlag()) {
    *video = {};
    Toast(kNoVideo);
    return;
  }
  // Time must stop before the SDK is asked. The no-advert implementation answers inside ShowReward
  // and sets the scale back to 1; stopping afterwards would leave the game frozen.
  world().time().setTimeScale(0.f);
  videoTimeScale = world().time().timeScale();
  // The wait is also set before the request. Set afterwards, it would outlive an answer given
  // during the call, and 15 seconds later Update would report a video that had already been
  // settled as missing.
  WaitForVideo(video, kVideoSilenceLimit);
  // A request that never left has no result to wait for. (An implementation that answers
  // during the request, as the no-advert one does, has settled the video already.)
  if (!sdk->ShowReward() && videoWait_ && videoWait_->video == video) GiveUpVideo();
}

// There is one wait at a time, and a new one replaces the old. With the clock at 100 s, a 15 s
// limit gives a deadline of 115; a "shown" report at 104 s moves it to 224.
void SDKManager::WaitForVideo(std::shared_ptr<PendingVideo> video, double seconds) {
  videoWait_ = VideoWait{std::move(video), world().time().unscaledTimeExact() + seconds};
}

void SDKManager::HeardOfVideo(const std::shared_ptr<PendingVideo>& video, int adStatus) {
  // Reports of an older or settled video are ignored. A close report that arrives after the result
  // must not start a new wait, which would end in a false "no advert" toast.
  if (!videoWait_ || videoWait_->video != video) return;
  // Loading, a failed show and closing are not in this list: after them the player is not
  // watching, so the result is due within the short limit.
  const bool onScreen = adStatus == AdParams::AD_SHOW || adStatus == AdParams::AD_SHOW_S ||
                        adStatus == AdParams::AD_CLICK || adStatus == AdParams::AD_REWARD;
  WaitForVideo(video, onScreen ? kVideoOnScreenLimit : kVideoSilenceLimit);
}

void SDKManager::VideoSettled(const std::shared_ptr<PendingVideo>& video) {
  if (videoWait_ && videoWait_->video == video) videoWait_.reset();
}

// Runs neither `success` nor `fail`. The actions are emptied through the shared pointer, which the
// stored result handler also holds, and this must come before the wait, and with it the pointer,
// is reset.
void SDKManager::GiveUpVideo() {
  if (!videoWait_) return;
  *videoWait_->video = {};  // a late result grants nothing
  // Without this, Update would find the deadline passed again on the next frame and repeat the
  // toast.
  videoWait_.reset();
  world().time().setTimeScale(1.f);
  Toast(kNoVideo);
}

// Simpler than ShowReward: game time keeps running, there is no deadline, and a refusal shows no
// toast and runs nothing.
void SDKManager::ShowHidenVideo(Action success, Action fail) {
  Record("ShowHidenVideo");
  VexaSDKInterface* sdk = _vexaSDKInterface();
  if (!sdk) return;
  struct Pending {
    Action success, fail;
  };
  auto pending = std::make_shared<Pending>(Pending{std::move(success), std::move(fail)});
  // Uses the same OnRewardVideo slot as ShowReward, so a result goes to whichever of the two was
  // requested last. As there, the first "1" or "0" uses up both actions.
  sdk->OnRewardVideo = [pending](const std::string& code) {
    Action run;
    if (code == "1") run = std::exchange(pending->success, {}), pending->fail = {};
    else if (code == "0") run = std::exchange(pending->fail, {}), pending->success = {};
    if (run) run();
  };
  if (Online() && sdk->getHiddenVideoFlag())
    sdk->ShowHiddenVideo();
  else
    *pending = {};  // not shown: no result may grant it
}

// The handlers are stored even when no interstitial is ready. In that case nothing is asked, and
// the caller is not told.
void SDKManager::ShowInters(Action closesuccess, Action onLoad, Action onLoadSucess, Action onLoadFailed,
                            Action onAdShow, Action onAdShowSuccess, Action onAdShowFailed,
                            Action onAdClicked, Action OnAdClosed, Action OnAdReward) {
  Record("ShowInters");
  VexaSDKInterface* sdk = _vexaSDKInterface();
  if (!sdk) return;
  sdk->OnIntersResult = StatusRoute("ShowInters", AdParams::AD_TYPE_INTERSTITIAL,
                                    {std::move(onLoad), std::move(onLoadSucess), std::move(onLoadFailed),
                                     std::move(onAdShow), std::move(onAdShowSuccess), std::move(onAdShowFailed),
                                     std::move(onAdClicked), std::move(OnAdClosed), std::move(OnAdReward)});
  sdk->OnIntersClose = [closesuccess = std::move(closesuccess)](const std::string& code) {
    // `closesuccess` is not used up, so each "106" runs it again; other codes are ignored.
    if (code == "106") VexaSDKInterface::Call(closesuccess);
  };
  if (sdk->getIntersFlag()) sdk->ShowInters();
}

void SDKManager::ShowBanner(const std::string& msg, Action onAdClicked, Action OnAdClosed) {
  Record("ShowBanner", msg);
  VexaSDKInterface* sdk = _vexaSDKInterface();
  if (!sdk) return;
  // Only closing and clicking reach the caller; load and show reports of a banner are dropped
  // without a log line.
  sdk->OnBannerResult = [onAdClicked = std::move(onAdClicked), OnAdClosed = std::move(OnAdClosed)](const AdParams& p) {
    if (p.adType != AdParams::AD_TYPE_BANNER) return;
    if (p.adStatus == AdParams::AD_CLOSE) {
      VexaSDKInterface::Call(OnAdClosed);
      engine::Log::Info("======ShowBanner==========OnAdClosed=======");
    } else if (p.adStatus == AdParams::AD_CLICK) {
      VexaSDKInterface::Call(onAdClicked);
      engine::Log::Info("======ShowBanner==========onAdClicked=======");
    }
  };
  // Comes after the handler is stored but before the hide calls, so on this channel whatever is on
  // screen stays as it is.
  if (HuaweiTest()) return;
  // The previous banner is hidden as well as the native advert, so the new message starts from an
  // empty screen.
  sdk->HideBanner();
  sdk->hideBigNative();
  sdk->ShowBanner(msg);
}

void SDKManager::HidenBanner() {
  Record("HidenBanner");
  if (VexaSDKInterface* sdk = _vexaSDKInterface()) sdk->HideBanner();
}

void SDKManager::ShowBigNative(Action onLoad, Action onLoadSucess, Action onLoadFailed, Action onAdShow,
                               Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked,
                               Action OnAdClosed, Action OnAdReward) {
  Record("ShowBigNative");
  VexaSDKInterface* sdk = _vexaSDKInterface();
  if (!sdk) return;
  sdk->OnNativeResult = StatusRoute("ShowBigNative", AdParams::AD_TYPE_NATIVE,
                                    {std::move(onLoad), std::move(onLoadSucess), std::move(onLoadFailed),
                                     std::move(onAdShow), std::move(onAdShowSuccess), std::move(onAdShowFailed),
                                     std::move(onAdClicked), std::move(OnAdClosed), std::move(OnAdReward)});
  // Both reasons to refuse are checked before hiding, so a native advert that is not ready does
  // not cost the banner on screen.
  if (HuaweiTest() || !sdk->getBigNativeFlag()) return;
  sdk->hideBigNative();
  sdk->HideBanner();
  sdk->showBigNative();
}

void SDKManager::HidenBigNative() {
  Record("HidenBigNative");
  if (VexaSDKInterface* sdk = _vexaSDKInterface()) sdk->hideBigNative();
}

// Stores no handler, so the caller gets no status reports for this request.
void SDKManager::ShowBigNativeInters() {
  Record("ShowBigNativeInters");
  if (VexaSDKInterface* sdk = _vexaSDKInterface(); sdk && sdk->getNativeIntersFlag()) sdk->showNativeInters();
}

void SDKManager::ShowFloatIcon(float x, float y, Action onLoad, Action onLoadSucess, Action onLoadFailed,
                               Action onAdShow, Action onAdShowSuccess, Action onAdShowFailed,
                               Action onAdClicked, Action OnAdClosed, Action OnAdReward) {
  Record("ShowFloatIcon", {}, x, y);
  VexaSDKInterface* sdk = _vexaSDKInterface();
  if (!sdk) return;
  sdk->OnFloatIconResult = StatusRoute("ShowFloatIcon", AdParams::AD_TYPE_FLOAT_ICON,
                                       {std::move(onLoad), std::move(onLoadSucess), std::move(onLoadFailed),
                                        std::move(onAdShow), std::move(onAdShowSuccess), std::move(onAdShowFailed),
                                        std::move(onAdClicked), std::move(OnAdClosed), std::move(OnAdReward)});
  // Asked for without a readiness check; the position is passed on unchanged.
  sdk->ShowFloatIcon(x, y);
}

void SDKManager::HidenFloatIcon() {
  Record("HidenFloatIcon");
  if (VexaSDKInterface* sdk = _vexaSDKInterface()) sdk->HideFloatIcon();
}

void SDKManager::ShowSplash(Action onLoad, Action onLoadSucess, Action onLoadFailed, Action onAdShow,
                            Action onAdShowSuccess, Action onAdShowFailed, Action onAdClicked,
                            Action OnAdClosed, Action OnAdReward) {
  Record("ShowSplash");
  VexaSDKInterface* sdk = _vexaSDKInterface();
  if (!sdk) return;
  sdk->OnSplashResult = StatusRoute("ShowSplash", AdParams::AD_TYPE_SPLASH,
                                    {std::move(onLoad), std::move(onLoadSucess), std::move(onLoadFailed),
                                     std::move(onAdShow), std::move(onAdShowSuccess), std::move(onAdShowFailed),
                                     std::move(onAdClicked), std::move(OnAdClosed), std::move(OnAdReward)});
  sdk->ShowSplash();
}

// This and the next two methods make the same SDK call and differ only in the kind passed: 2 here,
// 1 for CentermutualPush, 3 for HiddenMutualPush.
void SDKManager::SelectmutualPush() {
  Record("SelectmutualPush");
  if (VexaSDKInterface* sdk = _vexaSDKInterface()) sdk->CentermutualPush(2);
}

void SDKManager::CentermutualPush() {
  Record("CentermutualPush");
  if (VexaSDKInterface* sdk = _vexaSDKInterface()) sdk->CentermutualPush(1);
}

void SDKManager::HiddenMutualPush() {
  Record("HiddenMutualPush");
  if (VexaSDKInterface* sdk = _vexaSDKInterface()) sdk->CentermutualPush(3);
}

void SDKManager::OpenMoreGame() {
  Record("OpenMoreGame");
  if (VexaSDKInterface* sdk = _vexaSDKInterface()) sdk->OpenMoreGame();
}

// ---- Sign-in ----------------------------------------------------------------------------

void SDKManager::Login() {
  Record("Login");
  VexaSDKCallback* receiver = VexaSDKCallback::InitCallback();
  // The receiver holds the sign-in state. Without a receiver the player counts as signed out and
  // the request goes ahead; LogOut reads it the same way and therefore does nothing.
  if (receiver && receiver->IsLogin) {
    engine::Log::Info("玩家已经登录");
    return;
  }
  if (VexaSDKInterface* sdk = _vexaSDKInterface()) sdk->Login();
}

void SDKManager::LogOut() {
  Record("LogOut");
  VexaSDKCallback* receiver = VexaSDKCallback::InitCallback();
  if (!receiver || !receiver->IsLogin) return;
  if (VexaSDKInterface* sdk = _vexaSDKInterface()) sdk->Logout();
}

void SDKManager::SwitchAccount() {
  Record("SwitchAccount");
  if (VexaSDKInterface* sdk = _vexaSDKInterface()) sdk->switchAccount();
}

// ---- Events, data, channel --------------------------------------------------------------

void SDKManager::UmCustomeEvent(const std::string& eventName) {
  Record("UmCustomeEvent", eventName);
  if (VexaSDKInterface* sdk = _vexaSDKInterface()) sdk->UmCustomEvent(eventName);
}

void SDKManager::UmCustomeEvents(const std::string& eventName, const std::string& str) {
  // Only the event name is recorded; `str` goes to the SDK but not into `requests`.
  Record("UmCustomeEvents", eventName);
  if (VexaSDKInterface* sdk = _vexaSDKInterface()) sdk->UmCustomEvents(eventName, str);
}

void SDKManager::QueryGameData(const std::string& url, TextCallback callback) {
  Record("QueryGameData", url);
  VexaSDKInterface* sdk = _vexaSDKInterface();
  if (!sdk) return;
  // There is one slot for query replies: a second query made before the first is answered takes
  // its reply, and the first callback is dropped.
  sdk->OnResourceResult = [callback = std::move(callback)](const std::string& msg) {
    VexaSDKInterface::Call(callback, msg);
  };
  sdk->queryGameData(url);
}

namespace {

// The archive replies are a JSON object whose "gameArchive" member is handed on as text. A
// reply of another shape reaches nobody; it is logged once.
VexaSDKInterface::CodeHandler ArchiveHandler(SDKManager::TextCallback callback) {
  return [callback = std::move(callback)](const std::string& msg) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object,
    // so it ends in the warning below instead of throwing into the caller.
    const nlohmann::json reply = nlohmann::json::parse(msg, nullptr, false);
    if (!reply.is_object() || !reply.contains("gameArchive")) {
      engine::Log::Warning("game archive reply without gameArchive: " + engine::native::LogText(msg));
      return;
    }
    const nlohmann::json& archive = reply["gameArchive"];
    // A string is handed on without its JSON quotes, anything else as compact JSON:
    // {"gameArchive":"abc"} gives abc, and {"gameArchive":{"lv":3}} gives {"lv":3}.
    VexaSDKInterface::Call(callback, archive.is_string() ? archive.get<std::string>() : archive.dump());
  };
}

}  // namespace

void SDKManager::SetGameArchive(const std::string& id, const std::string& data, TextCallback callback) {
  Record("SetGameArchive", id);
  VexaSDKInterface* sdk = _vexaSDKInterface();
  if (!sdk) return;
  // Set, get and clear share this slot, so the reply to an earlier archive operation still under
  // way would go to the latest callback. Wait for one reply before starting the next operation.
  sdk->OnGameArchiveResult = ArchiveHandler(std::move(callback));
  sdk->setGameArchive(id, data);
}

void SDKManager::GetGameArchive(const std::string& id, TextCallback callback) {
  Record("GetGameArchive", id);
  VexaSDKInterface* sdk = _vexaSDKInterface();
  if (!sdk) return;
  sdk->OnGameArchiveResult = ArchiveHandler(std::move(callback));
  sdk->getGameArchive(id);
}

void SDKManager::ClearGameArchive(const std::string& id, TextCallback callback) {
  Record("ClearGameArchive", id);
  VexaSDKInterface* sdk = _vexaSDKInterface();
  if (!sdk) return;
  sdk->OnGameArchiveResult = ArchiveHandler(std::move(callback));
  sdk->ClearGameArchive(id);
}

void SDKManager::GetBlockedWords(const std::string& str, WordsCallback callback) {
  Record("GetBlockedWords", str);
  VexaSDKInterface* sdk = _vexaSDKInterface();
  if (!sdk) return;
  sdk->OnBlockedWordsResult = [callback = std::move(callback)](bool reqSuccess, bool isContain) {
    VexaSDKInterface::Call(callback, reqSuccess, isContain);
  };
  // An empty text is sent as "default", while the record above keeps the empty text as it was
  // given.
  sdk->getBlockedWords(str.empty() ? "default" : str);
}

int SDKManager::RequestChannelValue() {
  Record("RequestChannelValue");
  VexaSDKInterface* sdk = _vexaSDKInterface();
  // 0 stands for "no implementation" and is also what the no-advert implementation returns.
  return sdk ? sdk->requestChannelValue() : 0;
}

// Only asks the SDK; the app's own Quit is called in OnDestroy. Update also comes here for the
// phone's keys, so those presses appear in `requests` too.
void SDKManager::Exit() {
  Record("Exit");
  if (VexaSDKInterface* sdk = _vexaSDKInterface()) sdk->Exit();
}

// ---- The iOS services: handed to the iOS bridge, which has no native side in this build ----

void SDKManager::CloudUpload(const std::string& key, const std::string& value) {
  // The key is recorded but the value is not.
  Record("CloudUpload", key);
  if (IOSSDKManager* ios = IOSSDKManager::Instance()) ios->SetUpKeyValueICloudStoreWithKey(key, value);
}
std::string SDKManager::Cloudload(const std::string& key) {
  Record("Cloudload", key);
  IOSSDKManager* ios = IOSSDKManager::Instance();
  // With no bridge the result is an empty string.
  return ios ? ios->GetKeyValueICloudStoreWithKey(key) : std::string();
}
void SDKManager::Rate(const std::string& appId) {
  Record("Rate", appId);
  if (IOSSDKManager* ios = IOSSDKManager::Instance()) ios->ShowRating(appId);
}
void SDKManager::UmCustomEventIOS(const std::string& eventName, const std::string& json) {
  Record("UmCustomEventIOS", eventName);
  if (IOSSDKManager* ios = IOSSDKManager::Instance()) ios->ReportCustomEvents(eventName, json);
}
void SDKManager::GameCenter() {
  Record("GameCenter");
  if (IOSSDKManager* ios = IOSSDKManager::Instance()) ios->GameCenter();
}
void SDKManager::ShowAchievementUI() {
  Record("ShowAchievementUI");
  if (IOSSDKManager* ios = IOSSDKManager::Instance()) ios->ShowAchievementUI();
}
void SDKManager::SetAchievementProgress(const std::string& achievementId, float progress) {
  Record("SetAchievementProgress", achievementId);
  if (IOSSDKManager* ios = IOSSDKManager::Instance()) ios->SetAchievementProgress(achievementId, progress);
}

// Exposes the counters by name. They ask the implementation, not `requests`, so a reward video
// refused offline raises Count("ShowReward") but not rewardVideos.
const engine::FieldTable* SDKManager::fields() const {
  const auto reached = [](const char* operation) {
    return [operation](const SDKManager&) {
      // Looked up at each read because the implementation can be replaced or released; with any
      // other implementation, or none, the counter reads 0.
      const SDKInterfaceNoAd* noAd = NoAd();
      return noAd ? noAd->Total(operation) : std::int64_t{0};
    };
  };
  // Built on the first call and shared by all instances. The getters keep only a pointer to the
  // operation name, so pass string literals, spelled as the implementation records them:
  // "showBigNative", not the facade's "ShowBigNative".
  static const engine::FieldTable table =
      engine::FieldTable::Of<SDKManager>()
          .Add("videoTimeScale", &SDKManager::videoTimeScale)
          .AddGetter("timeScale", [](const SDKManager& m) { return m.world().time().timeScale(); })
          .AddGetter("interstitials", reached("ShowInters"))
          .AddGetter("rewardVideos", reached("ShowReward"))
          .AddGetter("banners", reached("ShowBanner"))
          .AddGetter("nativeAdverts", reached("showBigNative"));
  return &table;
}
