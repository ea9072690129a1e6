// The bot's balance policies on the real game, frame by frame: `still` never moves, and
// `human` decides only on what the screen shows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "actors/player.h"
#include "actors/seeker.h"
#include "actors/timer.h"
#include "apps/hideseek/autoplay_human.h"
#include "apps/hideseek/game_binding.h"
#include "apps/runner/autoplay.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/storage/storage.h"
#include "game/game_manager.h"

namespace {

using engine::Vec3;

float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The real scene in a world of its own, played one fixed frame at a time by the game's bot
// with the given role and policy, as the --autoplay run plays it.
class BotGame {
 public:
  BotGame(runner::AutoplayRole role, runner::AutoplayBot bot, std::uint64_t seed) {
    engine::Log::SetStderrEnabled(false);
    engine::WorldOptions options;
    options.seed = seed;
    options.platform = engine::Platform::Headless;
    options.persistentDataPath = folder_.path();
    options.settings = &settings_;
    world_ = std::make_unique<engine::World>(std::move(options));
    engine::Input::Of(*world_);
    runner::GameBinding game = hideseek::GameBinding();
    game.buildScene(*world_);
    runner::AutoplaySetup setup;
    setup.matches = 1;
    setup.role = role;
    setup.seed = seed;
    setup.bot = bot;
    setup.out = &lines_;
    driver_ = game.makeAutoplay(*world_, setup);
  }
  ~BotGame() {
    driver_.reset();
    world_.reset();
    engine::Log::SetStderrEnabled(true);
  }

  // One frame: the bot's input, then the tick. False once the bot is done.
  bool Frame() {
    if (driver_->Frame(*world_) != runner::AutoplayStatus::Playing) return false;
    world_->Tick(kStep);
    return true;
  }
  // Frames until `ready` holds; false when it did not within `seconds`.
  template <class F>
  bool FramesUntil(F&& ready, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
      if (ready()) return true;
      if (!Frame()) return false;
    }
    return ready();
  }

  engine::World& world() { return *world_; }
  engine::Input& input() { return engine::Input::Of(*world_); }
  static bool Playing() { return GameManagerH::instanc && GameManagerH::instanc->GamePlay; }
  static bool ClockRuns() {
    const Timer* t = Player::instanc ? Player::instanc->timer.get() : nullptr;
    return t && t->gametime && !t->playTime;
  }
  static engine::GameObject* Seeker() { return GameManagerH::instanc->Enemy_Player.get(); }

  static constexpr float kStep = 1.f / 60.f;

 private:
  engine::DataFolder folder_ = engine::DataFolder::InMemory();
  engine::StoredSettings settings_{folder_};
  std::ostringstream lines_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<runner::AutoplayDriver> driver_;
};

class StillPolicy : public ::testing::TestWithParam<runner::AutoplayRole> {};

// The character the player steers stands where the match put it, and the joystick is never
// touched, from the start of play to the outcome.
TEST_P(StillPolicy, NeverMovesTheCharacterItPlays) {
  BotGame game(GetParam(), runner::AutoplayBot::Still, 4);
  ASSERT_TRUE(game.FramesUntil(BotGame::Playing, 30.0)) << "no match began";
  engine::GameObject* mine =
      GetParam() == runner::AutoplayRole::Hide ? &Player::instanc->gameObject() : BotGame::Seeker();
  const Vec3 spawn = mine->transform().position();
  int frames = 0;
  while (BotGame::Playing() && frames < 40 * 60) {
    ASSERT_TRUE(game.Frame());
    ++frames;
    EXPECT_FALSE(game.input().pointerHeld()) << "frame " << frames;
    if (mine->activeInHierarchy()) ASSERT_LT(Flat(mine->transform().position(), spawn), 0.05f) << "frame " << frames;
  }
  EXPECT_FALSE(BotGame::Playing()) << "the match did not end";
  EXPECT_GT(frames, 60) << "the match ended before the clock could run";
}

INSTANTIATE_TEST_SUITE_P(Roles, StillPolicy, ::testing::Values(runner::AutoplayRole::Hide, runner::AutoplayRole::Seek),
                         [](const auto& info) { return info.param == runner::AutoplayRole::Hide ? "Hide" : "Seek"; });

// Where the pointer was after each frame of a hide match played by the human policy while
// the AI seeker is held at `place(player position)` once the clock runs, for `seconds`.
struct Trace {
  std::vector<std::string> pointer;
  bool seekerOnScreen = false;  // in any frame of the trace
  bool seekerOffScreen = false;
};

template <class Place>
Trace HumanHideTrace(Place place, double seconds) {
  BotGame game(runner::AutoplayRole::Hide, runner::AutoplayBot::Human, 6);
  Trace trace;
  if (!game.FramesUntil(BotGame::ClockRuns, 40.0)) return trace;
  engine::GameObject* seeker = BotGame::Seeker();
  if (auto* agent = seeker->GetComponent<engine::NavMeshAgent>()) agent->setEnabled(false);
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    seeker->transform().setPosition(place(Player::instanc->transform().position()));
    // In sight: its body or the tip of its cone on the screen.
    const engine::Transform& cone = seeker->GetComponent<::Seeker>()->trigger->transform();
    const bool inSight = hideseek::OnScreen(game.world(), seeker->transform().position()) ||
                         hideseek::OnScreen(game.world(), cone.position() + cone.forward() * 7.f);
    (inSight ? trace.seekerOnScreen : trace.seekerOffScreen) = true;
    if (!game.Frame() || !BotGame::Playing()) break;
    engine::Input& in = game.input();
    trace.pointer.push_back(std::to_string(in.pointerHeld()) + " " + std::to_string(in.pointerPosition().x) + " " +
                            std::to_string(in.pointerPosition().y));
  }
  return trace;
}

// The same match twice, with the seeker held just off the screen on either side of the
// hider, close enough to flee from: the human hider cannot tell the two apart, so it plays
// the same. The seeker held on the screen changes what it does.
TEST(HumanPolicy, DoesNotReadPositionsOffTheScreen) {
  constexpr double kSeconds = 2.0;
  Trace left = HumanHideTrace([](Vec3 me) { return me + Vec3(0.f, 0.f, -9.f); }, kSeconds);
  Trace right = HumanHideTrace([](Vec3 me) { return me + Vec3(0.f, 0.f, 9.f); }, kSeconds);
  ASSERT_EQ(left.pointer.size(), static_cast<std::size_t>(kSeconds * 60)) << "the match ended early";
  ASSERT_FALSE(left.seekerOnScreen || right.seekerOnScreen) << "the places must lie off the screen";
  EXPECT_EQ(left.pointer, right.pointer);

  Trace seen = HumanHideTrace([](Vec3 me) { return me + Vec3(-5.f, 0.f, 2.f); }, kSeconds);
  ASSERT_FALSE(seen.seekerOffScreen) << "the place must lie on the screen";
  EXPECT_NE(seen.pointer, left.pointer) << "a seeker in sight must make a difference";
}

}  // namespace
