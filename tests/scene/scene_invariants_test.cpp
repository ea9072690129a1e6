// The game's own scene: it builds without an error line, gives the game the list sizes it
// relies on, sets every reference it names, and every layout can be played: its navigation
// mesh holds every shared start point, portal and pickup and the layout's own keys and teleport
// pads, all reachable from the player's start.
#include <gtest/gtest.h>

#include <DetourNavMeshQuery.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "actors/ai_manager.h"
#include "engine/camera/camera.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "game/game_manager.h"
#include "levels/level_manager.h"
#include "levels/level_set.h"
#include "levels/level_task_manager.h"
#include "progress/charater_manager.h"
#include "progress/progress_record.h"
#include "progress/save_and_load.h"
#include "scene/layout_navigation.h"
#include "scene/scene.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// One build of the real scene for the whole suite; the checks only read it (the nav queries
// switch the active layout, which the scene allows at any time).
class GameSceneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::Log::SetStderrEnabled(false);
    log_ = std::make_unique<engine::LogCapture>();
    world_ = std::make_unique<engine::World>();
    build_ = scene::BuildGameScene(*world_, scene::AssetsDirectory());
    buildErrors_ = log_->CountLevel(engine::LogLevel::Error);
    engine::Log::SetStderrEnabled(true);
  }
  static void TearDownTestSuite() {
    world_.reset();
    log_.reset();
  }

  static engine::World& world() { return *world_; }
  template <class T>
  static T* Only() {
    auto all = world_->FindObjectsOfType<T>(true);
    EXPECT_EQ(all.size(), 1u) << "instances of " << engine::TypeNameOf<T>();
    return all.empty() ? nullptr : all.front();
  }

  static inline std::unique_ptr<engine::LogCapture> log_;
  static inline std::unique_ptr<engine::World> world_;
  static inline scene::SceneBuild build_;
  static inline int buildErrors_ = 0;
};

TEST_F(GameSceneTest, BuildsWithoutAnErrorLine) {
  EXPECT_TRUE(build_.ok()) << ::testing::PrintToString(build_.errors);
  EXPECT_EQ(buildErrors_, 0);
  EXPECT_GT(build_.objectCount, 500);
  EXPECT_EQ(build_.navMeshesBuilt + build_.navMeshesCached, 10);
}

TEST_F(GameSceneTest, GivesTheGameTheListSizesItReliesOn) {
  GameManagerH* gm = Only<GameManagerH>();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->AiPlayerIncrement.size(), 4u);
  EXPECT_EQ(gm->AiPlayer.size(), 5u);
  EXPECT_GE(gm->complete_Img.size(), 9u);
  EXPECT_EQ(gm->loadingImages.size(), 3u);
  EXPECT_GE(gm->CroseImgActiveList.size(), 10u);
  EXPECT_GE(gm->Crose_Img.size(), 10u);
  EXPECT_EQ(gm->Open_Box.size(), 9u);
  EXPECT_FALSE(gm->coinlist.empty());
  // The fallbacks used while no stored setting says otherwise.
  EXPECT_EQ(gm->LevelNo, 1);
  EXPECT_EQ(gm->Key, 0);

  // The four extra hiders wait, hidden, beside the five of every match.
  std::set<GameObject*> hiders;
  for (auto& h : gm->AiPlayer) hiders.insert(h.get());
  for (auto& h : gm->AiPlayerIncrement) {
    EXPECT_FALSE(h->activeSelf()) << h->path();
    EXPECT_TRUE(hiders.insert(h.get()).second) << h->path() << " is listed twice";
  }

  LevelManagerH* levels = Only<LevelManagerH>();
  ASSERT_NE(levels, nullptr);
  ASSERT_EQ(levels->LvelSelect.size(), 10u);
  for (std::size_t i = 0; i < levels->LvelSelect.size(); ++i) {
    auto* nav = levels->LvelSelect[i]->GetComponent<scene::LayoutNavigation>();
    ASSERT_NE(nav, nullptr) << levels->LvelSelect[i]->path();
    EXPECT_EQ(nav->layoutId, static_cast<int>(i) + 1) << "slot " << i + 1 << " shows layout " << nav->layoutId;
  }

  // A shop entry for every seeker number the record knows.
  CharaterManager* shop = Only<CharaterManager>();
  ProgressRecord* progress = Only<ProgressRecord>();
  ASSERT_NE(shop, nullptr);
  ASSERT_NE(progress, nullptr);
  EXPECT_GE(progress->record.newCharcter.Enemy_New.size(), kMinSeekers);
  EXPECT_EQ(shop->NewCharcter.size(), progress->record.newCharcter.Enemy_New.size());

  LevelTaskManager* tasks = Only<LevelTaskManager>();
  ASSERT_NE(tasks, nullptr);
  EXPECT_GE(tasks->Task.Task_Mange.size(), 20u);

  // Every key of every layout is one the reset shows again.
  std::set<GameObject*> listed;
  for (auto& k : gm->Keys) listed.insert(k.get());
  int keys = 0;
  for (auto& layout : levels->LvelSelect)
    for (engine::Transform* child : layout->transform().children())
      if (child->gameObject().CompareTag("Key")) {
        ++keys;
        EXPECT_TRUE(listed.count(&child->gameObject())) << child->gameObject().path();
      }
  EXPECT_EQ(static_cast<int>(gm->Keys.size()), keys);
}

TEST_F(GameSceneTest, SetsEveryReferenceItNames) {
  ASSERT_FALSE(build_.references.empty());
  for (const auto& ref : build_.references) {
    ASSERT_TRUE(ref.component) << ref.field;
    const engine::Field* field = ref.component->fields()->Find(ref.field);
    ASSERT_NE(field, nullptr);
    const std::string where = ref.component->gameObject().path() + " " + ref.component->typeName() + "." + ref.field;
    if (field->getList) {
      for (engine::Object* o : field->getList(*ref.component)) EXPECT_NE(o, nullptr) << where << " has a null entry";
    } else {
      EXPECT_NE(std::get<engine::Object*>(field->get(*ref.component)), nullptr) << where;
    }
  }
  // The record behind the save file is the one the game manager and the shops share.
  ProgressRecord* progress = Only<ProgressRecord>();
  ASSERT_NE(progress, nullptr);
  for (SaveAndLoad* saves : world().FindObjectsOfType<SaveAndLoad>(true)) EXPECT_EQ(saves->gameData, &progress->record);
  EXPECT_EQ(Only<GameManagerH>()->gameData.get(), progress);
  // The fresh-install record came from the assets.
  EXPECT_EQ(progress->record.LevelNoMain, 1);
  EXPECT_GE(progress->record.skinData.Skin.size(), kMinSkins);
}

TEST_F(GameSceneTest, EveryBodyIsDrawable) {
  int drawn = 0;
  for (engine::MeshRenderer* r : world().FindObjectsOfType<engine::MeshRenderer>(true)) {
    EXPECT_NE(r->sharedMaterial(), nullptr) << r->gameObject().path();
    auto* filter = r->gameObject().GetComponent<engine::MeshFilter>();
    ASSERT_NE(filter, nullptr) << r->gameObject().path();
    // The vision cone's mesh is made by the cone itself.
    if (r->gameObject().name() != "trigger") {
      EXPECT_NE(filter->mesh, nullptr) << r->gameObject().path();
    }
    ++drawn;
  }
  for (engine::SkinnedMeshRenderer* r : world().FindObjectsOfType<engine::SkinnedMeshRenderer>(true)) {
    EXPECT_NE(r->sharedMaterial(), nullptr) << r->gameObject().path();
    EXPECT_NE(r->sharedMesh, nullptr) << r->gameObject().path();
    ++drawn;
  }
  EXPECT_GT(drawn, 200);
}

TEST_F(GameSceneTest, DeadBodyTemplateHasWhatTheDeathNeeds) {
  GameObject* body = world().Instantiate("DedBody", Vec3(0, 1, 0), engine::QuatFromEuler(Vec3(-90, 0, 0)));
  ASSERT_NE(body, nullptr);
  EXPECT_NE(body->GetComponent<engine::SphereCollider>(), nullptr);
  ASSERT_GE(body->transform().childCount(), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_NE(body->transform().GetChild(i)->gameObject().GetComponent<engine::MeshRenderer>(), nullptr);
  world().Destroy(*body);
}

// ---- navigation ----------------------------------------------------------------------------

struct NavPoint {
  std::string what;
  Vec3 position;
};

// The places a layout must keep on its mesh: every shared point of the placement, and the
// layout's own keys, teleport pads and their exits.
std::vector<NavPoint> PointsOf(engine::World& world, GameObject& layout) {
  std::vector<NavPoint> points;
  LevelSet* set = world.FindObjectOfType<LevelSet>(true);
  points.push_back({"playerpos", set->playerpos});
  points.push_back({"EnemyPos", set->EnemyPos});
  points.push_back({"Enemy_Pos", set->Enemy_Pos->transform().position()});
  for (auto* start : {&set->AiPlayer_1_Pos, &set->AiPlayer_2_Pos, &set->AiPlayer_3_Pos, &set->AiPlayer_4_Pos,
                      &set->AiPlayer_5_Pos, &set->AiPlayer_6_Pos, &set->AiPlayer_7_Pos, &set->AiPlayer_8_Pos,
                      &set->AiPlayer_9_Pos})
    points.push_back({(*start)->path(), (*start)->transform().position()});
  for (auto& portal : set->PortalList) points.push_back({portal->path(), portal->transform().position()});
  // Where the extra AI seekers are placed: on their points, and 3 units off them in x and z.
  AIManager* extra = world.FindObjectOfType<AIManager>(true);
  EXPECT_NE(extra, nullptr);
  if (extra)
    for (auto* point : {&extra->Pos1, &extra->Pos2}) {
      points.push_back({(*point)->path(), (*point)->transform().position()});
      points.push_back({(*point)->path() + " + (3, 0, 3)", (*point)->transform().position() + Vec3(3, 0, 3)});
    }
  for (auto* group : {&set->Coin_Parent, &set->Coin_Parent1, &set->Speed_Power, &set->Power})
    for (engine::Transform* pickup : (*group)->transform().children())
      points.push_back({pickup->gameObject().path(), pickup->position()});
  int own = 0;
  for (engine::Transform* child : layout.transform().children()) {
    const std::string& name = child->gameObject().name();
    if (child->gameObject().CompareTag("Key") || name.rfind("TeleportPad", 0) == 0 || name.rfind("TeleportExit", 0) == 0) {
      points.push_back({child->gameObject().path(), child->position()});
      ++own;
    }
  }
  EXPECT_GE(own, 3) << layout.path() << " needs a key and a teleport pad with its exit";
  return points;
}

// The walk from `from` to `to` ends at `to`'s polygon (a partial path would stop short).
bool Reachable(const engine::NavMesh& mesh, Vec3 from, Vec3 to) {
  std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> owned(dtAllocNavMeshQuery(), dtFreeNavMeshQuery);
  dtNavMeshQuery* query = owned.get();
  if (dtStatusFailed(query->init(mesh.detourMesh(), 4096))) return false;
  dtQueryFilter filter;
  const float extents[3] = {0.6f, 2.f, 0.6f};
  dtPolyRef start = 0, end = 0;
  float startPoint[3], endPoint[3];
  if (dtStatusFailed(query->findNearestPoly(&from.x, extents, &filter, &start, startPoint)) || !start) return false;
  if (dtStatusFailed(query->findNearestPoly(&to.x, extents, &filter, &end, endPoint)) || !end) return false;
  std::vector<dtPolyRef> path(2048);
  int count = 0;
  const dtStatus status = query->findPath(start, end, startPoint, endPoint, &filter, path.data(), &count,
                                          static_cast<int>(path.size()));
  return dtStatusSucceed(status) && !(status & DT_PARTIAL_RESULT) && count > 0 && path[count - 1] == end;
}

TEST_F(GameSceneTest, EveryLayoutKeepsEverySharedPointOnItsMeshAndReachable) {
  auto& nav = world().System<engine::NavSystem>();
  LevelManagerH* levels = world().FindObjectOfType<LevelManagerH>(true);
  LevelSet* set = world().FindObjectOfType<LevelSet>(true);
  ASSERT_NE(levels, nullptr);
  ASSERT_NE(set, nullptr);
  for (auto& layoutRef : levels->LvelSelect) {
    GameObject& layout = *layoutRef;
    const int id = layout.GetComponent<scene::LayoutNavigation>()->layoutId;
    auto mesh = nav.layoutMesh(id);
    ASSERT_NE(mesh, nullptr) << layout.path();
    for (const NavPoint& p : PointsOf(world(), layout)) {
      // Pickups float above the floor; the characters touch them from the ground below.
      const Vec3 ground(p.position.x, 0.f, p.position.z);
      engine::NavHit hit;
      ASSERT_TRUE(mesh->SamplePosition(ground, 2.f, &hit)) << layout.path() << ": " << p.what << " is off the mesh";
      const float off = std::hypot(hit.position.x - ground.x, hit.position.z - ground.z);
      EXPECT_LT(off, 0.6f) << layout.path() << ": " << p.what << " lies " << off << " from the walkable ground";
      EXPECT_TRUE(Reachable(*mesh, set->playerpos, ground))
          << layout.path() << ": " << p.what << " cannot be walked to from the player's start";
    }
  }
}

TEST_F(GameSceneTest, LayoutsAreDistinctAndCoverBlocksSight) {
  auto& nav = world().System<engine::NavSystem>();
  std::set<int> polygonCounts;
  LevelManagerH* levels = world().FindObjectOfType<LevelManagerH>(true);
  ASSERT_NE(levels, nullptr);
  for (auto& layout : levels->LvelSelect) {
    auto geometry = scene::CollectLayoutGeometry(*layout->GetComponent<scene::LayoutNavigation>());
    EXPECT_GE(geometry.ground.size(), 1u);
    EXPECT_GE(geometry.obstacles.size(), 4u + 8u) << layout->path() << ": the arena walls and some cover";
    polygonCounts.insert(nav.layoutMesh(layout->GetComponent<scene::LayoutNavigation>()->layoutId)->polygonCount());
  }
  EXPECT_GE(polygonCounts.size(), 8u) << "layouts look alike";
}

// ---- cameras ---------------------------------------------------------------------------------

// Where a step along a world axis from `at` goes on the screen.
engine::Vec2 ScreenStep(const engine::Camera& camera, Vec3 at, Vec3 step) {
  const Vec3 a = camera.WorldToScreenPoint(at), b = camera.WorldToScreenPoint(at + step);
  return engine::Vec2(b.x - a.x, b.y - a.y);
}

TEST(GameSceneCameraTest, DragsMatchTheScreenAndTheOverviewSeesTheArena) {
  engine::Log::SetStderrEnabled(false);
  struct Loud {
    ~Loud() { engine::Log::SetStderrEnabled(true); }
  } loud;
  engine::World world;
  auto build = scene::BuildGameScene(world, scene::AssetsDirectory());
  ASSERT_TRUE(build.ok()) << ::testing::PrintToString(build.errors);
  engine::Input::Of(world).SetScreenSize(1080, 1920);
  world.Tick(1.f / 60.f);

  engine::Camera* camera = engine::Camera::Main(world);
  ASSERT_NE(camera, nullptr);
  // Outside a match the overview shows the whole arena.
  for (float x : {-22.f, 22.f})
    for (float z : {-16.f, 16.f}) {
      const Vec3 p = camera->WorldToScreenPoint(Vec3(x, 0, z));
      EXPECT_TRUE(engine::OffScreenIndicator::IsOnScreen(p, engine::Vec2(1080, 1920))) << x << ", " << z;
    }

  // In a hide match the player's camera: a drag to the right runs towards +z, a drag up towards -x,
  // so the character runs the way the finger goes.
  GameObject* playercam = world.Find("Cameras/Playercam");
  ASSERT_NE(playercam, nullptr);
  playercam->SetActive(true);
  world.Tick(1.f / 60.f);
  const Vec3 player = world.Find("Characters/Player")->transform().position();
  const engine::Vec2 towardsZ = ScreenStep(*camera, player, Vec3(0, 0, 1));
  const engine::Vec2 towardsMinusX = ScreenStep(*camera, player, Vec3(-1, 0, 0));
  EXPECT_GT(towardsZ.x, 0.f);
  EXPECT_NEAR(towardsZ.y, 0.f, 1e-3f * std::abs(towardsZ.x) + 1e-3f);
  EXPECT_GT(towardsMinusX.y, 0.f);
  EXPECT_NEAR(towardsMinusX.x, 0.f, 1e-3f * std::abs(towardsMinusX.y) + 1e-3f);
  EXPECT_TRUE(engine::OffScreenIndicator::IsOnScreen(camera->WorldToScreenPoint(player), engine::Vec2(1080, 1920)));
}

}  // namespace
