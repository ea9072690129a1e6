// The seeker in a match with its vision cone and kill trigger on its `trigger` child: no catch
// during the countdown, the first check 0.2 s after the clock switches the trigger on, the AI
// seeker's attack on a catch, and the user-steered seeker steered onto a hider.
#include "actors/ai_movement.h"
#include "actors/field_of_view.h"
#include "actors/kill_trigger.h"
#include "game/settings_store.h"
#include "progress/stored_keys.h"
#include "tests/actors/seeker_fixture.h"

namespace seeker_test {
namespace {

constexpr int kTargetLayer = 8;
constexpr const char* kBody = "DedBody";

class SeekerCatch : public SeekerWorld {
 protected:
  void SetUp() override {
    SeekerWorld::SetUp();
    world.layers().Define(kTargetLayer, "Target");
    world.RegisterTemplate(kBody, [](World& w) -> GameObject& {
      GameObject& body = w.CreateObject("DeadBody");
      body.SetActive(false);
      body.AddComponent<SpownDedBody>();
      return body;
    });
    gm->EnemyScore = 3;

    // The cone looks along the seeker's facing: 10 units, 90 degrees.
    GameObject& t = *seeker->trigger;
    t.SetActive(false);
    t.AddComponent<Treigger>();
    cone = &t.AddComponent<FieldOfView>();
    cone->viewRadius = 10.f;
    cone->viewAngle = 90.f;
    cone->targetMask = 1u << kTargetLayer;
    cone->obstacleMask = 0;
    cone->meshResolution = 0.5f;
    cone->edgeResolveIterations = 2;
    cone->edgeDstThreshold = 0.5f;
    cone->viewMeshFilter = &t.AddComponent<MeshFilter>();
    // As in the scene, the cone has had its first frame before the seeker switches it off.
    t.SetActive(true);
    Step();
    EXPECT_FALSE(t.activeSelf());
    EXPECT_NE(cone->mesh(), nullptr);
  }

  AiMovement& Hider(Vec3 at) {
    GameObject& o = world.CreateObject("AiHider");
    o.SetActive(false);
    o.setTag("AiPlayer");
    o.setLayer(kTargetLayer);
    o.transform().setPosition(at);
    o.AddComponent<KinematicBody>();
    o.AddComponent<CapsuleCollider>().center = Vec3(0.f, 1.f, 0.f);
    auto& a = o.AddComponent<NavMeshAgent>();
    a.setEnabled(false);
    AiMovement& hider = o.AddComponent<AiMovement>();
    hider.agent = &a;
    hider.DedBody = kBody;
    hider.Run_Speed = 12;
    o.SetActive(true);
    gm->AiPlayer.emplace_back(&o);
    return hider;
  }

  void ExpectCaughtOnce(AiMovement& hider) {
    EXPECT_FALSE(hider.gameObject().activeSelf());
    EXPECT_EQ(gm->EnemyScore, 2);
    EXPECT_EQ(gm->DieScoreDis, 1);
    EXPECT_EQ(SettingsOf(world).GetInt(StoredKeys::DieScore, -1), 1);
    EXPECT_EQ(world.FindObjectsOfType<SpownDedBody>().size(), 1u);
  }

  FieldOfView* cone = nullptr;
};

TEST_F(SeekerCatch, TheAiSeekerCatchesNothingInTheCountdownAndChecksFirst02SecondsIntoTheClock) {
  // Patrol points straight ahead, so the seeker keeps the hider in its cone.
  placement->minX = 0;
  placement->maxX = 1;
  placement->minZ = 30;
  placement->maxZ = 31;
  AiDriven();
  AiMovement& hider = Hider({0.f, 0.f, 9.f});
  Countdown();
  StepSeconds(3.f);
  EXPECT_FALSE(hider.IsOverAi);
  EXPECT_FALSE(seeker->trigger->activeSelf());

  RunClock();
  Step();  // the trigger goes on in this frame
  ASSERT_TRUE(seeker->trigger->activeSelf());
  Step(Frames(0.2f) - 1);
  EXPECT_FALSE(hider.IsOverAi) << "one frame before the first check";
  Step();
  EXPECT_TRUE(hider.IsOverAi);
  EXPECT_EQ(seeker->attackLatch(), 123);
  EXPECT_EQ(State(), "WalkAndAtteck");

  Step();  // the death comes 0.01 s later
  ExpectCaughtOnce(hider);
  EXPECT_EQ(seeker->folloTarget, nullptr);
}

TEST_F(SeekerCatch, TheUserSteersTheSeekerOntoAHiderAndCatchesIt) {
  UserSteered();
  RunClock();
  AiMovement& hider = Hider({-14.f, 0.f, 0.f});  // behind its left shoulder, out of reach
  Step(Frames(1.f));
  ASSERT_TRUE(seeker->trigger->activeSelf());
  EXPECT_FALSE(hider.IsOverAi);

  // A drag towards the top of the screen runs it towards world -x.
  seeker->joyin = true;
  input().InjectPointerDown({500.f, 800.f});
  Step();
  input().InjectPointerMove({500.f, 950.f});
  int frames = 0;
  while (!hider.IsOverAi && frames++ < Frames(2.f)) Step();
  ASSERT_TRUE(hider.IsOverAi);
  EXPECT_LT(frames, Frames(1.f));
  EXPECT_EQ(Played("Hit"), 1);
  EXPECT_EQ(Pulses(), 1);
  EXPECT_EQ(seeker->attackLatch(), 0) << "the steered seeker plays no attack";

  Step();
  ExpectCaughtOnce(hider);
  StepSeconds(1.f);  // later checks see nothing more to catch
  EXPECT_EQ(gm->EnemyScore, 2);
}

}  // namespace
}  // namespace seeker_test
