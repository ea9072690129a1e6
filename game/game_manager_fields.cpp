// The game manager's fields by the names the game gives them: the scene sets its references,
// lists and values through this table, and scripts read the run-time state by the same names.
// The tween handles and the chest prize list are not listed (no field kind holds them); the
// skin progress widgets (skinData) are set by the scene loader's own field kind.
#include "actors/floating_joystick.h"
#include "engine/audio/audio.h"
#include "engine/haptics/haptics.h"
#include "actors/timer.h"
#include "game/game_manager.h"
#include "levels/hide_and_seek_select.h"
#include "progress/progress_record.h"
#include "progress/skin_manager.h"

const engine::FieldTable* GameManagerH::fields() const {
  using G = GameManagerH;
  static const engine::FieldTable table = engine::FieldTable::Of<G>()
      // shared objects
      .Add("gameData", &G::gameData)
      .Add("hideAndSeekSelect", &G::hideAndSeekSelect)
      .Add("timer", &G::timer)
      .Add("timerscript", &G::timerscript)
      .Add("skinManager", &G::skinManager)
      .Add("Skin", &G::Skin)
      .Add("joystick", &G::joystick)
      .Add("Player_Main", &G::Player_Main)
      .Add("Enemy_Player", &G::Enemy_Player)
      .Add("Enemy_2", &G::Enemy_2)
      // counters
      .Add("LevelNo", &G::LevelNo)
      .Add("Key", &G::Key)
      .Add("EnemyScore", &G::EnemyScore)
      .Add("wincoin", &G::wincoin)
      .Add("DieScoreDis", &G::DieScoreDis)
      .Add("Crose_Img_Count", &G::Crose_Img_Count)
      .Add("SaveCount", &G::SaveCount)
      .Add("Speed", &G::Speed)
      // flags
      // settings menu, toggles and rating panel
      .Add("SettingMenu", &G::SettingMenu)
      .Add("SettingBg", &G::SettingBg)
      .Add("Main_Bg", &G::Main_Bg)
      .Add("SoundOn", &G::SoundOn)
      .Add("SoundOff", &G::SoundOff)
      .Add("Audio", &G::Audio)
      .Add("VibrationOn", &G::VibrationOn)
      .Add("VibrationOff", &G::VibrationOff)
      .Add("Rate", &G::Rate)
      .Add("rat", &G::rat)
      // what the toggles let through, for scripts: sounds started unmuted (as the recording
      // audio backend saw them; -1 with a device backend) and haptic pulses felt, this run
      .AddGetter("soundsHeard",
                 [](const G& g) {
                   engine::SilentAudioBackend* silent = g.world().System<engine::AudioSystem>().silent();
                   if (!silent) return -1;
                   int heard = 0;
                   for (const engine::AudioVoice& voice : silent->played()) heard += voice.muted ? 0 : 1;
                   return heard;
                 })
      .AddGetter("pulsesFelt",
                 [](const G& g) { return static_cast<int>(g.world().System<engine::Haptics>().Felt().size()); })
      .Add("Game_Start", &G::Game_Start)
      .Add("GamePlay", &G::GamePlay)
      .Add("win", &G::win)
      .Add("Is_BonesLevel", &G::Is_BonesLevel)
      .Add("Is_BoseLevel", &G::Is_BoseLevel)
      .Add("Is_CoinSpown", &G::Is_CoinSpown)
      .Add("Skip_Satrt", &G::Skip_Satrt)
      .Add("Is_Unlock", &G::Is_Unlock)
      .Add("Vibe", &G::Vibe)
      .Add("rewardType", &G::rewardType)
      // lists
      .Add("AiPlayer", &G::AiPlayer)
      .Add("AiPlayerIncrement", &G::AiPlayerIncrement)
      .Add("CroseImgActiveList", &G::CroseImgActiveList)
      .Add("Crose_Img", &G::Crose_Img)
      .Add("TempImg", &G::TempImg)
      .Add("complete_Img", &G::complete_Img)
      .Add("loadingImages", &G::loadingImages)
      .Add("Open_Box", &G::Open_Box)
      .Add("Keys", &G::Keys)
      .Add("DadBody", &G::DadBody)
      // loading screen
      .Add("LodingScreen_Panel", &G::LodingScreen_Panel)
      .Add("loding", &G::loding)
      // start screen
      .Add("StartCanvas", &G::StartCanvas)
      .Add("StartBG", &G::StartBG)
      .Add("Titel", &G::Titel)
      .Add("TitelGlow", &G::TitelGlow)
      .Add("TitelLine", &G::TitelLine)
      .Add("TapToSatrtImg", &G::TapToSatrtImg)
      .Add("SelectButton", &G::SelectButton)
      .Add("SettingButton", &G::SettingButton)
      .Add("LevelText", &G::LevelText)
      // cameras
      .Add("MainCam", &G::MainCam)
      .Add("CmVcm1", &G::CmVcm1)
      // in-match HUD
      .Add("TargetPenal", &G::TargetPenal)
      .Add("GamePlayBg", &G::GamePlayBg)
      .Add("playBg", &G::playBg)
      .Add("Timer", &G::Timer)
      .Add("EnemyScoreText", &G::EnemyScoreText)
      .Add("KeyText", &G::KeyText)
      // balance texts
      .Add("coinText", &G::coinText)
      .Add("BonesCoinText", &G::BonesCoinText)
      .Add("WincoinText", &G::WincoinText)
      .Add("PlayAriaMonyText", &G::PlayAriaMonyText)
      // unlock display, sounds
      // skin progress, the unlock display and the skin shop screen
      .Add("TempSkinImg", &G::TempSkinImg)
      .Add("FillCompletePopup", &G::FillCompletePopup)
      .Add("SkinTitel", &G::SkinTitel)
      .Add("PropsTitel", &G::PropsTitel)
      .Add("SkinListObject", &G::SkinListObject)
      .Add("PropsListObject", &G::PropsListObject)
      .Add("SkinFreeButton", &G::SkinFreeButton)
      .Add("PropsFreeButton", &G::PropsFreeButton)
      .Add("NoThanksButton", &G::NoThanksButton)
      .Add("UnlockParti", &G::UnlockParti)
      .Add("SkinMainObject", &G::SkinMainObject)
      .Add("UnlockAnswered", &G::UnlockAnswered)
      .Add("Light", &G::Light)
      .Add("skinCanvas", &G::skinCanvas)
      .Add("skinPopup", &G::skinPopup)
      .Add("ButtonBG", &G::ButtonBG)
      .Add("RotateObject", &G::RotateObject)
      .Add("My_Sound", &G::My_Sound)
      .Add("Win_Sound", &G::Win_Sound)
      .Add("Lose_Sound", &G::Lose_Sound)
      // win screen
      .Add("WinBg", &G::WinBg)
      .Add("GameWinBg", &G::GameWinBg)
      .Add("Kill", &G::Kill)
      .Add("Collect_Coin", &G::Collect_Coin)
      .Add("Multi", &G::Multi)
      .Add("Next_Button", &G::Next_Button)
      .Add("WinParti", &G::WinParti)
      .Add("objNextBtn", &G::objNextBtn)
      .Add("LevelCoinCollect", &G::LevelCoinCollect)
      .Add("LevelDieScoreDis", &G::LevelDieScoreDis)
      // game-over screen
      .Add("OverBg", &G::OverBg)
      .Add("GameOverBg", &G::GameOverBg)
      .Add("killd", &G::killd)
      .Add("faile", &G::faile)
      .Add("Killd2", &G::Killd2)
      .Add("faile2", &G::faile2)
      .Add("SkipButton", &G::SkipButton)
      .Add("Play_Button_Game_Over", &G::Play_Button_Game_Over)
      // special-level announcements
      .Add("BonesLevelPopup", &G::BonesLevelPopup)
      .Add("BoseLevelPopup", &G::BoseLevelPopup)
      // key popup
      .Add("KeyPopUpBg", &G::KeyPopUpBg)
      .Add("KeyPopUpScreen", &G::KeyPopUpScreen)
      // multiplier meter
      .Add("nidle", &G::nidle)
      .Add("counter", &G::counter)
      .Add("rewardMoneyAmount", &G::rewardMoneyAmount)
      .Add("rewardAmountText", &G::rewardAmountText)
      // chest
      .Add("KeyImg", &G::KeyImg)
      .Add("KeyPopupKeyImg", &G::KeyPopupKeyImg)
      .Add("KeyButton", &G::KeyButton)
      .Add("ChestScreen", &G::ChestScreen)
      .Add("GetButton", &G::GetButton)
      .Add("o", &G::o)
      .Add("Coin_For_Move_RewardVideo", &G::Coin_For_Move_RewardVideo)
      .Add("LastPoint", &G::LastPoint)
      .Add("CoinMoveParti", &G::CoinMoveParti)
      .Add("M", &G::M)
      .Add("Getcoins", &G::Getcoins);
  return &table;
}
