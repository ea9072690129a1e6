// The game manager's start-up and main loop: the 25 start-up steps, the loading sequence,
// entering the start screen, the title loops, the per-frame work and the registration with
// the client event bus.
#include <algorithm>
#include <string>
#include <string_view>

#include "actors/ai_movement.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/log/log.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "game/settings_store.h"
#include "levels/level_manager.h"
#include "levels/level_set.h"
#include "levels/level_task_manager.h"
#include "progress/charater_manager.h"
#include "progress/progress_record.h"
#include "progress/save_and_load.h"
#include "progress/stored_keys.h"
#include "sdk/event_manager.h"
#include "sdk/sdk_manager.h"

namespace {

// Awake and OnDestroy both walk this list, so registrations and removals match. A type added here
// also needs a case in OnClientEventHandler, or its events fall into the default and do nothing.
constexpr ClientEventType kHandledEvents[] = {
    ClientEventType::OnHidenRewad,
    ClientEventType::OnHidenRewardByAD,
    ClientEventType::OnSeekReward,
};

// A scene singleton the start-up calls is missing: its step is passed over, with one error line.
template <class T>
T* Required(T* instance, std::string_view name) {
  if (!instance) engine::Log::Error(std::string("GameManagerH start-up: no ") + std::string(name) + " in the scene");
  return instance;
}

std::string LevelCaption(std::int32_t mainLevel) { return "关卡 " + std::to_string(mainLevel); }

// Main levels above which the extra hiders 0..3 join.
constexpr std::int32_t kExtraHiderThresholds[] = {5, 10, 15, 20};

}  // namespace

void GameManagerH::Awake() {
  ConnectSdk();
  for (ClientEventType type : kHandledEvents) EventManager::Instance()->RegisterClientEventListener(type, this);
}

void GameManagerH::OnDestroy() {
  for (ClientEventType type : kHandledEvents) EventManager::Instance()->UnRegisterClientEventListener(type, this);
  // Cleared only if it still points here, so that destroying an older manager does not wipe out a
  // newer one's entry.
  if (instanc == this) instanc = nullptr;
}

void GameManagerH::OnClientEventHandler(ClientEventType type, const ClientEventArgs&) {
  switch (type) {
    case ClientEventType::OnHidenRewad: OnHideReward(); break;
    case ClientEventType::OnHidenRewardByAD: OnHideRewardByAD(); break;
    case ClientEventType::OnSeekReward: OnSeekReward(); break;
    default: break;
  }
}

// The order of the steps matters: the stored slot is read before the layout is opened, the layout
// is opened before the characters are placed, and the save is loaded before the extra hiders are
// chosen by main level.
void GameManagerH::Start() {
  engine::StoredSettings& settings = SettingsOf(world());
  GameData* data = gameData ? &gameData->record : nullptr;

  // 1-3: the seeker chosen in the record is shown and becomes this run's seeker.
  if (CharaterManager* shop = Required(CharaterManager::Instance, "CharaterManager")) {
    shop->AfterUnlock();
    if (data) {
      shop->StartPlayerSet(data->Enemy_No);
      // An Enemy_No outside the list gives null, and Enemy_Player then stays as the scene set it.
      if (engine::GameObject* seeker = ops::At(shop->NewCharcter, data->Enemy_No)) {
        shop->CurrentCracter = seeker;
        Enemy_Player = seeker;
      }
    }
  }

  // 4-8
  ops::ScaleTo(Titel, 0.f, 0.5f);
  if (data) {
    // A first reading, for the caption shown while the rest starts up; LoadData may replace the
    // record, so the same is done again after it.
    ReadBack(settings, StoredKeys::MainLevel, data->LevelNoMain);
    ops::SetText(LevelText, LevelCaption(data->LevelNoMain));
  }
  ops::FadeTo(StartBG, 0.f, 0.2f);
  TitelAni();
  ops::ScaleTo(SelectButton, 0.f, 0.5f).SetEase(engine::Ease::OutSine);

  // 9-14
  instanc = this;
  world().ClearOnTeardown(instanc);
  LodingScreen();
  UpdateMoneyText();
  ReadBack(settings, StoredKeys::Key, Key);
  ops::SetText(KeyText, std::to_string(Key));
  ops::SetText(EnemyScoreText, std::to_string(EnemyScore));
  // Has to come before LvelOpen, which lays out the slot held in LevelNo.
  ReadBack(settings, StoredKeys::LevelNo, LevelNo);

  // 15-19: the layout of slot LevelNo, the characters on their start points, the pickups.
  if (LevelManagerH* levels = Required(LevelManagerH::Instance, "LevelManagerH")) levels->LvelOpen();
  LevelSet* placement = Required(LevelSet::instance, "LevelSet");
  if (placement) placement->SetPlayerPosition();
  ops::SetActiveAll(Open_Box, false);
  if (placement) placement->Coin_Active();
  CompleteLevel();

  // 20-21: the stored main level wins over the one the save file brought.
  if (SaveAndLoad* saves = Required(SaveAndLoad::instance, "SaveAndLoad")) saves->LoadData();
  if (data) {
    // NextButton saves the record before it moves the counter on. After leaving main level 7 the
    // save file holds 7 and the store 8, so without this second reading the player would be put
    // back one level.
    ReadBack(settings, StoredKeys::MainLevel, data->LevelNoMain);
    ops::SetText(LevelText, LevelCaption(data->LevelNoMain));
  }

  // 22-23
  BonesLevel();
  Game_Start = true;

  // 24: extra hiders by main level; a hider already in AiPlayer is not added again.
  const std::int32_t mainLevel = data ? data->LevelNoMain : 0;
  for (std::size_t k = 0; k < std::size(kExtraHiderThresholds); ++k) {
    // A threshold test, unlike the exact match in NextButton, because the app may start at any
    // level: main level 12 brings in hiders 0 and 1 together. Level 5 adds none and level 6 the
    // first, as in NextButton.
    if (mainLevel <= kExtraHiderThresholds[k]) continue;
    engine::GameObject* hider = ops::At(AiPlayerIncrement, static_cast<long long>(k));
    if (!hider) continue;
    hider->SetActive(true);
    if (AiMovement* movement = hider->GetComponent<AiMovement>()) ops::SetActive(movement->playerTarget, true);
    if (std::find(AiPlayer.begin(), AiPlayer.end(), ObjectRef(hider)) == AiPlayer.end()) AiPlayer.push_back(hider);
  }

  // 25
  if (LevelTaskManager* tasks = Required(LevelTaskManager::instance, "LevelTaskManager")) tasks->TaskApply();
}

void GameManagerH::Update() {
  // The sky turns 5 degrees per second of real time.
  if (auto& sky = world().System<engine::Sky>(); sky.material)
    sky.material->SetFloat("_Rotation", world().time().realtimeSinceStartup() * 5.f);
  // Runs each frame from the win until the next-level press clears `win`.
  if (win) RewardButton();
  // Multiplying by deltaTime makes Speed a rate in degrees per second, whatever the frame rate.
  if (Is_Unlock && RotateObject)
    RotateObject->transform().Rotate(engine::Vec3(0.f, 0.f, world().time().deltaTime() * Speed));
}

void GameManagerH::LodingScreen() {
  engine::Log::Info("显示加载界面");
  ops::SetActive(LodingScreen_Panel, true);
  StartCoroutine(LoadingImages());
  if (!loding) return;
  // The slider's 4 s are the length of the loading screen: it is the tween's end, not a finished
  // load, that closes the panel and enters the start screen.
  engine::TweenSlider(*loding, 1.f, 4.f)
      .SetEase(engine::Ease::OutBack)
      .SetSnapping(false)
      .OnComplete([self = engine::Ref<GameManagerH>(this)] {
        // The manager may be destroyed while the tween runs, so the callback holds a Ref and
        // checks it rather than using `this`.
        if (!self) return;
        ops::SetActive(self->CmVcm1, true);
        ops::SetActive(self->LodingScreen_Panel, false);
        // Brings back the background that Start faded to 0.
        ops::FadeTo(self->StartBG, 1.f, 0.5f);
        self->TepToStart();
      });
}

engine::Routine GameManagerH::LoadingImages() {
  ops::SetActiveAll(loadingImages, false);
  // The images appear at 0.5, 1 and 1.5 s, well within the 4 s of the slider. A shorter list is
  // passed over by At, and entries after the third stay hidden.
  for (long long i = 0; i < 3; ++i) {
    co_yield engine::Wait(0.5f);
    if (engine::GameObject* image = ops::At(loadingImages, i)) image->SetActive(true);
  }
}

// The title's completion belongs to this entry: after a later entry, or once the start screen
// was left, it does nothing (it would show the start camera, the floating icon and grow the role
// buttons over a match, and hide the power-ups of one).
void GameManagerH::TepToStart() {
  engine::Log::Info("开始游戏");
  const std::uint32_t entry = ++startScreenEntry_;
  startScreenUp_ = false;
  if (SDKManager* sdk = SDKManager::Instance()) sdk->ShowBanner("0");
  HidenWinPanel();
  ops::ScaleTo(Titel, 0.f, 0.5f)
      .SetEase(engine::Ease::InOutBounce)
      .OnComplete([self = engine::Ref<GameManagerH>(this), entry] {
        if (!self || self->startScreenEntry_ != entry) return;
        ops::SetActive(self->TapToSatrtImg, false);
        self->StartCoroutine(self->ShowSelectButton(entry));
        if (SDKManager* sdk = SDKManager::Instance()) sdk->ShowFloatIcon(0.05f, 0.15f);
        ops::SetActive(self->CmVcm1, true);
        EventManager::Instance()->DispatchClientEvent(ClientEventType::HidenProp, EmptyClientEventArgs());
      });
}

// Under the key popup the buttons stay away: closing the popup enters the start screen anew.
engine::Routine GameManagerH::ShowSelectButton(std::uint32_t entry) {
  co_yield engine::Wait(1.f);
  if (entry != startScreenEntry_ || keyPopUpUp_) co_return;
  ops::ScaleTo(SelectButton, 1.f, 0.5f).SetEase(engine::Ease::InOutBounce);
  startScreenUp_ = true;
  if (StartCanvas) StartCanvas->interactable = true;
}

bool GameManagerH::StartScreenUp() const { return startScreenUp_ && !keyPopUpUp_ && !levelSettingUp_; }

bool GameManagerH::TakeRolePress() {
  if (!StartScreenUp()) return false;
  LeaveStartScreen();
  return true;
}

void GameManagerH::LeaveStartScreen() {
  ++startScreenEntry_;
  startScreenUp_ = false;
  if (StartCanvas) StartCanvas->interactable = false;
}

void GameManagerH::TitelAni() {
  // Endless tweens do not finish by themselves, so the handle is tested first: a second call does
  // not stack another loop on the same object. The glow swings between its starting scale and
  // 0.95, one second each way.
  if (Glow.empty() && TitelGlow)
    Glow = engine::TweenScale(TitelGlow->transform(), engine::Vec3(0.95f), 1.f).SetLoops(-1, engine::LoopType::Yoyo);
  // Slides to x = 500 in 3 s, then jumps back to its starting x and runs again in the same
  // direction.
  if (Line.empty() && TitelLine)
    Line = engine::TweenLocalX(TitelLine->transform(), 500.f, 3.f)
               .SetEase(engine::Ease::OutSine)
               .SetSnapping(false)
               .SetLoops(-1, engine::LoopType::Restart);
}
