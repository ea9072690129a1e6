// The start screen's settings: the menu's opening and closing timelines, the sound toggle's
// faces and the sources it mutes, the vibration toggle and the pulses that follow it, and the
// rating panel's gate. Built on the hand-wired start scene, brought to its start screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/haptics/haptics.h"
#include "tests/game/start_scene.h"

namespace {

using start_scene::Frames;

class SettingsMenu : public start_scene::StartSceneTest {
 protected:
  void SetUp() override {
    StartSceneTest::SetUp();
    Build();
    GameManagerH& g = *gm;
    g.Main_Bg = g.StartBG;  // as the scene wires it
    g.SettingBg = &Obj("SettingBg", nullptr, false);
    g.SettingMenu = &Obj("SettingMenu", g.SettingBg.get()).AddComponent<engine::CanvasGroup>();
    g.SettingMenu->setAlpha(0.f);
    g.SoundOff = &Obj("SoundOff");
    g.SoundOn = &Obj("SoundOn", nullptr, false);
    g.VibrationOff = &Obj("VibrationOff");
    g.VibrationOn = &Obj("VibrationOn", nullptr, false);
    g.Rate = &Obj("Rate");
    g.Rate->transform().setLocalScale(engine::Vec3(0.f));
    for (const char* name : {"Sounds", "PlayerSound", "SeekerSound"}) {
      sources.push_back(&Obj(name).AddComponent<engine::AudioSource>());
      g.Audio.push_back(sources.back());
    }
    unlisted = &Obj("Unlisted").AddComponent<engine::AudioSource>();
    world->System<engine::AudioSystem>().DefineClip("Hit", 0.2f);
    Boot();
    StepSeconds(6.5f);  // loading screen, then the start screen with its role buttons up
    log.Clear();
  }

  float Scale(const engine::Ref<engine::GameObject>& object) const { return object->transform().localScale().x; }
  engine::Haptics& haptics() { return world->System<engine::Haptics>(); }
  std::vector<engine::AudioSource*> sources;
  engine::AudioSource* unlisted = nullptr;
};

TEST_F(SettingsMenu, StartsOnTheStartScreenWithItsButtonsUp) {
  ASSERT_FLOAT_EQ(Scale(gm->SelectButton), 1.f);
  ASSERT_FLOAT_EQ(gm->Main_Bg->alpha(), 1.f);
  ASSERT_TRUE(gm->SettingButton->activeSelf());
}

// Opening: the title shrinks (0.5 s) and only then the main panel fades out (0.1 s); at 0.5 s
// the background comes up and the role buttons shrink (0.5 s); at 1 s the menu fades in.
TEST_F(SettingsMenu, OpeningTimeline) {
  gm->SttingMenuOpen();
  EXPECT_FALSE(gm->SettingButton->activeSelf());
  struct Point {
    float at;
    bool background;
    float mainAlpha, selectScale, menuAlpha;
  };
  const Point points[] = {
      {0.25f, false, 1.f, 1.f, 0.f},
      {0.55f, true, 0.5f, -1.f, 0.f},  // the fade has run half its 0.1 s; -1: between its ends
      {0.75f, true, 0.f, -1.f, 0.f},
      {1.05f, true, 0.f, 0.f, 0.5f},
      {1.3f, true, 0.f, 0.f, 1.f},
  };
  float now = 0.f;
  for (const Point& p : points) {
    Step(Frames(p.at) - Frames(now));
    now = p.at;
    SCOPED_TRACE("at " + std::to_string(p.at) + " s");
    EXPECT_EQ(gm->SettingBg->activeSelf(), p.background);
    EXPECT_NEAR(gm->Main_Bg->alpha(), p.mainAlpha, 0.12f);
    if (p.selectScale < 0.f) {
      EXPECT_GT(Scale(gm->SelectButton), 0.f);
      EXPECT_LT(Scale(gm->SelectButton), 1.f);
    } else {
      EXPECT_NEAR(Scale(gm->SelectButton), p.selectScale, 0.05f);
    }
    EXPECT_NEAR(gm->SettingMenu->alpha(), p.menuAlpha, 0.12f);
  }
}

// Closing: the menu goes at once (background hidden, menu faded in 0.1 s); at 0.5 s the main
// panel fades back in, then the title grows (0.5 s) and the start screen is entered, which
// shrinks the title again and brings the role buttons back after that.
TEST_F(SettingsMenu, ClosingTimelineEndsOnTheStartScreen) {
  gm->SttingMenuOpen();
  StepSeconds(1.5f);
  log.Clear();
  gm->SttingMenuClose();
  EXPECT_TRUE(gm->SettingButton->activeSelf());
  EXPECT_FALSE(gm->SettingBg->activeSelf());

  StepSeconds(0.3f);
  EXPECT_FLOAT_EQ(gm->SettingMenu->alpha(), 0.f);
  EXPECT_FLOAT_EQ(gm->Main_Bg->alpha(), 0.f);
  StepSeconds(0.4f);  // 0.7 s: the panel is back, the title on its way
  EXPECT_FLOAT_EQ(gm->Main_Bg->alpha(), 1.f);
  EXPECT_GT(Scale(gm->Titel), 0.f);
  EXPECT_EQ(log.Count("显示开始按钮"), 0);
  StepSeconds(0.5f);  // 1.2 s
  const std::vector<engine::LogEntry> lines = log.entries();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "显示开始按钮");
  EXPECT_EQ(lines[1].text, "开始游戏");
  StepSeconds(2.f);
  EXPECT_FLOAT_EQ(Scale(gm->SelectButton), 1.f);
}

TEST_F(SettingsMenu, SoundToggleShowsItsFaceAndMutesOnlyTheListedSources) {
  struct Case {
    bool on;
    bool mutedFace, playingFace, muted;
  };
  for (const Case c : {Case{true, true, false, true}, Case{false, false, true, false}, Case{true, true, false, true}}) {
    SCOPED_TRACE(c.on ? "SoundOffOn(true)" : "SoundOffOn(false)");
    gm->SoundOffOn(c.on);
    EXPECT_EQ(gm->SoundOn->activeSelf(), c.mutedFace);
    EXPECT_EQ(gm->SoundOff->activeSelf(), c.playingFace);
    for (engine::AudioSource* s : sources) EXPECT_EQ(s->mute(), c.muted) << s->gameObject().name();
    EXPECT_FALSE(unlisted->mute());
  }
  // What plays while muted is recorded as muted; the unlisted source is heard.
  engine::SilentAudioBackend& played = *world->System<engine::AudioSystem>().silent();
  played.Clear();
  sources[1]->PlayOneShot("Hit");
  unlisted->PlayOneShot("Hit");
  ASSERT_EQ(played.played().size(), 2u);
  EXPECT_TRUE(played.played()[0].muted);
  EXPECT_FALSE(played.played()[1].muted);
}

TEST_F(SettingsMenu, SoundToggleSkipsAnEmptyEntry) {
  gm->Audio.insert(gm->Audio.begin(), engine::Ref<engine::AudioSource>());
  gm->SoundOffOn(true);
  for (engine::AudioSource* s : sources) EXPECT_TRUE(s->mute());
}

// Switching off asks for the empty type (felt as nothing); switching on is felt as a warning.
// The game's own pulse then follows the switch: heavy while on, empty while off.
TEST_F(SettingsMenu, VibrationToggleAndTheGamesPulse) {
  struct Case {
    bool vibe;
    bool Vibe, offFace, onFace;
    int toggleType, gameType;
    bool felt;
  };
  const Case cases[] = {
      {true, false, true, false, 9, 9, false},
      {false, true, false, true, 2, 6, true},
      {true, false, true, false, 9, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vibe ? "VibrationOnOff(true)" : "VibrationOnOff(false)");
    haptics().Clear();
    gm->VibrationOnOff(c.vibe);
    gm->Vibration();
    EXPECT_EQ(gm->Vibe, c.Vibe);
    EXPECT_EQ(gm->VibrationOn->activeSelf(), c.offFace);
    EXPECT_EQ(gm->VibrationOff->activeSelf(), c.onFace);
    const auto& requests = haptics().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].type, c.toggleType);
    EXPECT_EQ(requests[1].type, c.gameType);
    EXPECT_EQ(requests[0].felt, c.felt);
    EXPECT_EQ(requests[1].felt, c.felt);
  }
}

TEST_F(SettingsMenu, RatingPanelOpensOnlyAtThreeAndOncePerRun) {
  for (int rat : {0, 1, 2, 4, -3}) {
    gm->rat = rat;
    gm->RateUsOpen();
    StepSeconds(0.4f);
    EXPECT_FLOAT_EQ(Scale(gm->Rate), 0.f) << "rat " << rat;
    EXPECT_EQ(gm->rat, rat);
  }
  gm->rat = 3;
  gm->RateUsOpen();
  EXPECT_EQ(gm->rat, 0);
  StepSeconds(0.15f);
  EXPECT_NEAR(Scale(gm->Rate), 0.5f, 0.05f);  // linear over 0.3 s
  StepSeconds(0.2f);
  EXPECT_FLOAT_EQ(Scale(gm->Rate), 1.f);

  gm->RateUsClose();
  StepSeconds(0.35f);
  EXPECT_FLOAT_EQ(Scale(gm->Rate), 0.f);
  gm->RateUsOpen();  // the gate is spent
  StepSeconds(0.35f);
  EXPECT_FLOAT_EQ(Scale(gm->Rate), 0.f);
}

}  // namespace
