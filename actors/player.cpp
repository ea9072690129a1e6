/*
 * Runs the user's character in both roles: each frame Update either steers it from the pointer
 * drag or sends its navigation agent to random points. Agent() must follow a change of
 * `player_state`, since it sets the tag, agent, material and `playerplay` that the frame code
 * relies on. Animation goes through EnsureState, whose result tells the callers when to start or
 * stop dust. Pickups and events start routines hosted by this object, and PlayerStop starts the
 * death routine, which ends by deactivating the object and so stops the others.
 */
#include "actors/player.h"

#include <algorithm>
#include <cmath>

#include "actors/agent_switch.h"
#include "actors/floating_joystick.h"
#include "actors/pickups.h"
#include "actors/timer.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics.h"
#include "game/game_manager.h"
#include "levels/level_set.h"
#include "sdk/event_manager.h"

// A drag from (100, 100) to (150, 100) gives (0, 0, 50), and one to (100, 200) gives (-100, 0, 0).
// The length stays in pixels, so callers should use only the direction.
engine::Vec3 DragHeading(engine::Vec2 start, engine::Vec2 end) {
  return engine::Vec3(-(end.y - start.y), 0.f, end.x - start.x);
}

engine::Quat RotateTowards(engine::Quat from, engine::Quat to, float maxDegrees) {
  from = glm::normalize(from);
  to = glm::normalize(to);
  // A quaternion and its negative are the same rotation, so the absolute value measures the
  // shorter way round. The cap at 1 keeps a rounding excess from turning acos into not-a-number.
  const float dot = std::min(std::abs(glm::dot(from, to)), 1.f);
  const float angle = glm::degrees(2.f * std::acos(dot));
  // Returning here also keeps the division below away from a zero angle.
  if (!(angle > 1e-4f)) return to;
  if (!(maxDegrees > 0.f)) return from;
  // With 90 degrees to go and a limit of 14.8, the fraction is about 0.164. A limit above the
  // angle is capped at 1, which lands on the goal without overshooting.
  return glm::normalize(glm::slerp(from, to, std::min(1.f, maxDegrees / angle)));
}

namespace {

constexpr float kDustStep = 0.8f;    // seconds between the entries of a dust chain
constexpr float kDeathDelay = 0.01f;

GameManagerH* Manager() { return GameManagerH::instanc; }

void Play(const Player::ParticleRef& particles) {
  if (particles) particles->Play();
}

void Vibrate() {
  if (GameManagerH* gm = Manager()) gm->Vibration();
}

// The pointer as the steering reads it: pixels, with z = 0.
engine::Vec3 PointerAt(const engine::Input& input) {
  const engine::Vec2 p = input.pointerPosition();
  return engine::Vec3(p.x, p.y, 0.f);
}

// Compares squared length, so points less than 0.00001 pixel apart count as the same.
bool SamePoint(engine::Vec3 a, engine::Vec3 b) {
  const engine::Vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

}  // namespace

int Player::executionOrder() const { return GameManagerH::kSingletonsFirst; }

// Registered from creation to OnDestroy with a plain pointer to this object, so the two calls must
// stay paired.
void Player::Awake() { EventManager::Instance()->RegisterClientEventListener(ClientEventType::ShowPowerTime, this); }

void Player::Start() {
  instanc = this;
  world().ClearOnTeardown(instanc);
  // The height at start-up is the one Steer pins the character to for its whole life.
  posY = transform().position().y;
  agent = gameObject().GetComponent<engine::NavMeshAgent>();
  joyin = false;
  if (agent) agent->speed = speed;
}

void Player::OnDestroy() {
  EventManager::Instance()->UnRegisterClientEventListener(ClientEventType::ShowPowerTime, this);
  // Cleared only while it still points here, so destroying an older character does not drop a
  // newer one.
  if (instanc == this) instanc = nullptr;
}

void Player::OnClientEventHandler(ClientEventType type, const ClientEventArgs&) {
  if (type == ClientEventType::ShowPowerTime) UsePowerTime();
}

bool Player::ReceiveMessage(std::string_view method, std::string_view) {
  if (method != "RemoveFrezeAgent") return false;
  RemoveFrezeAgent();
  return true;
}

// ---- per frame ----

void Player::Update() {
  // Every touch is taken where it lands, in or out of play: a finger pressed before the
  // character may steer and held on steers from there, not from an older touch.
  const engine::Input& input = engine::Input::Of(world());
  if (input.pointerWentDown()) Start_pos = PointerAt(input);
  if (playerplay && timer && timer->gametime) {
    if (player_state == SelctPlayer::PLAYER) {
      if (joyin) {
        // EnsureState is true only when it fires the trigger, so the dust is stopped on the change
        // to standing and not on every idle frame.
        Steer();
      } else if (EnsureState("Idel") && Dust) {
        Dust->Stop();
      }
    } else {
      if (agent && agent->enabled()) Roam();
      else EnsureState("Idel");
    }
  }
  // Outside the play check above, so the key works in either role and also between matches.
  if (input.KeyWentDown("A")) UsePowerTime();
}

void Player::Steer() {
  const float dt = world().time().deltaTime();
  engine::Transform& t = transform();
  // The drag's length sets the pace: a finger inside the stick's dead zone neither moves nor
  // turns the character, and `speed` is reached at the edge of the stick's base.
  const float pace = joystick ? joystick->Magnitude() : 1.f;
  // Scaled by the frame time: at speed 5, half pace and a 0.02 s frame, the step is 0.05 units.
  if (characterController) characterController->Move(t.forward() * speed * pace * dt);
  engine::Vec3 pinned = t.position();
  // Undoes any height gained or lost in the move above and in last frame's fall. It has to come
  // before the fall at the end of this method, or that fall would be cancelled at once.
  pinned.y = posY;
  t.setPosition(pinned);

  const engine::Input& input = engine::Input::Of(world());
  if (input.pointerHeld()) {
    End_pos = PointerAt(input);
    // A drag with no length has no heading to look along, so the facing is kept.
    if (pace > 0.f && !SamePoint(End_pos, Start_pos)) {
      const engine::Vec3 heading = DragHeading({Start_pos.x, Start_pos.y}, {End_pos.x, End_pos.y});
      const engine::Quat goal = engine::LookRotation(heading, engine::Vec3(0.f, 1.f, 0.f));
      // At 740 degrees per second a 0.02 s frame turns at most 14.8 degrees, so a full about-turn
      // takes roughly a quarter of a second.
      t.setRotation(RotateTowards(t.rotation(), goal, kTurnRate * dt));
    }
  }

  if (pace > 0.f) {
    // The chain is started only when the run trigger fires; it then restarts itself, so starting
    // it every frame would pile up chains.
    if (EnsureState("RunPlayer")) {
      StartDustChain();
      if (IsPowerTime) Play(ExtraDust);
    }
  } else if (EnsureState("Idel") && Dust) {
    Dust->Stop();  // a finger resting on the stick stands the character still
  }

  // Never reset during a match: the ground holds the character up, and the next frame's
  // pin puts it back at posY.
  velocity.y += gravity * dt;
  if (characterController) characterController->Move(velocity * dt);
}

void Player::Roam() {
  // An empty Target means a new point is due. One marker object, playerTarget, is moved around and
  // serves as every destination, so without it no point is chosen.
  if (!Target && playerTarget) {
    engine::Random& random = world().random();
    const int x = random.Range(minX, maxX);
    const int z = random.Range(minZ, maxZ);
    playerTarget->transform().setPosition(engine::Vec3(float(x), 0.f, float(z)));
    Target = playerTarget;
  }
  if (Target) {
    agent->SetDestination(Target->transform().position());
    EnsureState("RunPlayer");
    // Arrival only clears Target; the next call then picks the next point.
    if (agent->remainingDistance() <= agent->stoppingDistance) Target = nullptr;
  }
}

bool Player::EnsureState(std::string_view state) {
  // Without an animator the answer is false, so callers also skip the dust steps tied to a state
  // change.
  if (!ani) return false;
  if (ani->GetCurrentStateName(0) == state) return false;
  ani->SetTrigger(state);
  return true;
}

// ---- roles ----

void Player::Agent() {
  // A match's fall speed is its own: carried over, it grows from match to match until one
  // frame's fall goes through the ground and the hider ends up far below the arena.
  velocity = engine::Vec3(0.f);
  // The AI role depends on the agent: without one, the tag, material and `playerplay` are left as
  // they were.
  if (player_state == SelctPlayer::AIPLAYER) {
    if (agent) {
      gameObject().setTag("Enemy");
      agent->autoTraverseOffMeshLink = true;
      agent->autoRepath = true;
      agent->areaMask = engine::NavAreas::GetAreaFromName("Everything");
      agent->setEnabled(true);
      agent->isStopped = false;
      agent->speed = kAgentSpeed;
      playerplay = true;
      // Besides repeating the agent settings, this shows the destination marker and copies the
      // level's bounds. It returns early while the character is inactive, and the settings above
      // hold even then.
      NVmeshOn();
      SetBodyMaterial(DefultMatireal);
    }
  } else {
    gameObject().setTag("Player");
    if (agent) {
      KeepOffTheMesh(*agent);
      agent->setEnabled(false);
      // The seekers take a hider whose agent stands at speed 0 for one already caught; the
      // end of a seek match leaves it there, so a free hider's agent gets its speed back.
      agent->speed = kAgentSpeed;
    }
    playerplay = true;
    SetBodyMaterial(my_material);
  }
  // Cleared for both roles, so a character caught in the last match can be caught again in this
  // one.
  IsOver = false;
}

void Player::NVmeshOn() {
  if (!gameObject().activeInHierarchy()) return;
  if (agent) {
    agent->setEnabled(true);
    agent->isStopped = false;
    agent->speed = kAgentSpeed;
    agent->autoTraverseOffMeshLink = true;
    agent->autoRepath = true;
    agent->areaMask = engine::NavAreas::GetAreaFromName("Everything");
  }
  if (playerTarget) playerTarget->SetActive(true);
  // Roam draws its points from these bounds, so this must run after the level is in place. With no
  // level the previous bounds stay.
  if (LevelSet* level = LevelSet::instance) {
    minX = level->minX;
    maxX = level->maxX;
    minZ = level->minZ;
    maxZ = level->maxZ;
  }
}

void Player::NVmeshOnOffPlayer() {
  if (!gameObject().activeInHierarchy()) return;
  // An agent that is already off is left alone, so repeated calls are harmless to it.
  if (agent && agent->enabled()) SwitchOffAgent(*agent);
  if (playerTarget) playerTarget->SetActive(false);
}

void Player::ActivePlayer() {
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
  if (EnsureState("Idel") && Dust) Dust->Stop();
}

void Player::RemoveFrezeAgent() {
  if (!agent) return;
  // Speed 0 marks a caught hider, so it is halted and its destination dropped; any speed above 0
  // sets it walking again.
  if (agent->speed <= 0.f) {
    agent->isStopped = true;
    Target = nullptr;
    EnsureState("Idle");
  } else {
    agent->isStopped = false;
    EnsureState("RunPlayer");
  }
}

// ---- pickups ----

void Player::OnTriggerEnter(engine::Collider& other) {
  if (player_state != SelctPlayer::PLAYER) return;
  engine::GameObject& touched = other.gameObject();
  GameManagerH* gm = Manager();
  auto hideParent = [&touched] {
    // The collider sits on a child, so the parent is what has to disappear. An object without a
    // parent stays visible.
    if (engine::Transform* parent = touched.transform().parent()) parent->gameObject().SetActive(false);
  };

  if (touched.CompareTag("Coin")) {
    if (gm) {
      // The manager gets the coin while it is still active, before it is hidden below.
      gm->CollectCoin(touched);
      gm->WinCoinDesplay(touched);
    }
    if (Coin_Parti) {
      Coin_Parti->transform().setPosition(touched.transform().position());
      Coin_Parti->Play();
    }
    // Hosted by the character because the coin is switched off on the next line, and a routine of
    // its own would stop with it.
    if (Coins* coin = touched.GetComponent<Coins>()) StartCoroutine(coin->StratReSpown());
    touched.SetActive(false);
    PlayClip(Coin_Sound);
  } else if (touched.name() == "Power") {
    Play(CollectParti);
    // Set before the routine starts, because power_Time only counts down from the value it finds.
    powerTime = kPickupPowerStart;
    SetLayer("Player");
    hideParent();
    SetBodyMaterial(Power_material);
    StartCoroutine(power_Time());
    PlayClip(Power_Sound);
    Vibrate();
  } else if (touched.name() == "SpeedPower") {
    // Unlike "Power", this branch leaves powerTime alone, so the boost lasts for whatever the
    // shared counter holds. It also keeps the layer, so the character stays visible to the seeker.
    IsPowerTime = true;
    Play(CollectParti);
    hideParent();
    speed += kSpeedBoost;
    Play(SpeedParti);
    StartCoroutine(SpeedPower());
    PlayClip(Power_Sound);
    Vibrate();
  } else if (touched.CompareTag("Key")) {
    if (gm) gm->CollectKey();
    if (Key_Parti) {
      Key_Parti->transform().setPosition(touched.transform().position());
      Key_Parti->Play();
    }
    PlayClip(Coin_Sound);
    Vibrate();
    touched.SetActive(false);
  }
}

// ---- powers ----

void Player::UsePowerTime() {
  Play(CollectParti);
  powerTime = kUsePowerStart;
  SetLayer("Player");
  SetBodyMaterial(Power_material);
  StartCoroutine(power_Time());
  PlayClip(Power_Sound);
  Vibrate();
}

engine::Routine Player::power_Time() {
  // From 7 the first pass leaves 6 at once, and the pass that finds 0 still runs and leaves -1.
  // That makes eight passes of one second each.
  while (powerTime >= 0.f) {
    powerTime -= 1.f;
    co_yield engine::Wait(1.f);
  }
  SetBodyMaterial(my_material);
  // Leaves a full count for the next speed boost, which does not set the counter itself.
  powerTime = kPickupPowerStart;
  SetLayer("Target");
}

engine::Routine Player::SpeedPower() {
  while (powerTime >= 0.f) {
    powerTime -= 1.f;
    co_yield engine::Wait(1.f);
  }
  IsPowerTime = false;
  powerTime = kPickupPowerStart;
  // Takes back the amount added at pickup instead of restoring a saved speed, so two boosts are
  // undone one at a time.
  speed -= kSpeedBoost;
  if (SpeedParti) SpeedParti->Stop();
}

// ---- death ----

void Player::PlayerStop() {
  // An AI hider dies on any call. The steered character dies only when its speed is exactly 0,
  // which is what a catch sets, so other calls do nothing.
  if (player_state == SelctPlayer::AIPLAYER) {
    StartCoroutine(PlayerDie());
    if (agent) agent->isStopped = true;
  } else if (speed == 0.f) {
    PlayClip(Hit_Sound);
    StartCoroutine(PlayerDie());
  }
}

engine::Routine Player::PlayerDie() {
  co_yield engine::Wait(kDeathDelay);
  if (!DedBody.empty()) {
    // The body appears one unit above the character's position, tipped a quarter turn about x.
    const engine::Vec3 at = transform().position() + engine::Vec3(0.f, 1.f, 0.f);
    if (engine::GameObject* body = world().Instantiate(DedBody, at, engine::QuatFromEuler({-90.f, 0.f, 0.f})))
      body->SetActive(true);
  }
  GameManagerH* gm = Manager();
  // Has to come before the deactivation below, after which the active check would fail and the
  // catch would not be counted.
  if (gameObject().activeInHierarchy() && gm) gm->EnemyScoreLos();
  gameObject().SetActive(false);
  // The routine stops with the character, but this step runs to its end.
  if (player_state == SelctPlayer::PLAYER && gm) gm->GameOver();
}

// ---- dust ----

void Player::StartDustChain() {
  // An empty list must not start the routine: with no entry it would never wait, and its last line
  // would start it again without end.
  if (!Dust_Parti.empty()) StartCoroutine(Dust_Particle_Play());
}

// Leaves the bursts behind one after another, each placed where the character is at that moment.
// Five entries make a round of 4 s, after which a new routine takes over.
engine::Routine Player::Dust_Particle_Play() {
  for (std::size_t i = 0; i < Dust_Parti.size(); ++i) {
    if (engine::ParticleSystem* dust = Dust_Parti[i].get()) {
      dust->transform().setPosition(transform().position());
      dust->transform().setRotation(transform().rotation());
      dust->Play();
    }
    // Waits for an empty slot too, so a missing entry leaves a gap and keeps the rhythm.
    co_yield engine::Wait(kDustStep);
  }
  // Clearing `playerplay` ends the chain only here, after the current round has played out.
  if (playerplay) StartDustChain();
}

// ---- small steps ----

void Player::SetLayer(std::string_view layerName) {
  gameObject().setLayer(world().layers().NameToLayer(layerName));
}

void Player::SetBodyMaterial(const std::shared_ptr<engine::Material>& material) {
  if (Body) Body->setSharedMaterial(material);
}

void Player::PlayClip(const std::string& clip) {
  // Without an audio source every sound request is dropped. All clips share that source, so a new
  // one replaces the clip set before.
  if (!My_Sound) return;
  My_Sound->clip = clip;
  My_Sound->Play();
}

const engine::FieldTable* Player::fields() const {
  using P = Player;
  // Built once and shared by all instances. Target and posY are listed through getters, so they
  // can be read by name but not set.
  static const engine::FieldTable table = engine::FieldTable::Of<Player>()
      .Add("player_state", &P::player_state)
      .Add("speed", &P::speed)
      .Add("ani", &P::ani)
      .Add("characterController", &P::characterController)
      .Add("joystick", &P::joystick)
      .Add("joyin", &P::joyin)
      .Add("timer", &P::timer)
      .Add("playerTarget", &P::playerTarget)
      .AddGetter("Target", [](const P& p) { return p.Target; })
      .Add("Dust_Parti", &P::Dust_Parti)
      .Add("minX", &P::minX)
      .Add("maxX", &P::maxX)
      .Add("minZ", &P::minZ)
      .Add("maxZ", &P::maxZ)
      .Add("powerTime", &P::powerTime)
      .Add("playerplay", &P::playerplay)
      .Add("Playercam", &P::Playercam)
      .Add("Dust", &P::Dust)
      .Add("Coin_Parti", &P::Coin_Parti)
      .Add("Key_Parti", &P::Key_Parti)
      .Add("CollectParti", &P::CollectParti)
      .Add("SpeedParti", &P::SpeedParti)
      .Add("ExtraDust", &P::ExtraDust)
      .Add("Body", &P::Body)
      .Add("My_Sound", &P::My_Sound)
      .Add("Coin_Sound", &P::Coin_Sound)
      .Add("Power_Sound", &P::Power_Sound)
      .Add("Hit_Sound", &P::Hit_Sound)
      .Add("IsOver", &P::IsOver)
      .AddGetter("posY", [](const P& p) { return p.posY; })
      .Add("DedBody", &P::DedBody)
      .Add("gravity", &P::gravity)
      .Add("AiSpeed", &P::AiSpeed)
      .Add("IsPowerTime", &P::IsPowerTime);
  return &table;
}
