#pragma once
// GameManagerH: the scene-wide behaviour that drives the game, reached through
// GameManagerH::instanc. Every other behaviour calls it for scores, coins, keys, wins and
// game overs; it calls back into the actors to start, stop and reset them.
//
// Its members are defined by topic:
//   game/startup.cpp          start-up, loading and start screens, title loops, per-frame work,
//                             client-event registration
//   game/hud.cpp              balance texts, coin count-up, completion marks, haptic pulse
//   game/match_score.cpp      the score of a running match: coins, keys, catches, revivals
//   game/match_outcome.cpp    win and game over: stopping the match, the screens' sequences,
//                             the settlement (PushGame) and the reset for the next match (Resat)
//   game/level_transitions.cpp  next level, restart and skip
//   game/win_rewards.cpp      win-screen multiplier meter
//   game/game_manager_fields.cpp   the fields the scene sets, by name
//   levels/special_levels.cpp bonus and boss levels, hiders to catch, the match intro and the
//                             special-level announcements
//   levels/role_offers.cpp    role reward offers
//   progress/key_chest.cpp    key icons and the key popup
//   progress/skin_progress.cpp  skin progress of a win and the unlock display
//
// Rules a reader would not guess:
// - Fields marked (scene) are set on the scene object and never assigned by the code.
// - Every stored-settings read passes the field's current value as the default, so a key
//   that is missing leaves the value in memory as it was.
// - The start-up runs in Start and uses the level manager's and the player's instances,
//   which register in their own Start: those behaviours sort before this one
//   (kSingletonsFirst). The other singletons it calls register at creation.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/effects/effects.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/reward_type.h"
#include "sdk/client_event.h"

class ProgressRecord;
class HideAndSeekSelect;
class Timer;
class SkinManager;
class FloatingJoystick;

class GameManagerH : public engine::Behaviour, public IClientEventListener {
 public:
  using ObjectRef = engine::Ref<engine::GameObject>;
  using ObjectList = std::vector<ObjectRef>;

  // Execution order of the behaviours whose Start registers an instance that this
  // behaviour's start-up uses (LevelManagerH, Player); this behaviour keeps the default 0.
  static constexpr int kSingletonsFirst = -100;

  // ---- The single instance: assigned at step 9 of the start-up ----
  static inline GameManagerH* instanc = nullptr;

  // ---- Shared objects (scene), except Enemy_Player ----
  engine::Ref<ProgressRecord> gameData;  // the record SaveAndLoad loads and saves
  engine::Ref<::HideAndSeekSelect> hideAndSeekSelect;
  engine::Ref<::Timer> timer;  // `timer` and `timerscript` both name the match timer
  engine::Ref<::Timer> timerscript;
  engine::Ref<SkinManager> skinManager;  // `skinManager` and `Skin` both name the skin shop
  engine::Ref<SkinManager> Skin;
  engine::Ref<FloatingJoystick> joystick;
  ObjectRef Player_Main;
  ObjectRef Enemy_Player;  // the seeker of this app run: start-up step 3 and the seeker shop
  ObjectRef Enemy_2;       // the second seeker of boss levels

  // Progress widgets of one skin or prop (shown on the win screen).
  struct SkinProgressWidget {
    ObjectRef FillObject;  // the bar the win fills
    engine::Ref<engine::Image> FillImg{};      // the bar's fill on the win screen
    engine::Ref<engine::Image> SkinFillImg{};  // the fill on the item's shop button
    ObjectRef FillCompletPopupImg{};           // the item's picture on the unlock display
    bool isUnlock = false;                   // not used
  };
  struct SkinProgressWidgets {
    std::vector<SkinProgressWidget> Skin;
    std::vector<SkinProgressWidget> Props;
  };
  SkinProgressWidgets skinData;  // (scene)

  // ---- Counters; LevelNo, Key and EnemyScore keep their scene values until read ----
  std::int32_t LevelNo = 0;          // slot 1..10 of the cycle of ten; stored "LevelNo"
  std::int32_t Key = 0;              // keys held, 0..3; stored "Key"
  std::int32_t EnemyScore = 0;       // hiders still to be caught in this match
  std::int32_t wincoin = 0;          // coins collected in this match; stored "CoinDis"
  std::int32_t DieScoreDis = 0;      // hiders caught in this match; stored "DieScore"
  std::int32_t Crose_Img_Count = 0;  // cross marks shown over hider icons
  std::int32_t SaveCount = 0;        // AI hiders brought back to life by the player
  float Speed = 0.f;                 // (scene) turn rate of RotateObject, degrees per second

  // ---- Flags ----
  bool Game_Start = false;     // the start-up has finished
  bool GamePlay = false;       // a match is running
  bool win = false;            // the win screen is up; the multiplier meter runs every frame
  bool Is_BonesLevel = false;  // bonus level
  bool Is_BoseLevel = false;   // boss level
  bool Is_CoinSpown = false;   // collected coins come back
  bool Skip_Satrt = false;     // a level skip is being carried out
  bool Is_Unlock = false;      // the skin or prop unlock display is up
  bool Vibe = true;            // haptics on

  // ---- Settings menu, sound and vibration toggles, rating panel (scene) ----
  engine::Ref<engine::CanvasGroup> SettingMenu;  // shown and hidden by its group alpha
  ObjectRef SettingBg;                           // the dimmed background behind the menu
  engine::Ref<engine::CanvasGroup> Main_Bg;      // the start screen's main panel
  ObjectRef SoundOn;   // shown while the sound is muted
  ObjectRef SoundOff;  // shown while the sound plays
  std::vector<engine::Ref<engine::AudioSource>> Audio;  // every source the sound toggle mutes
  ObjectRef VibrationOn;   // shown while haptics are off
  ObjectRef VibrationOff;  // shown while haptics are on
  ObjectRef Rate;          // the rating panel, shown by scaling it to 1
  std::int32_t rat = 0;    // the rating panel opens only while this is 3, and then once

  // ---- Reward kind: what the next reward video or role offer grants ----
  RewardType rewardType = RewardType::None;

  // ---- Lists (scene contents unless said otherwise) ----
  ObjectList AiPlayer;            // AI hiders of the matches; grows by the extra hiders
  ObjectList AiPlayerIncrement;   // four extra hiders, joining above main level 5, 10, 15, 20
  ObjectList CroseImgActiveList;  // hider icons of the in-match HUD
  ObjectList Crose_Img;           // cross marks over the icons of caught hiders
  ObjectList TempImg;             // icons withdrawn when a caught hider comes back (run time)
  ObjectList complete_Img;        // progress marks of the current cycle of ten levels
  ObjectList loadingImages;       // the three images of the loading screen
  ObjectList Open_Box;            // chest state objects
  ObjectList Keys;                // key pickups placed in the level
  ObjectList DadBody;             // dead bodies of caught AI hiders (run time)

  // ---- Loading screen (scene) ----
  ObjectRef LodingScreen_Panel;
  engine::Ref<engine::Slider> loding;  // progress 0..1

  // ---- Start screen (scene) ----
  engine::Ref<engine::CanvasGroup> StartCanvas;
  engine::Ref<engine::CanvasGroup> StartBG;
  // The title the start-up and the start screen shrink away; the win screen's title as well.
  ObjectRef Titel;
  ObjectRef TitelGlow;
  ObjectRef TitelLine;
  ObjectRef TapToSatrtImg;
  ObjectRef SelectButton;  // the role selection buttons
  ObjectRef SettingButton;
  engine::Ref<engine::Text> LevelText;  // "关卡 " and the main level number

  // ---- Cameras (scene) ----
  ObjectRef MainCam;  // overview camera, shown outside matches
  ObjectRef CmVcm1;   // follow-camera object of the start screen

  // ---- In-match HUD (scene) ----
  ObjectRef TargetPenal;
  engine::Ref<engine::CanvasGroup> GamePlayBg;
  ObjectRef playBg;
  ObjectRef Timer;  // the timer display object
  engine::Ref<engine::Text> EnemyScoreText;  // hiders left
  engine::Ref<engine::Text> KeyText;         // keys held

  // ---- Coin balance texts (scene), all showing gameData.Money ----
  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::Text> BonesCoinText;
  engine::Ref<engine::Text> WincoinText;
  engine::Ref<engine::Text> PlayAriaMonyText;

  // ---- Unlock display and sounds (scene) ----
  ObjectRef RotateObject;  // turns about its local z while Is_Unlock
  // Skin progress and the unlock display (scene, except the run-time ones)
  engine::Ref<engine::Image> TempSkinImg;  // run time: the bar this win fills
  engine::Ref<engine::CanvasGroup> FillCompletePopup;  // the unlock display
  engine::Ref<engine::RectTransform> SkinTitel;
  engine::Ref<engine::RectTransform> PropsTitel;
  ObjectRef SkinListObject;
  ObjectRef PropsListObject;
  ObjectRef SkinFreeButton;
  ObjectRef PropsFreeButton;
  ObjectRef NoThanksButton;
  engine::Ref<engine::ParticleSystem> UnlockParti;
  ObjectRef SkinMainObject;  // the skin progress display; hidden for good once the last is full
  engine::Tween Button_Zoom;  // run time: the free button's pulse
  engine::Tween Item_Ani;     // run time: the item picture's bob
  bool UnlockAnswered = false;  // run time: the unlock display was answered (free or declined)
  // The skin shop screen (scene)
  ObjectRef Light;
  ObjectRef skinCanvas;
  ObjectRef skinPopup;
  ObjectRef ButtonBG;
  engine::Ref<engine::AudioSource> My_Sound;
  std::string Win_Sound;   // clip names
  std::string Lose_Sound;

  // ---- Title loops: created once and kept ----
  engine::Tween Glow;
  engine::Tween Line;

  // ---- Win screen (scene) ----
  ObjectRef WinBg;      // holder
  ObjectRef GameWinBg;  // panel
  ObjectRef Kill;
  ObjectRef Collect_Coin;
  ObjectRef Multi;  // multiplier panel
  ObjectRef Next_Button;
  engine::Ref<engine::ParticleSystem> WinParti;
  ObjectRef objNextBtn;  // hidden at every Next
  engine::Ref<engine::Text> LevelCoinCollect;  // coins of this match
  engine::Ref<engine::Text> LevelDieScoreDis;  // hiders caught in this match

  // ---- Game-over screen (scene) ----
  ObjectRef OverBg;      // holder
  ObjectRef GameOverBg;  // panel
  ObjectRef killd;       // first caption pair: caught (hide role) / failed (seek role)
  ObjectRef faile;
  ObjectRef Killd2;      // second caption pair, the same by role
  ObjectRef faile2;
  ObjectRef SkipButton;
  ObjectRef Play_Button_Game_Over;  // restart

  // ---- Special-level announcements (scene) ----
  ObjectRef BonesLevelPopup;
  ObjectRef BoseLevelPopup;

  // ---- Key popup (scene) ----
  ObjectRef KeyPopUpBg;
  ObjectRef KeyPopUpScreen;

  // ---- Coin flights of the win screen (run time) ----
  std::vector<engine::Vec3> Coin_For_Move_Pos;
  std::vector<engine::Vec3> Coin_For_Move_Pos_RewardVideo;

  // ---- Win-screen multiplier meter ----
  engine::Tween Metar_Tween;       // the needle's sweep
  ObjectRef nidle;                 // (scene) the needle; moves along its local x
  std::int32_t counter = 0;        // multiplier index: the multiplier is counter + 1
  std::int32_t rewardMoneyAmount = 0;
  engine::Ref<engine::Text> rewardAmountText;  // (scene)

  // ---- Chest prizes ----
  std::vector<std::int32_t> coinlist;  // (scene) possible coin prizes of a box
  std::int32_t Getcoins = 0;           // index in coinlist of the last prize drawn

  // ---- Key icons, chest and the multiplier video's coin flight ----
  ObjectList KeyImg;          // (scene) the three key icons of the match HUD
  ObjectList KeyPopupKeyImg;  // (scene) the three key icons of the key popup
  ObjectRef KeyButton;        // (scene) key badge, popped for 2 s at every icon refresh
  ObjectRef ChestScreen;      // (scene) the chest with its boxes
  engine::Ref<engine::Button> GetButton;  // (scene) reward video for three more keys
  std::int32_t o = 0;  // boxes opened since the board was last reset; not stored
  ObjectList Coin_For_Move_RewardVideo;   // (scene) coin images that fly to the balance
  ObjectRef LastPoint;                    // (scene) where they fly to
  engine::Ref<engine::ParticleSystem> CoinMoveParti;  // (scene) played once per coin
  std::int32_t M = 0;  // the current count-up step

  // ---- Lifecycle and client events (game/startup.cpp) ----
  void Awake() override;       // registers for OnHidenRewad, OnHidenRewardByAD, OnSeekReward
  void Start() override;       // the start-up
  void Update() override;      // the per-frame work
  void OnDestroy() override;   // unregisters the same three
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) override;

  // ---- Loading and start screens (game/startup.cpp) ----
  void LodingScreen();
  void TepToStart();
  void TitelAni();

  // ---- The start screen's gate (game/startup.cpp) ----
  // The start screen is up from the moment the role buttons of its latest entry begin to grow
  // until it is left, and takes role presses only while it is up, no key popup is over it and
  // no Next, skip or restart is still setting the level up. Every entry and every leave starts
  // a new generation: what an earlier entry scheduled (the title's completion, the buttons'
  // growth) then does nothing, so two entries in a row grow the buttons once.
  bool StartScreenUp() const;
  // A role button's press: true when the start screen takes it, which leaves the start screen
  // (one role press per start screen); false when nothing is to happen.
  bool TakeRolePress();
  // The start screen is left (a role taken, the key popup or the settings menu over it): from
  // now until its next entry's buttons grow, nothing on the start panel takes a press.
  void LeaveStartScreen();

  // ---- Balance, completion marks, haptics (game/hud.cpp) ----
  void UpdateMoneyText();
  void CompleteLevel();
  engine::Routine Show_Text(std::int32_t coin);
  void TextMove(engine::Text& text);
  void Vibration();

  // ---- Match score (game/match_score.cpp) ----
  // A coin object carries a Coins behaviour; one without counts nothing.
  void CollectCoin(engine::GameObject& coin);
  void WinCoinDesplay(engine::GameObject& coin);
  void CollectKey();
  void EnemyScoreLos();
  void AiPlayeReSpown();

  // ---- Match outcome (game/match_outcome.cpp) ----
  void GameWin();
  void GameOver();
  void PushGame();
  void DadBodyDestroy();
  void ResatEnemyAiPlayer();
  void HidenWinPanel();
  void Resat();
  engine::Routine GameWinStart();
  engine::Routine GameOverStrat();

  // ---- Level transitions (game/level_transitions.cpp) ----
  void OnNextLevelBtnClick();  // the win screen's Next button
  void NextButton();
  engine::Routine Next();
  engine::Routine StartNestIfUnlockIstrue();
  void RestartScene();         // the game-over screen's restart button
  engine::Routine RestsrtCall();
  void OnSkipButtonClick();    // the game-over screen's skip button
  engine::Routine SkipCall();

  // ---- Special levels and the match intro (levels/special_levels.cpp) ----
  void BonesLevel();
  void Enemy();
  void HideAndSeekSelect();
  engine::Routine HideAndSeek();
  engine::Routine BonesLevelPopUpShow();
  engine::Routine BoseLevelPopUpShow();

  // ---- Keys (progress/key_chest.cpp) ----
  void KeyImgOpen();
  void KeyPopUpOpen();
  void CloseKeyPopUp();  // the key popup's close button
  // Chest and extra keys: a box opened with no key left, or an already open box, opens
  // nothing (progress/key_chest.cpp).
  void KeyPopUp();
  void OpenBox(engine::GameObject& Img);
  void OnExtraKey();
  void KeyRward();
  engine::Routine KeyBadge();

  // ---- Skin progress (progress/skin_progress.cpp) ----
  void Refesh_SkinNo();
  void FillSkin();
  engine::Routine UnlockBgOpen();
  // The unlock display's buttons, the shop's progress fills, and the skin shop screen
  void WinScreenSkinUnlock();   // free button of a skin: reward video, then the skin
  void WinScreenPropsUnlock();  // free button of a prop
  void UnlockBgCloseCall();     // no-thanks button
  engine::Routine UnlockBgClose();
  // What a completed free-unlock video does (also the dispatcher's two free-unlock kinds).
  void CompleteWinScreenUnlock(bool prop);
  void SkinFillImgVeluSet();
  void OnSkinButtonClick();   // the start screen's shop button
  void OnSkinCloseButton();   // the shop's close button

  // ---- Store review (progress/settings_menu.cpp) ----
  void GoogleRate_Us();

  // ---- Settings menu, sound, vibration and rating (progress/settings_menu.cpp) ----
  // Bound to buttons of the start screen and its settings menu.
  void SttingMenuOpen();
  void SttingMenuClose();      // ends on the start screen (TepToStart)
  void SoundOffOn(bool on);    // true: mute every source in Audio; false: unmute them
  void VibrationOnOff(bool vibe);  // true: haptics off; false: on, felt as a warning pulse
  void RateUsOpen();
  void RateUsClose();
  void RAteUSButton();  // no effect: this build has no store to rate in
  void OpenURL();       // no effect: this build opens no address

  // ---- Role reward offers (levels/role_offers.cpp) ----
  void OnHideReward();
  void OnHideRewardByAD();
  void OnSeekReward();
  // The offers the start screen's role buttons call, the power's delayed start of the offer
  // with video, and the game's side of the SDK hooks (set at creation).
  void HideReward();
  void HideRewardByAD();
  void SeekReward();
  engine::Routine Wait();
  static void ConnectSdk();

  // ---- Win-screen rewards and the reward dispatcher (game/win_rewards.cpp) ----
  void RewardButton();
  void Metar();
  void GiveReward();  // grants what `rewardType` names, after a completed reward video
  // The skin and prop kinds of the dispatcher (Prop, Skin, WinScreenProps, WinScreenSkin):
  // grants `kind` and says true, or says false for any other kind
  // (progress/skin_progress.cpp).
  bool GiveSkinReward(RewardType kind);
  // The multiplier video and the coin flight (game/win_rewards.cpp). The button's video is
  // granted once per win: it acts only while the meter is live.
  void OnMoneyRewardButtonClick();
  void ShowRewardedAd(RewardType kind);
  void GameMoneyDataSave();
  engine::Routine RewardCoin_Move();
  engine::Routine ShowRewardCoin(std::int32_t coin);

  const engine::FieldTable* fields() const override;

 private:
  engine::Routine LoadingImages();
  engine::Routine CloseKeyPopUpSteps();
  void FadeInStartScreen();  // the start panel fades in, then the start screen is entered
  bool keyPopUpClosing_ = false;  // the close button was pressed; the popup is going
  engine::Routine ShowSelectButton(std::uint32_t entry);
  std::uint32_t startScreenEntry_ = 0;  // the start screen's generation (StartScreenUp)
  bool startScreenUp_ = false;          // the latest entry's role buttons have begun to grow
  bool keyPopUpUp_ = false;             // the key popup (and the chest) is over the start screen
  bool levelSettingUp_ = false;         // a Next, skip or restart has not reached its Resat yet
  // The four balance texts show gameData.Money.
  void WriteBalance();
};
