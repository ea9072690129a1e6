#include "actors/seeker.h"

#include <algorithm>

#include "actors/agent_switch.h"
#include "actors/enenmy.h"
#include "actors/floating_joystick.h"
#include "actors/pickups.h"
#include "actors/player.h"
#include "actors/timer.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"
#include "levels/difficulty_ramp.h"
#include "levels/level_set.h"

namespace {

constexpr std::int32_t kAttackLatch = 123;
constexpr float kPowerStart = 7.f;  // the counter a finished speed-power routine leaves

void Play(const engine::Ref<engine::ParticleSystem>& particles) {
  if (particles) particles->Play();
}

void PlayClip(const engine::Ref<engine::AudioSource>& source, const std::string& clip) {
  if (!source) return;
  source->clip = clip;
  source->Play();
}

void Vibrate() {
  if (GameManagerH* gm = GameManagerH::instanc) gm->Vibration();
}

float SquaredDistance(engine::Vec3 a, engine::Vec3 b) {
  const engine::Vec3 d = a - b;
  return glm::dot(d, d);
}

engine::NavMeshAgent* AgentOn(const engine::GameObject& object) {
  return object.GetComponent<engine::NavMeshAgent>();
}

}  // namespace

engine::NavMeshAgent* Seeker::navAgent() const { return agent.get(); }

// ---- before the first frame ----

void Seeker::Start() {
  RegisterInstance();
  agent = gameObject().GetComponent<engine::NavMeshAgent>();
  indicator = gameObject().GetComponent<engine::OffScreenIndicator>();
  if (anim) anim->speed = 1.f;
  if (trigger) trigger->SetActive(false);
}

// ---- per frame ----

bool Seeker::ClockRuns() const { return timer && timer->gametime && !timer->playTime; }

void Seeker::Update() {
  // Every touch is taken where it lands, also during the 3-2-1: a finger pressed then and held
  // into the clock steers from there, not from an older touch.
  const engine::Input& input = engine::Input::Of(world());
  if (input.pointerWentDown()) {
    const engine::Vec2 p = input.pointerPosition();
    Start_pos = engine::Vec3(p.x, p.y, 0.f);
  }
  const bool clockRuns = ClockRuns();
  if (clockRuns) {
    if (playerState == EnemyPlayer::ENENMY) {
      if (indicator && !indicator->enabled()) indicator->setEnabled(true);
      UpdateIndicator();
      ChaseOrPatrol();
    } else {
      if (indicator) indicator->setEnabled(false);
      Steer();
      // Never reset during a match: the ground holds the seeker up.
      const float dt = world().time().deltaTime();
      velocity.y += gravity * dt;
      if (characterController) characterController->Move(velocity * dt);
    }
  } else if (!(timer && timer->gametime) && indicator && indicator->enabled()) {
    // The match is over: its arrow would otherwise stay over the win or game-over screen
    // until the next reset switches it off.
    indicator->setEnabled(false);
  }

  if (!trigger) return;
  if (clockRuns && !trigger->activeSelf()) {
    trigger->SetActive(true);
  } else if (trigger->activeSelf() && !(timer && timer->gametime)) {
    trigger->SetActive(false);
  }
}

void Seeker::UpdateIndicator() {
  if (!indicator) return;
  engine::Camera* camera = engine::Camera::Main(world());
  if (!camera) return;
  const engine::Vec3 screen = camera->WorldToScreenPoint(transform().position());
  indicator->setEnabled(!engine::OffScreenIndicator::IsOnScreen(screen, camera->pixelSize()));
}

void Seeker::ChaseOrPatrol() {
  // While a target is held no search runs, so a hider that comes nearer does not replace it.
  if (!folloTarget) {
    Search();
  } else {
    if (!folloTarget->activeInHierarchy()) {
      folloTarget = nullptr;
    } else if (engine::NavMeshAgent* chased = AgentOn(*folloTarget); chased && chased->speed != 0.f) {
      // Refreshed every frame because the hider moves. Once its agent speed is 0 the last
      // destination stands, but folloTarget is not cleared for that reason.
      if (agent) agent->SetDestination(folloTarget->transform().position());
    }
  }

  if (folloTarget && glm::distance(transform().position(), folloTarget->transform().position()) > kLoseDistance) {
    folloTarget = nullptr;
    // Patrolling begins in this same frame, so that, given an EnemyTarget, the patrol point
    // replaces the dropped hider's position as the destination.
    EnemyMovement();
  }
}

void Seeker::Search() {
  EnsureState("Walk");
  const engine::Vec3 here = transform().position();
  engine::Physics::Of(world()).OverlapSphere(here, radius, engine::kAllLayers, found_);
  hitColliders.assign(found_.begin(), found_.end());
  if (found_.empty()) return;

  TargetList.clear();
  for (engine::Collider* collider : found_) {
    engine::GameObject& candidate = collider->gameObject();
    if (!candidate.CompareTag("Player") && !candidate.CompareTag("AiPlayer")) continue;
    // A tagged collider without an agent is no hider the seeker can tell is still free.
    engine::NavMeshAgent* hiderAgent = AgentOn(candidate);
    if (!hiderAgent || hiderAgent->speed == 0.f) continue;
    // One hider can have several colliders in the sphere; this keeps it in the list once.
    if (std::find(TargetList.begin(), TargetList.end(), &candidate) == TargetList.end())
      TargetList.emplace_back(&candidate);

    // Nearest by squared distance; on a tie the earliest in the list.
    const ObjectRef* nearest = nullptr;
    float best = 0.f;
    for (const ObjectRef& entry : TargetList) {
      if (!entry) continue;
      const float d = SquaredDistance(here, entry->transform().position());
      // Squared distances 9, 4, 4 take the first entry, then the second; the third fails because 4
      // is not less than 4.
      if (!nearest || d < best) {
        nearest = &entry;
        best = d;
      }
    }
    // The choice is made again after each added candidate, so the last pass has compared the whole
    // list.
    folloTarget = nearest ? *nearest : nullptr;
    if (agent && folloTarget) agent->SetDestination(folloTarget->transform().position());
    EnsureState("Walk");
  }
  if (TargetList.empty()) EnemyMovement();
}

// The patrol step: a random whole-number point inside the level's bounds, x drawn before z.
// In the opening of the match (the difficulty ramp's band of the level) a point near the
// player's start point is mirrored to the far side.
void Seeker::EnemyMovement() {
  if (!moveTarget && EnemyTarget) {
    engine::Random& random = world().random();
    int x = random.Range(minX, maxX);
    int z = random.Range(minZ, maxZ);
    DifficultyRamp::KeepOffSpawn(timer.get(), minX, maxX, minZ, maxZ, x, z);
    EnemyTarget->transform().setPosition(engine::Vec3(float(x), 0.f, float(z)));
    moveTarget = EnemyTarget;
  }
  if (!EnemyTarget) return;
  if (agent && moveTarget) {
    agent->SetDestination(moveTarget->transform().position());
    if (agent->remainingDistance() <= agent->stoppingDistance) moveTarget = nullptr;
  }
  EnsureState("Walk");
}

void Seeker::Steer() {
  if (!joyin) {
    EnsureState("Idle");
    return;
  }
  const float dt = world().time().deltaTime();
  engine::Transform& t = transform();
  if (characterController) characterController->Move(t.forward() * static_cast<float>(speed) * dt);

  const engine::Input& input = engine::Input::Of(world());
  const engine::Vec2 p = input.pointerPosition();
  if (input.pointerHeld()) {
    End_pos = engine::Vec3(p.x, p.y, 0.f);
    if (End_pos != Start_pos) {
      const engine::Vec3 heading = DragHeading({Start_pos.x, Start_pos.y}, {End_pos.x, End_pos.y});
      const engine::Quat goal = engine::LookRotation(heading, engine::Vec3(0.f, 1.f, 0.f));
      t.setRotation(RotateTowards(t.rotation(), goal, kTurnRate * dt));
    }
  }
  EnsureState("Walk");
}

void Seeker::EnsureState(std::string_view state) {
  if (anim && anim->GetCurrentStateName(0) != state) anim->SetTrigger(state);
}

// ---- set-up for the driver ----

void Seeker::Agent() {
  // A match's fall speed is its own: carried over, it grows from match to match until one
  // frame's fall goes through the ground and the seeker ends up far below the arena.
  velocity = engine::Vec3(0.f);
  if (playerState == EnemyPlayer::ENENMY) AgentAi();
  else AgentUser();
}

void Seeker::AgentAi() {
  gameObject().setTag("Enemy");
  // A patrol point left from the last match was drawn for that match's clock: the new match
  // draws its own, so that its opening keeps off the player's spawn (levels/difficulty_ramp.h).
  moveTarget = nullptr;
  if (agent) {
    agent->autoTraverseOffMeshLink = true;
    agent->autoRepath = true;
    agent->areaMask = engine::NavAreas::GetAreaFromName("Everything");
    agent->setEnabled(true);
    agent->isStopped = false;
    agent->speed = static_cast<float>(speed);
  }
  CopyBounds();
}

void Seeker::AgentUser() {
  gameObject().setTag("Player");
  if (!agent) return;
  KeepOffTheMesh(*agent);
  // A disabled agent leaves movement to the character controller, and makes EnemyAtteck() return
  // early.
  agent->setEnabled(false);
}

void Seeker::CopyBounds() {
  LevelSet* level = LevelSet::instance;
  if (!level) return;
  minX = level->minX;
  maxX = level->maxX;
  minZ = level->minZ;
  maxZ = level->maxZ;
}

// ---- attack ----

void Seeker::EnemyAtteck() {
  engine::NavMeshAgent* own = gameObject().GetComponent<engine::NavMeshAgent>();
  if (!own || !own->enabled()) return;
  const bool requested = Enenmy::Instanc && Enenmy::Instanc->Is_Attack;
  // The first request finds M at 0 and plays the attack; with M at 123, repeated requests only ask
  // for Walk until Set_Attack() puts it back to 0.
  if (!requested || M != 0) {
    EnsureState("Walk");
    return;
  }
  // Dropping the target makes the next AI frame search again instead of resuming the chase.
  folloTarget = nullptr;
  PlayAttack();
  M = kAttackLatch;
}

void Seeker::Set_Attack() {
  Is_Attack = false;
  M = 0;
}

// ---- end and reset of a match ----

void Seeker::EnemyStart() {
  if (indicator) indicator->setEnabled(false);
  EnsureState("Idle");
}

void Seeker::Fillbar() {
  if (fillbar) fillbar->setFillAmount(fillbar->fillAmount() + 0.1f);
}

bool Seeker::ReceiveMessage(std::string_view method, std::string_view) {
  if (method == "Set_Attack") {
    Set_Attack();
    return true;
  }
  if (method == "Fillbar") {
    Fillbar();
    return true;
  }
  return false;
}

// ---- pickups, while the user steers ----

void Seeker::OnTriggerEnter(engine::Collider& other) {
  if (playerState != EnemyPlayer::PLAYER) return;
  engine::GameObject& touched = other.gameObject();
  GameManagerH* gm = GameManagerH::instanc;

  if (touched.CompareTag("Coin")) {
    if (gm) {
      gm->CollectCoin(touched);
      gm->WinCoinDesplay(touched);
    }
    if (Coin_Parti) {
      Coin_Parti->transform().setPosition(touched.transform().position());
      Coin_Parti->Play();
    }
    // The seeker runs the routine because the coin is deactivated next, which would stop a routine
    // of its own.
    if (Coins* coin = touched.GetComponent<Coins>()) StartCoroutine(coin->StratReSpown());
    touched.SetActive(false);
    PlayClip(My_Sound, Coin_Sound);
  } else if (touched.name() == "SpeedPower") {
    Play(CollectParti);
    if (engine::Transform* parent = touched.transform().parent()) parent->gameObject().SetActive(false);
    // SpeedPower() takes the same amount off when it ends, so SpeedBoost() has to return one
    // constant value. With speed 5 and a boost of 3, two pickups give 11, and the two routines
    // bring it back to 5.
    speed += SpeedBoost();
    Play(SpeedParti);
    StartCoroutine(SpeedPower());
    PlayClip(My_Sound, Power_Sound);
    Vibrate();
  } else if (touched.CompareTag("Key")) {
    Play(CollectParti);
    if (gm) gm->CollectKey();
    PlayClip(My_Sound, Coin_Sound);
    Vibrate();
    touched.SetActive(false);
  }
}

// One second per step, the first at once: a boost picked up at 7 lasts 8 s.
engine::Routine Seeker::SpeedPower() {
  // From 7 the test passes at 7, 6 and so on down to 0, which is eight waits, and fails at -1.
  while (powerTime >= 0.f) {
    powerTime -= 1.f;
    co_yield engine::Wait(1.f);
  }
  // Restored for the next pickup; a second routine still running counts on from this value too.
  powerTime = kPowerStart;
  speed -= SpeedBoost();
  if (SpeedParti) SpeedParti->Stop();
}

// ---- fields by name ----

const engine::FieldTable* Seeker::fields() const {
  using S = Seeker;
  // Built on the first call and shared by later ones; the two getters return copies of private
  // fields.
  static const engine::FieldTable table = engine::FieldTable::Of<Seeker>()
      .Add("playerState", &S::playerState)
      .Add("radius", &S::radius)
      .Add("TargetList", &S::TargetList)
      .Add("anim", &S::anim)
      .AddGetter("moveTarget", [](const S& s) { return s.moveTarget; })
      .Add("EnemyTarget", &S::EnemyTarget)
      .Add("folloTarget", &S::folloTarget)
      .Add("timer", &S::timer)
      .Add("joystick", &S::joystick)
      .Add("joyin", &S::joyin)
      .Add("characterController", &S::characterController)
      .Add("Enemycam", &S::Enemycam)
      .Add("speed", &S::speed)
      .Add("trigger", &S::trigger)
      .Add("Is_Attack", &S::Is_Attack)
      .Add("My_Sound", &S::My_Sound)
      .Add("Coin_Sound", &S::Coin_Sound)
      .Add("Power_Sound", &S::Power_Sound)
      .Add("Hit_Sound", &S::Hit_Sound)
      .Add("gravity", &S::gravity)
      .AddGetter("M", [](const S& s) { return s.M; })
      .Add("minX", &S::minX)
      .Add("maxX", &S::maxX)
      .Add("minZ", &S::minZ)
      .Add("maxZ", &S::maxZ)
      .Add("fillbar", &S::fillbar)
      .Add("Coin_Parti", &S::Coin_Parti)
      .Add("SpeedParti", &S::SpeedParti)
      .Add("CollectParti", &S::CollectParti)
      .Add("powerTime", &S::powerTime);
  return &table;
}
