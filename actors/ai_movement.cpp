/*
 * Runs an AI hider from the start of play to its death, and the dead body that can bring it back.
 * `playerdie` and the agent's enabled flag together gate the walking: NVmeshOn() sets both, and
 * Move() does nothing but idle until it has. `Target` carries the decision from one frame to the
 * next, so clearing it is how a new choice is asked for. PlayerDie() hands the hider to its body
 * through `MainPlayer`, and AiPlayerReSpon() follows that reference back.
 */
#include "actors/ai_movement.h"

#include "actors/agent_switch.h"
#include "actors/player.h"
#include "actors/timer.h"
#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "game/game_manager.h"
#include "levels/difficulty_ramp.h"
#include "levels/level_set.h"

namespace {
constexpr float kPlaySpeed = 8.f;
constexpr float kDeathDelay = 0.01f;
constexpr float kBodyLife = 3.f;
constexpr float kReviveAfter = 1.f;  // seconds the user's hider stays at a body to revive it

float Distance(const engine::GameObject& a, const engine::GameObject& b) {
  return glm::distance(a.transform().position(), b.transform().position());
}
}  // namespace

// ---- AiMovement ----

void AiMovement::Start() {
  // Taken before any death can need it: PlayerDie() puts this material on the body.
  if (Body) My_Material = Body->material();
  instance = this;
  world().ClearOnTeardown(instance);
  if (agent) agent->speed = static_cast<float>(Run_Speed);
}

void AiMovement::OnDestroy() {
  // A hider that started later may hold `instance` by now, and the end of an earlier one must not
  // clear it.
  if (instance == this) instance = nullptr;
}

void AiMovement::NVmeshOn() {
  // A caught hider is inactive after PlayerDie(), so ActivAiPlayer() has to run first or this call
  // changes nothing.
  if (!gameObject().activeInHierarchy()) return;
  if (agent) {
    agent->setEnabled(true);
    agent->isStopped = false;
    agent->speed = kPlaySpeed;
    // These three undo KeepOffTheMesh(); with the area mask left at "Nothing" the enabled agent
    // would have no area to walk.
    agent->autoTraverseOffMeshLink = true;
    agent->autoRepath = true;
    agent->areaMask = engine::NavAreas::GetAreaFromName("Everything");
  }
  if (playerTarget) playerTarget->SetActive(true);
  playerdie = true;
  // The seeker in play is the one the seeker shop selected, not always the scene's.
  if (GameManagerH* gm = GameManagerH::instanc; gm && gm->Enemy_Player) Enemy = gm->Enemy_Player;
  if (LevelSet* set = LevelSet::instance) {
    minX = set->minX;
    maxX = set->maxX;
    minZ = set->minZ;
    maxZ = set->maxZ;
  }
  IsOverAi = false;
}

void AiMovement::NVmeshOnOff() {
  if (!gameObject().activeInHierarchy()) return;
  // `playerdie` stays set here; the disabled agent is what halts Move(), and Update() then brings
  // the hider to "Idle".
  if (agent) SwitchOffAgent(*agent);
  if (playerTarget) playerTarget->SetActive(false);
}

void AiMovement::ActivAiPlayer() {
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
}

// ---- per frame ----

void AiMovement::Update() {
  if (timer && timer->gametime) Move();
  if (!AgentOn()) EnsureState("Idle");
}

void AiMovement::Move() {
  if (!playerdie) {
    EnsureState("Idle");
    return;
  }
  if (!AgentOn()) return;
  if (!Target) ChooseDestination();
  // Still null when there is no marker to place, so the hider waits and tries again next frame.
  if (!Target) return;
  agent->SetDestination(Target->transform().position());
  EnsureState("RunAi");
  if (agent->remainingDistance() <= agent->stoppingDistance) Target = nullptr;
  // Looks at the random point even while a portal is the destination: either is given up
  // while that point lies near the seeker, and a new one is chosen next frame.
  if (playerTarget && SeekerNear(*playerTarget)) Target = nullptr;
}

// `IsNearEnemy` remembers that the last choice was made as a portal turn. With the seeker staying
// 12 units away the choices go portal, random, portal; one choice made at 25 units clears the
// flag, so the next close approach starts with a portal again.
void AiMovement::ChooseDestination() {
  if (!SeekerNear(gameObject())) {
    IsNearEnemy = false;
    TakeRandomPoint();
  } else if (IsNearEnemy) {
    IsNearEnemy = false;
    TakeRandomPoint();
  } else {
    IsNearEnemy = true;
    if (CurrentLevelPortalList.empty()) {
      TakeRandomPoint();
    } else {
      // The index relies on Range leaving out its upper bound: 3 portals must give 0, 1 or 2.
      const int pick = world().random().Range(0, static_cast<int>(CurrentLevelPortalList.size()));
      Target = CurrentLevelPortalList[static_cast<std::size_t>(pick)];
    }
  }
}

void AiMovement::TakeRandomPoint() {
  if (!playerTarget) return;
  engine::Random& random = world().random();
  int x = random.Range(minX, maxX);
  int z = random.Range(minZ, maxZ);
  // In the match's opening a hider does not run to the player's spawn with the seeker after it.
  DifficultyRamp::KeepOffSpawn(timer.get(), minX, maxX, minZ, maxZ, x, z);
  playerTarget->transform().setPosition(engine::Vec3(float(x), 0.f, float(z)));
  Target = playerTarget;
}

bool AiMovement::SeekerNear(const engine::GameObject& object) const {
  // Without a seeker nothing counts as near, so the hider roams random points only. The distance
  // is straight through space, height included.
  return Enemy && Distance(object, *Enemy) < kFleeDistance;
}

bool AiMovement::AgentOn() const { return agent && agent->enabled(); }

bool AiMovement::EnsureState(std::string_view state) {
  if (!ani || ani->GetCurrentStateName(0) == state) return false;
  // One name serves as both state and trigger, so the animator needs the two to match.
  ani->SetTrigger(state);
  return true;
}

// ---- death ----

void AiMovement::AiPlayerStop() { StartCoroutine(PlayerDie()); }

engine::Routine AiMovement::PlayerDie() {
  co_yield engine::Wait(kDeathDelay);
  GameManagerH* manager = GameManagerH::instanc;
  if (gameObject().activeSelf() && manager) manager->EnemyScoreLos();
  const engine::Vec3 at = transform().position() + engine::Vec3(0.f, 1.f, 0.f);
  // When no copy can be made the hider is still counted and deactivated, but nothing is left to
  // revive it from.
  if (engine::GameObject* body =
          world().Instantiate(DedBody, at, engine::QuatFromEuler(engine::Vec3(-90.f, 0.f, 0.f)))) {
    body->SetActive(true);
    if (auto* remains = body->GetComponent<SpownDedBody>()) remains->MainPlayer = &gameObject();
    if (auto* sphere = body->GetComponent<engine::SphereCollider>()) sphere->setEnabled(true);
    if (manager) manager->DadBody.emplace_back(body);
    // At most the first two children are recoloured, and a body with fewer is accepted.
    for (int i = 0; i < 2 && i < body->transform().childCount(); ++i)
      if (auto* renderer = body->transform().GetChild(i)->gameObject().GetComponent<engine::Renderer>())
        renderer->setMaterial(My_Material);
  }
  // Last, because deactivating the object also ends its routines, this one included.
  gameObject().SetActive(false);
}

const engine::FieldTable* AiMovement::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<AiMovement>()
      .Add("ani", &AiMovement::ani)
      .Add("agent", &AiMovement::agent)
      .Add("playerTarget", &AiMovement::playerTarget)
      .Add("timer", &AiMovement::timer)
      .Add("playerdie", &AiMovement::playerdie)
      .Add("minX", &AiMovement::minX)
      .Add("maxX", &AiMovement::maxX)
      .Add("minZ", &AiMovement::minZ)
      .Add("maxZ", &AiMovement::maxZ)
      .Add("Run_Speed", &AiMovement::Run_Speed)
      .Add("IsOverAi", &AiMovement::IsOverAi)
      .Add("Enemy", &AiMovement::Enemy)
      .Add("Body", &AiMovement::Body)
      .Add("DedBody", &AiMovement::DedBody)
      .Add("Target", &AiMovement::Target)
      .Add("IsNearEnemy", &AiMovement::IsNearEnemy)
      .Add("CurrentLevelPortalList", &AiMovement::CurrentLevelPortalList);
  return &table;
}

// ---- SpownDedBody ----

void SpownDedBody::Start() { StartCoroutine(DestroyLater()); }

engine::Routine SpownDedBody::DestroyLater() {
  // The revival must finish within this life: a user's hider arriving 2.5 s in gathers only about
  // 0.5 s of the second it needs.
  co_yield engine::Wait(kBodyLife);
  world().Destroy(gameObject());
}

// Every stay at the body counts from its own arrival.
void SpownDedBody::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().CompareTag("Player")) stayed_ = 0.f;
}

void SpownDedBody::OnTriggerStay(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player") || !IsFreeUserHider(other.gameObject())) return;
  // The body can still report stays after its hider is back; without this test one revival could
  // be counted twice.
  if (revived_ || !MainPlayer) return;
  stayed_ += world().time().deltaTime();
  if (stayed_ >= kReviveAfter) AiPlayerReSpon(*MainPlayer);
}

// In the seek role the user's seeker carries the "Player" tag too; only the user's own
// hider, not yet caught, brings a body back.
bool SpownDedBody::IsFreeUserHider(const engine::GameObject& object) {
  const Player* player = Player::instanc;
  return player && &player->gameObject() == &object && player->player_state == SelctPlayer::PLAYER && !player->IsOver;
}

void SpownDedBody::AiPlayerReSpon(engine::GameObject& A) {
  revived_ = true;
  A.SetActive(true);
  if (auto* hider = A.GetComponent<AiMovement>()) hider->IsOverAi = false;
  // The catch left the agent at speed 0, so without a new speed the hider would stand still.
  // `playerdie` was never cleared, which lets Move() resume without NVmeshOn().
  if (auto* navigation = A.GetComponent<engine::NavMeshAgent>(); navigation && Player::instanc)
    navigation->speed = static_cast<float>(Player::instanc->AiSpeed);
  if (GameManagerH::instanc) GameManagerH::instanc->AiPlayeReSpown();
  world().Destroy(gameObject());
}

const engine::FieldTable* SpownDedBody::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<SpownDedBody>()
      .Add("MainPlayer", &SpownDedBody::MainPlayer);
  return &table;
}
