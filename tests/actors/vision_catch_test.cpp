// Catches: what the kill trigger does with the targets the cone reports, for the AI-driven
// and the user-steered main seeker.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/actors/vision_world.h"

namespace {

using engine::Vec3;
using vision_world::VisionWorld;

// Follows a catch frame by frame, comparing the moment the cone reports a hider with the step
// after it. The check marks the target at once: its over flag is set, its speed drops to zero and
// the main seeker attacks. Score, cross mark, body and deactivation come with the next step. Tests
// therefore pick a driver with Seek, place cone and characters, step once so that first frames
// have run, call FindVisibleTargets by hand and step again to see the death.
class Catch : public VisionWorld {
 protected:
  void SetUp() override {
    VisionWorld::SetUp();
    // Five leaves room for catches without a win: one catch gives 4, two give 3, and zero is
    // reached only when a test lowers the start itself.
    manager->EnemyScore = 5;
    manager->GamePlay = true;
    for (int i = 0; i < 5; ++i) manager->Crose_Img.emplace_back(&Obj("Cross" + std::to_string(i)));
    // All marks start hidden, so ActiveCrosses counts just those that catches have switched on.
    for (auto& mark : manager->Crose_Img) mark->SetActive(false);
  }

  // Sets the main seeker's driver, which decides the catch even when the cone hangs on another
  // seeker.
  void Seek(Seeker::EnemyPlayer driver) { seeker->playerState = driver; }

  int ActiveCrosses() const {
    return static_cast<int>(std::count_if(manager->Crose_Img.begin(), manager->Crose_Img.end(),
                                          [](const auto& m) { return m->activeSelf(); }));
  }
  // Searches the world instead of reading manager->DadBody, so the bodies that exist can be
  // compared with the manager's list.
  std::vector<SpownDedBody*> Bodies() const { return world->FindObjectsOfType<SpownDedBody>(); }
};

TEST_F(Catch, AnAiSeekerCatchesAHiderItSeesAndTheHiderDiesIntoItsBody) {
  Seek(Seeker::EnemyPlayer::ENENMY);
  FieldOfView& cone = Cone(Vec3(0.f));
  AiMovement& hider = Hider("Hider", {0, 0, 5});
  auto* agent = hider.gameObject().GetComponent<engine::NavMeshAgent>();
  // The second entry shows that a catch removes the caught hider and leaves the rest of the list
  // alone.
  seeker->TargetList = {&hider.gameObject(), &Obj("Other")};
  Step();
  // The agent must be moving before the check, or the zero speed asserted below would prove
  // nothing.
  ASSERT_FLOAT_EQ(agent->speed, 15.f);  // Run_Speed, before its first frame

  cone.FindVisibleTargets();
  EXPECT_TRUE(seeker->Is_Attack);
  EXPECT_TRUE(hider.IsOverAi);
  EXPECT_EQ(agent->speed, 0.f);
  ASSERT_EQ(seeker->TargetList.size(), 1u);
  EXPECT_EQ(seeker->TargetList[0]->name(), "Other");
  EXPECT_TRUE(hider.gameObject().activeSelf()) << "the death comes 0.01 s later";
  EXPECT_EQ(manager->EnemyScore, 5);

  // One step is enough for the 0.01 s delay to run out.
  Step();
  EXPECT_FALSE(hider.gameObject().activeSelf());
  EXPECT_EQ(manager->EnemyScore, 4);
  EXPECT_EQ(manager->DieScoreDis, 1);
  EXPECT_EQ(StoredDieScore(), 1);
  EXPECT_EQ(ActiveCrosses(), 1);
  EXPECT_FALSE(manager->win);

  const auto bodies = Bodies();
  ASSERT_EQ(bodies.size(), 1u);
  engine::GameObject& body = bodies[0]->gameObject();
  EXPECT_TRUE(body.activeSelf());
  EXPECT_EQ(bodies[0]->MainPlayer, &hider.gameObject());
  // The body lies one unit above the place of death: a hider at (0, 0, 5) gives (0, 1, 5).
  EXPECT_NEAR(glm::distance(body.transform().position(), Vec3(0, 1, 5)), 0.f, 1e-5f);
  const Vec3 euler = body.transform().eulerAngles();
  // Angles are read back between 0 and 360, so a turn of -90 appears as 270.
  EXPECT_NEAR(euler.x, 270.f, 1e-3f);  // -90
  ASSERT_EQ(manager->DadBody.size(), 1u);
  EXPECT_EQ(manager->DadBody[0], &body);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(body.transform().GetChild(i)->gameObject().GetComponent<engine::MeshRenderer>()->sharedMaterial(),
              hider.My_Material);

  // It vanishes 3 s after its first frame, the frame after it was placed.
  Step(vision_world::Frames(3.f));
  // Together with the step below this brackets the removal to a single frame.
  EXPECT_EQ(Bodies().size(), 1u);
  Step();
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(Catch, AHiderSeenTwiceIsReportedTwiceButCaughtOnce) {
  Seek(Seeker::EnemyPlayer::ENENMY);
  FieldOfView& cone = Cone(Vec3(0.f));
  AiMovement& hider = Hider("Hider", {0, 0, 5});
  // A second collider on the hider: one check reports it twice.
  hider.gameObject().AddComponent<engine::SphereCollider>().isTrigger = true;
  Step();

  // The repeated entry is kept in the list, so catching once has to be ensured by the catch
  // itself, not by the cone.
  cone.FindVisibleTargets();
  ASSERT_EQ(cone.visibleTargets.size(), 2u);
  EXPECT_EQ(cone.visibleTargets[0], &hider.gameObject());
  EXPECT_EQ(cone.visibleTargets[1], &hider.gameObject());
  cone.FindVisibleTargets();  // and a second check before the death
  EXPECT_EQ(cone.visibleTargets.size(), 2u);

  // Half a second far outlasts the 0.01 s delay, so a second pending death would show here as a
  // score of 3 or a second body.
  StepSeconds(0.5f);
  EXPECT_EQ(manager->EnemyScore, 4);
  EXPECT_EQ(StoredDieScore(), 1);
  EXPECT_EQ(manager->DadBody.size(), 1u);
  EXPECT_EQ(ActiveCrosses(), 1);
}

TEST_F(Catch, ACaughtPlayerHiderIsGameOverWithOneCatchCounted) {
  Seek(Seeker::EnemyPlayer::ENENMY);
  FieldOfView& cone = Cone(Vec3(0.f));
  Player& player = PlayerCharacter(SelctPlayer::PLAYER, {1, 0, 5});
  // Speed and playerplay start set, so that the zero and the false asserted later are effects of
  // the catch.
  player.speed = 16.f;
  player.playerplay = true;
  seeker->TargetList = {&player.gameObject()};
  engine::LogCapture log;
  Step();

  cone.FindVisibleTargets();
  EXPECT_TRUE(player.IsOver);
  EXPECT_EQ(player.speed, 0.f);
  EXPECT_TRUE(seeker->Is_Attack);
  EXPECT_TRUE(seeker->TargetList.empty());

  Step();
  EXPECT_FALSE(player.gameObject().activeSelf());
  EXPECT_EQ(manager->EnemyScore, 4);
  EXPECT_EQ(StoredDieScore(), 1);
  EXPECT_EQ(Bodies().size(), 1u);
  EXPECT_FALSE(manager->GamePlay) << "the game over stops the match";
  EXPECT_FALSE(player.playerplay);
  EXPECT_EQ(Played("caught"), 1);
  EXPECT_EQ(Played("hit"), 0) << "the AI seeker plays its attack, not the hit sound";
  // This is the message the win test expects once; a game over must stop the match without it.
  EXPECT_EQ(log.Count("游戏胜利"), 0);

  // The character is gone; a later check finds nothing more to catch.
  cone.FindVisibleTargets();
  Step();
  // A second catch of the same character would have brought the score to 3.
  EXPECT_EQ(manager->EnemyScore, 4);
}

TEST_F(Catch, TheUserSteeredSeekerCatchesWithItsHitSoundAndAPulse) {
  Seek(Seeker::EnemyPlayer::PLAYER);
  seekerObject->setTag("Player");
  FieldOfView& cone = Cone(Vec3(0.f));
  // At x -1 and 1 with z 5, both characters stand about 11 degrees off the centre line, so a
  // single check reports the two of them.
  AiMovement& hider = Hider("Hider", {-1, 0, 5});
  Player& player = PlayerCharacter(SelctPlayer::AIPLAYER, {1, 0, 5});
  player.speed = 16.f;
  Step();

  cone.FindVisibleTargets();
  EXPECT_TRUE(hider.IsOverAi);
  EXPECT_TRUE(player.IsOver);
  EXPECT_EQ(player.speed, 0.f);
  EXPECT_TRUE(seeker->Is_Attack);
  // Sound and pulse are given per catch, not per check: one check with two catches makes two of
  // each.
  EXPECT_EQ(Played("hit"), 2);
  EXPECT_EQ(Pulses(), 2);

  Step();
  EXPECT_FALSE(hider.gameObject().activeSelf());
  EXPECT_FALSE(player.gameObject().activeSelf());
  EXPECT_EQ(manager->EnemyScore, 3);
  EXPECT_EQ(StoredDieScore(), 2);
  EXPECT_TRUE(manager->GamePlay) << "the user's own character caught in the AI role is no game over";
  EXPECT_FALSE(manager->win);
}

// Calls Kill directly, so neither cone geometry nor check timing plays a part and the tag alone
// varies for each driver.
TEST_F(Catch, EachSeekerDriverCatchesOnlyItsOwnQuarry) {
  struct Case {
    Seeker::EnemyPlayer driver;
    const char* tag;
    bool caught;
  };
  const Case cases[] = {
      {Seeker::EnemyPlayer::ENENMY, "Player", true},  {Seeker::EnemyPlayer::ENENMY, "Enemy", false},
      {Seeker::EnemyPlayer::ENENMY, "Untagged", false}, {Seeker::EnemyPlayer::PLAYER, "Enemy", true},
      {Seeker::EnemyPlayer::PLAYER, "Player", false}, {Seeker::EnemyPlayer::PLAYER, "Coin", false},
  };
  for (const Case& c : cases) {
    Seek(c.driver);
    Player& player = PlayerCharacter(SelctPlayer::AIPLAYER, {0, 0, 5});
    // Overrides the tag for this case; the role given above stays AIPLAYER throughout, so it
    // cannot explain a difference.
    player.gameObject().setTag(c.tag);
    player.speed = 16.f;
    Treigger& treigger = seekerObject->AddComponent<Treigger>();
    Step();  // Player::instanc is set before the character's first frame
    treigger.Kill(player.gameObject());
    EXPECT_EQ(player.IsOver, c.caught) << c.tag;
    // Works both ways: a caught character must stand still, and a spared one must not have been
    // stopped.
    EXPECT_EQ(player.speed == 0.f, c.caught) << c.tag;
    // Character and trigger are both removed, followed by a step, so that the next case works with
    // a fresh pair.
    world->Destroy(player.gameObject());
    world->Destroy(treigger);
    Step();
  }
}

TEST_F(Catch, TheLastHiderCaughtBySteeringWinsTheMatch) {
  Seek(Seeker::EnemyPlayer::PLAYER);
  // With one hider left, this catch takes the count from 1 to 0, which triggers the win.
  manager->EnemyScore = 1;
  FieldOfView& cone = Cone(Vec3(0.f));
  AiMovement& hider = Hider("Hider", {0, 0, 5});
  engine::LogCapture log;
  Step();
  cone.FindVisibleTargets();
  Step();
  EXPECT_EQ(manager->EnemyScore, 0);
  EXPECT_TRUE(manager->win);
  // GamePlay also goes false on a game over, so the win flag and the log message are checked
  // beside it.
  EXPECT_FALSE(manager->GamePlay);
  EXPECT_EQ(log.Count("游戏胜利"), 1);
  EXPECT_FALSE(hider.gameObject().activeSelf());
  // The win runs inside the catch's count, before the catch's cross mark is drawn and before
  // its body is placed: that body outlives the win's clearing of the list.
  EXPECT_EQ(ActiveCrosses(), 1);
  EXPECT_EQ(manager->DadBody.size(), 1u);
}

TEST_F(Catch, ASecondSeekersConeDecidesByTheMainSeeker) {
  Seek(Seeker::EnemyPlayer::PLAYER);
  engine::GameObject& second = Obj("Enemy_2");
  auto& twin = second.AddComponent<EnemyAiPlayer>();
  // The two seekers get opposite drivers, so the outcome tells which of them was consulted.
  twin.playerState = Seeker::EnemyPlayer::ENENMY;
  FieldOfView& cone = Cone(Vec3(0.f));
  cone.transform().SetParent(&second.transform());
  AiMovement& hider = Hider("Hider", {0, 0, 5});
  Step();
  cone.FindVisibleTargets();
  EXPECT_TRUE(hider.IsOverAi);
  // An AI driver's catch plays no hit sound, so one hit means the twin's own state was ignored.
  EXPECT_EQ(Played("hit"), 1) << "the user-steered main seeker's catch sound";
  EXPECT_TRUE(seeker->Is_Attack);
  EXPECT_FALSE(twin.Is_Attack);
}

TEST_F(Catch, APoweredHiderInViewIsNotCaught) {
  Seek(Seeker::EnemyPlayer::ENENMY);
  FieldOfView& cone = Cone(Vec3(0.f));
  Player& player = PlayerCharacter(SelctPlayer::PLAYER, {0, 0, 5});
  player.speed = 16.f;
  // The character stands straight ahead at distance 5, where other tests' hiders are seen, so its
  // layer is what keeps it out of the list.
  player.gameObject().setLayer(vision_world::kPlayerLayer);
  // Lets the cone's own 0.2 s routine do the checking, several times over, instead of calling it
  // by hand.
  StepSeconds(1.f);
  EXPECT_TRUE(cone.visibleTargets.empty());
  EXPECT_FALSE(player.IsOver);
  EXPECT_TRUE(player.gameObject().activeSelf());
}

}  // namespace
