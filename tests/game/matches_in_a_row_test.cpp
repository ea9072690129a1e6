// A dozen matches in a row in one world of the game's own scene, played through the screen
// as a person would: a role button (and the seek tip panel's start button), the match steered
// by drags of the floating joystick, its outcome, and the way out of it: Next after a win,
// Restart or Skip after a game over. None of these reloads the scene, so every return to the
// start screen must find the scene as the first start screen had it: no dead body or other
// object of the match left, no tween or routine of the match still running, the screens, HUD,
// cameras, clock, characters and pickups back in place, nobody in play until the next role
// choice, and the one progress record still shared by everything that holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "actors/ai_manager.h"
#include "actors/ai_movement.h"
#include "actors/player.h"
#include "actors/seeker.h"
#include "actors/timer.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/storage/storage.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"
#include "levels/level_set.h"
#include "levels/match_tool.h"
#include "progress/charater_manager.h"
#include "progress/progress_record.h"
#include "progress/save_and_load.h"
#include "progress/skin_manager.h"
#include "progress/stored_keys.h"
#include "scene/scene.h"
#include "sdk/global_object.h"
#include "tests/engine/storage/temp_dir.h"

namespace {

constexpr float kStep = 1.f / 60.f;
constexpr int kSteadyFrames = 10;  // a button stands still this long before it is pressed

enum class Role { Hide, Seek };
enum class Leave { Next, Restart, Skip };

const char* Name(Role role) { return role == Role::Hide ? "hide" : "seek"; }
const char* Name(Leave leave) { return leave == Leave::Next ? "next" : leave == Leave::Restart ? "restart" : "skip"; }

// One match of the run. A hide match runs the user's hider at the seeker, a game over; a seek
// match chases the nearest hider still free until every hider is caught or the clock runs
// out, a win either way (on the bonus level there is nobody to chase).
struct Match {
  Role role;
  Leave leave;  // Next after a win; Restart or Skip after a game over
};

// Parts of the scene that a start screen may show otherwise than an earlier one for reasons of
// their own: the layout of the slot (with its keys), the roaming characters' invisible
// destination markers, the completion marks and skin progress that wins earn, the hat the skin
// shop puts on the user's character for its role, the hiders that join on higher levels, the
// boss level's second seeker, and the second copies of the extra AI seekers, which the end of a
// match leaves where the tip panel's draw put them.
bool ChangesBetweenMatches(const std::string& path) {
  static const char* const kPrefixes[] = {
      "Levels/",       "Targets/",           "StartCanvas/LevelProgress/", "SkinProgressCanvas/",
      "UnlockCanvas/", "Characters/Player/Props/", "Characters/Hiders/",    "Characters/Enemy_2",
      "AIManager/ObjAI1_2", "AIManager/ObjAI2_2",
  };
  for (const char* prefix : kPrefixes)
    if (path.rfind(prefix, 0) == 0) return true;
  return false;
}

// What a start screen shows of the scene, taken once its role buttons have grown.
struct StartScreen {
  int slot = 0;
  int tweens = 0;
  std::size_t routines = 0;
  int objects = 0;
  std::size_t deadBodies = 0;
  std::set<std::string> active;                // objects active in the hierarchy, by path
  std::map<std::string, engine::Vec3> placed;  // where the placement put the characters
};

int CountObjects(const engine::Transform& t) {
  int n = 1;
  for (const engine::Transform* child : t.children()) n += CountObjects(*child);
  return n;
}

void CollectActive(const engine::GameObject& object, std::set<std::string>& out) {
  if (!object.activeInHierarchy() || object.isDestroying()) return;
  out.insert(object.path());
  for (const engine::Transform* child : object.transform().children()) CollectActive(child->gameObject(), out);
}

// The paths that change between matches (or those that do not), under `under`.
std::set<std::string> Only(const std::set<std::string>& paths, bool changing, const std::string& under = "") {
  std::set<std::string> out;
  for (const std::string& p : paths)
    if (ChangesBetweenMatches(p) == changing && p.rfind(under, 0) == 0) out.insert(p);
  return out;
}

bool AgentOn(const engine::GameObject& o) {
  const auto* agent = o.GetComponent<engine::NavMeshAgent>();
  return agent && agent->isActiveAndEnabled();
}

engine::Vec3 Ground(const engine::GameObject& o) {
  engine::Vec3 p = o.transform().position();
  p.y = 0.f;
  return p;
}

class MatchesInARow : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderrEnabled(false);
    settings = std::make_unique<engine::StoredSettings>(folder);
    engine::WorldOptions options;
    options.seed = 11;
    options.platform = engine::Platform::Headless;
    options.persistentDataPath = folder.path();
    options.settings = settings.get();
    world = std::make_unique<engine::World>(options);
    engine::Input::Of(*world);  // there before the first frame, so the first frame samples it
    const scene::SceneBuild build = scene::BuildGameScene(*world, scene::AssetsDirectory());
    ASSERT_TRUE(build.ok()) << testing::PrintToString(build.errors);
    Tick();
    gm = GameManagerH::instanc;
    ai = world->FindObjectOfType<AIManager>(true);
    placement = LevelSet::instance;
    ASSERT_TRUE(gm && ai && placement);
  }
  void TearDown() override {
    world.reset();
    GlobalObjectManager::Release();
    MatchTool::GameMode = 1;
    engine::Log::SetStderrEnabled(true);
  }

  engine::Input& input() { return engine::Input::Of(*world); }
  void Tick() { world->Tick(kStep); }
  void StepSeconds(float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.f)); ++i) Tick();
  }
  // Ticks until `done` holds, for at most `seconds`; true when it came.
  bool StepUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.f)); ++i) {
      if (done()) return true;
      Tick();
    }
    return done();
  }

  // ---- Buttons: pressed where a finger would, at the centre, through the screen's hit test ----

  std::optional<engine::Vec2> PressPoint(engine::Button* button) {
    if (!button || !button->gameObject().activeInHierarchy() || !button->IsInteractable()) return std::nullopt;
    const std::optional<engine::UiRect> rect = engine::ScreenRect(button->gameObject());
    if (!rect || !(rect->size().x > 0.f && rect->size().y > 0.f)) return std::nullopt;
    const engine::Vec2 centre = rect->center();
    engine::GameObject* hit = engine::HitTestUi(*world, centre);
    if (!hit || engine::ButtonFor(*hit) != button) return std::nullopt;
    return centre;
  }
  // The button bound to this operation ("GameManagerH.RestartScene") that takes a press now.
  engine::Button* Bound(const std::string& binding) {
    for (engine::Button* b : world->FindObjectsOfType<engine::Button>())
      if (b->HasBinding(binding) && PressPoint(b)) return b;
    return nullptr;
  }
  engine::Button* At(const std::string& path) {
    engine::GameObject* object = world->Find(path);
    return object ? object->GetComponent<engine::Button>() : nullptr;
  }
  void Click(engine::Button* button) {
    input().InjectPointerDown(*PressPoint(button));
    Tick();
    input().InjectPointerUp();
    Tick();
  }
  // Waits until the button takes presses and has stood still (it has finished growing), then
  // presses it.
  void Press(const std::function<engine::Button*()>& find, const std::string& what, float seconds) {
    engine::UiRect last{};
    int steady = 0;
    const bool ready = StepUntil(
        [&] {
          engine::Button* b = find();
          if (!PressPoint(b)) return (steady = 0), false;
          const engine::UiRect now = *engine::ScreenRect(b->gameObject());
          steady = steady > 0 && now.min == last.min && now.max == last.max ? steady + 1 : 1;
          last = now;
          return steady >= kSteadyFrames;
        },
        seconds);
    ASSERT_TRUE(ready) << what << " was not there to press within " << seconds << " s";
    Click(find());
  }

  // ---- Steering: a press on the joystick's area, then drags towards the heading; a drag
  // heads the character towards (-drag.y, 0, drag.x) (screen up is -x, screen right +z) ----

  void Steer(engine::Vec3 heading) {
    const engine::Vec2 anchor = input().ToPixels({0.5f, 0.3f});
    if (!stickDown) {
      input().InjectPointerDown(anchor);
      stickDown = true;
      return;
    }
    const engine::Vec2 drag(heading.z, -heading.x);
    if (glm::length(drag) > 1e-4f) input().InjectPointerMove(anchor + drag * (120.f / glm::length(drag)));
  }
  void ReleaseStick() {
    if (stickDown) input().InjectPointerUp();
    stickDown = false;
  }

  // ---- The characters ----

  // Those the level placement puts on start points: the user's, the seekers, the AI hiders.
  std::vector<engine::GameObject*> Placed() {
    std::vector<engine::GameObject*> out{gm->Player_Main.get(), gm->Enemy_Player.get(), gm->Enemy_2.get()};
    for (const auto& hider : gm->AiPlayer) out.push_back(hider.get());
    return out;
  }
  // Those and the extra AI seekers.
  std::vector<engine::GameObject*> Characters() {
    std::vector<engine::GameObject*> out = Placed();
    for (const auto& o : {ai->ObjAI1, ai->ObjAI2, ai->ObjAI1_2, ai->ObjAI2_2}) out.push_back(o.get());
    return out;
  }
  // The hiders still free in a seek match: the AI hiders and the user's own character.
  std::vector<engine::GameObject*> Free() {
    std::vector<engine::GameObject*> out;
    for (const auto& h : gm->AiPlayer)
      if (h->activeInHierarchy()) out.push_back(h.get());
    if (gm->Player_Main->activeInHierarchy()) out.push_back(gm->Player_Main.get());
    return out;
  }
  int PickupsTaken() {
    int taken = 0;
    for (const auto& group : {placement->Coin_Parent, placement->Coin_Parent1, placement->Speed_Power, placement->Power})
      for (const engine::Transform* pickup : group->transform().children())
        taken += pickup->gameObject().activeSelf() ? 0 : 1;
    return taken;
  }

  // ---- One match ----

  void ChooseRole(Role role) {
    if (role == Role::Hide) {
      Press([&] { return At("StartCanvas/SelectButton/HideButton"); }, "the hide button", 12.f);
    } else {
      Press([&] { return At("StartCanvas/SelectButton/SeekButton"); }, "the seek button", 12.f);
      Press([&] { return Bound("LevelTipPane2.OnClickClose"); }, "the seek tip panel's start button", 3.f);
    }
  }

  // From the role choice to the outcome. Gives whether it was a win, and the characters that
  // were still in play when it came (whose agents the end of the match switched off).
  std::pair<bool, std::vector<engine::GameObject*>> PlayMatch(Role role) {
    EXPECT_TRUE(StepUntil([&] { return gm->GamePlay; }, 6.f)) << "no match after the role choice";
    EXPECT_EQ(Player::instanc->player_state, role == Role::Hide ? SelctPlayer::PLAYER : SelctPlayer::AIPLAYER);
    // The role choice puts the AI hiders in play: their agents run from now on.
    for (const auto& hider : gm->AiPlayer) {
      if (hider->activeInHierarchy()) {
        EXPECT_TRUE(AgentOn(*hider)) << hider->path();
      }
    }
    engine::GameObject& player = *gm->Player_Main;
    engine::GameObject& seeker = *gm->Enemy_Player;
    int frame = 0;
    const bool ended = StepUntil(
        [&] {
          if (!gm->GamePlay) return true;
          mostDeadBodies = std::max(mostDeadBodies, world->FindObjectsOfType<SpownDedBody>().size());
          if (++frame % 6 != 0) return false;  // a new heading ten times a second
          if (role == Role::Hide) {
            Steer(Ground(seeker) - Ground(player));
          } else {
            const engine::GameObject* nearest = nullptr;
            for (const engine::GameObject* h : Free())
              if (!nearest || glm::length(Ground(*h) - Ground(seeker)) < glm::length(Ground(*nearest) - Ground(seeker)))
                nearest = h;
            if (nearest) Steer(Ground(*nearest) - Ground(seeker));
          }
          return false;
        },
        40.f);
    ReleaseStick();
    EXPECT_TRUE(ended) << "the match did not end";
    pickupsTaken += PickupsTaken();
    std::vector<engine::GameObject*> inPlay;
    for (engine::GameObject* o : Characters())
      if (o->activeInHierarchy() && o != ai->ObjAI1_2.get() && o != ai->ObjAI2_2.get()) inPlay.push_back(o);
    return {gm->win, inPlay};
  }

  void LeaveOutcome(Leave leave) {
    switch (leave) {
      case Leave::Next: Press([&] { return Bound("GameManagerH.OnNextLevelBtnClick"); }, "Next", 10.f); break;
      case Leave::Restart: Press([&] { return Bound("GameManagerH.RestartScene"); }, "Restart", 6.f); break;
      case Leave::Skip: Press([&] { return Bound("GameManagerH.OnSkipButtonClick"); }, "Skip", 6.f); break;
    }
  }

  // Back on the start screen once the role buttons have grown; screens in the way (the unlock
  // display, the key popup) are closed as a player would. Nothing may move there.
  StartScreen WaitForStartScreen() {
    engine::Button* hide = At("StartCanvas/SelectButton/HideButton");
    const bool up = StepUntil(
        [&] {
          for (const char* way : {"GameManagerH.UnlockBgCloseCall", "GameManagerH.CloseKeyPopUp"})
            if (engine::Button* b = Bound(way)) {
              Click(b);
              break;
            }
          return PressPoint(hide) && gm->SelectButton->transform().localScale().x == 1.f;
        },
        20.f);
    EXPECT_TRUE(up) << "the start screen did not come back";
    StepSeconds(1.f);  // what the start screen's entry started has settled
    StartScreen s;
    s.slot = gm->LevelNo;
    s.tweens = engine::LiveTweenCount(*world);
    s.routines = world->routines().liveCount();
    s.deadBodies = world->FindObjectsOfType<SpownDedBody>(true).size();
    for (engine::GameObject* root : world->roots()) {
      s.objects += CountObjects(root->transform());
      CollectActive(*root, s.active);
    }
    for (const engine::GameObject* o : Placed()) s.placed[o->path()] = o->transform().position();
    std::map<std::string, engine::Vec3> before;
    for (const engine::GameObject* o : Characters()) before[o->path()] = o->transform().position();
    StepSeconds(2.f);
    for (const engine::GameObject* o : Characters())
      EXPECT_LT(glm::length(o->transform().position() - before[o->path()]), 1e-4f) << o->path() << " moved";
    return s;
  }

  // Nobody is in play until the next role choice, and the characters that the end of the match
  // stopped keep their agents off. (A character caught or hidden during the match was inactive
  // at its end, so the end left its agent as it was; the reset brings it back out of play.)
  void ExpectNobodyInPlay(const std::vector<engine::GameObject*>& stoppedAtTheEnd) {
    for (AiMovement* hider : world->FindObjectsOfType<AiMovement>(true))
      EXPECT_FALSE(hider->playerdie) << hider->gameObject().path();
    EXPECT_FALSE(Player::instanc->playerplay);
    for (const engine::GameObject* o : stoppedAtTheEnd) EXPECT_FALSE(AgentOn(*o)) << o->path();
    for (const auto& extra : {ai->ObjAI1, ai->ObjAI2}) EXPECT_FALSE(extra->activeSelf()) << extra->path();
  }

  // Everything that holds the progress record holds the one record of the app run.
  void ExpectOneRecord(const GameData* record) {
    EXPECT_EQ(world->FindObjectsOfType<ProgressRecord>(true).size(), 1u);
    EXPECT_EQ(&gm->gameData->record, record);
    EXPECT_EQ(world->FindObjectOfType<SaveAndLoad>(true)->gameData, record);
    EXPECT_EQ(&world->FindObjectOfType<CharaterManager>(true)->data->record, record);
    EXPECT_EQ(&world->FindObjectOfType<SkinManager>(true)->gameData->record, record);
    EXPECT_EQ(&ai->data->record, record);
  }

  testing_support::TempDir dir;
  engine::DataFolder folder = engine::DataFolder::Open(dir / "files");
  std::unique_ptr<engine::StoredSettings> settings;
  std::unique_ptr<engine::World> world;
  engine::LogCapture log;
  GameManagerH* gm = nullptr;
  AIManager* ai = nullptr;
  LevelSet* placement = nullptr;
  bool stickDown = false;
  std::size_t mostDeadBodies = 0;  // the most dead bodies seen at once during the matches
  int pickupsTaken = 0;            // pickups gone at the ends of the matches, added up
};

TEST_F(MatchesInARow, EveryReturnToTheStartScreenFindsTheSceneAsTheFirstOneHadIt) {
  // From a fresh install at slot 1, through the cycle of ten into the next one.
  const Match matches[] = {
      {Role::Seek, Leave::Next},     // slot 1
      {Role::Hide, Leave::Restart},  // slot 2
      {Role::Hide, Leave::Skip},     // slot 2 again
      {Role::Seek, Leave::Next},     // slot 3
      {Role::Hide, Leave::Skip},     // slot 4
      {Role::Seek, Leave::Next},     // slot 5, the bonus level: won on the clock
      {Role::Seek, Leave::Next},     // slot 6, one hider more from here on
      {Role::Hide, Leave::Skip},     // slot 7
      {Role::Seek, Leave::Next},     // slot 8
      {Role::Hide, Leave::Skip},     // slot 9
      {Role::Hide, Leave::Restart},  // slot 10, the boss level with its second seeker
      {Role::Seek, Leave::Next},     // slot 10 again
  };
  const StartScreen first = WaitForStartScreen();
  ASSERT_EQ(first.slot, 1);
  const GameData* record = &gm->gameData->record;
  ExpectOneRecord(record);
  std::map<int, StartScreen> lastAtSlot{{first.slot, first}};

  for (std::size_t i = 0; i < std::size(matches); ++i) {
    const Match& m = matches[i];
    const int slot = gm->LevelNo;
    SCOPED_TRACE("match " + std::to_string(i + 1) + ": " + Name(m.role) + " at slot " + std::to_string(slot) +
                 ", then " + Name(m.leave));
    ASSERT_NO_FATAL_FAILURE(ChooseRole(m.role));
    const auto [won, stoppedAtTheEnd] = PlayMatch(m.role);
    ASSERT_EQ(won, m.leave == Leave::Next) << "the match did not end as planned";
    ASSERT_NO_FATAL_FAILURE(LeaveOutcome(m.leave));
    const StartScreen now = WaitForStartScreen();
    ASSERT_EQ(now.slot, m.leave == Leave::Restart ? slot : slot == 10 && m.leave == Leave::Next ? 1 : slot + 1);

    // Nothing of the match is left: no dead body (the list may keep the empty entry of a seek
    // match's last catch, whose body is listed after the win destroyed the listed ones and goes
    // by itself 3 s later), no object made for the match, no tween or routine of it still
    // running, and the screens, HUD, cameras and characters as at the first start screen.
    EXPECT_EQ(now.deadBodies, first.deadBodies);
    for (const auto& body : gm->DadBody) EXPECT_FALSE(body) << body->path();
    EXPECT_EQ(now.objects, first.objects);
    EXPECT_EQ(now.tweens, first.tweens);
    EXPECT_EQ(now.routines, first.routines);
    EXPECT_EQ(Only(now.active, false), Only(first.active, false));
    EXPECT_FALSE(gm->GamePlay);
    EXPECT_FALSE(gm->win);
    EXPECT_EQ(gm->wincoin, 0);
    EXPECT_EQ(gm->DieScoreDis, 0);
    EXPECT_EQ(gm->Crose_Img_Count, 0);
    EXPECT_FALSE(settings->HasKey(StoredKeys::CoinDis));
    EXPECT_FALSE(settings->HasKey(StoredKeys::DieScore));
    // The clock waits for the next match: the countdown to come and the whole match time.
    EXPECT_FALSE(gm->timer->gametime);
    EXPECT_TRUE(gm->timer->playTime);
    EXPECT_FLOAT_EQ(gm->timer->playtimer, 3.f);
    EXPECT_FLOAT_EQ(gm->timer->timer, MatchTool::GameMode == 1 ? 30.f : 25.f);
    // The characters are back, the second seeker only on the boss level; the keys are back,
    // and at a slot played before, the layout and the characters' places are as they were.
    for (const auto& hider : gm->AiPlayer) EXPECT_TRUE(hider->activeSelf()) << hider->path();
    EXPECT_TRUE(gm->Player_Main->activeSelf());
    EXPECT_TRUE(gm->Enemy_Player->activeSelf());
    EXPECT_EQ(gm->Enemy_2->activeSelf(), now.slot == 10);
    for (const auto& key : gm->Keys) EXPECT_TRUE(key->activeSelf()) << key->path();
    if (auto before = lastAtSlot.find(now.slot); before != lastAtSlot.end()) {
      EXPECT_EQ(Only(now.active, true, "Levels/"), Only(before->second.active, true, "Levels/"));
      for (const auto& [path, position] : before->second.placed) {
        auto p = now.placed.find(path);
        if (p != now.placed.end()) {
          EXPECT_LT(glm::length(p->second - position), 1e-3f) << path << " is not back";
        }
      }
    }
    ExpectNobodyInPlay(stoppedAtTheEnd);
    ExpectOneRecord(record);
    lastAtSlot[now.slot] = now;
  }
  // The checks had something to find: catches left dead bodies and pickups were taken.
  EXPECT_GT(mostDeadBodies, 0u);
  EXPECT_GT(pickupsTaken, 0);
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

}  // namespace
