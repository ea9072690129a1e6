// The `human` autoplay policy (autoplay_human.h): its eyes on the screen, its memory, and
// the choices of a hider and of a seeker.
#include "apps/hideseek/autoplay_human.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "actors/ai_movement.h"
#include "actors/field_of_view.h"
#include "actors/player.h"
#include "actors/seeker.h"
#include "apps/hideseek/bot_geometry.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/game_manager.h"

namespace hideseek {

using engine::Vec2;
using engine::Vec3;
using engine::World;

namespace {

constexpr double kPlanSeconds = 0.1;       // how often a choice is made anew
constexpr double kMemorySeconds = 4.0;     // a seeker seen this recently is still where it was seen
constexpr double kHiderMemorySeconds = 2.0;
constexpr double kLeadSpan = 0.1;          // a hider's run is judged over this much of what was seen
constexpr double kLeadSeconds = 0.4;       // a seeker aims where a running hider will be this much later
constexpr float kSameHider = 4.f;          // a hider seen this close to where one was seen just before is the same
constexpr float kArrive = 1.2f;            // this close to its goal the policy stands still
// Hider.
constexpr float kKeepAway = 17.f;          // a seeker runs this far in under a second: nearer is a danger
constexpr float kOpenReach = 5.f;          // a seeker this much beyond its reach, with a clear line, may turn to it
constexpr float kOpenAngle = 30.f;         // degrees beyond its half-angle
constexpr float kConeReach = 4.f;          // a spot this much beyond the cone's reach still counts as in it
constexpr float kConeAngle = 25.f;
constexpr float kFarEnough = 22.f;         // farther than this from every seeker counts the same
constexpr float kChoiceRange = 20.f;       // spots farther from the hider than this are not weighed
constexpr float kPassClearance = 6.f;      // a straight run passing a seeker this close goes past it
constexpr float kLane = 16.f;              // how far ahead of a seeker counts as its way
constexpr float kLaneClearance = 5.f;
constexpr float kSwitchMargin = 2.f;       // a new spot must beat the present one by this
// Hiding places.
constexpr float kCoverProbe = 2.5f;        // cover within this of a spot shelters it
constexpr int kCoverDirections = 8;
constexpr int kHidingCover = 2;            // directions with cover that make a spot a hiding place
constexpr float kBodyHeight = 0.6f;        // where rays look at a character

using bot::Flat;
using bot::FlatAngle;
using bot::Live;
using bot::SegmentDistance;

}  // namespace

bool OnScreen(World& world, Vec3 point) {
  engine::Camera* camera = engine::Camera::Main(world);
  if (!camera) return false;
  return engine::OffScreenIndicator::IsOnScreen(camera->WorldToScreenPoint(point), camera->pixelSize());
}

ScreenView LookAtScreen(World& world, const std::vector<Seeker*>& seekers) {
  ScreenView view;
  for (std::size_t i = 0; i < seekers.size(); ++i) {
    Seeker* s = seekers[i];
    if (!s || !Live(&s->gameObject()) || s->playerState == Seeker::EnemyPlayer::PLAYER) continue;
    SeenSeeker seen;
    seen.id = static_cast<int>(i);
    const Vec3 body = s->transform().position();
    seen.position = body;
    seen.forward = s->transform().forward();
    if (engine::GameObject* cone = s->trigger.get()) {
      seen.position = cone->transform().position();
      seen.forward = cone->transform().forward();
      if (auto* fov = cone->GetComponent<FieldOfView>()) {
        seen.reach = fov->viewRadius;
        seen.halfAngle = fov->viewAngle * 0.5f;
        seen.obstacles = fov->obstacleMask;
      }
    }
    seen.forward.y = 0.f;
    seen.forward = glm::length(seen.forward) > 1e-6f ? glm::normalize(seen.forward) : Vec3(0.f, 0.f, 1.f);
    if (OnScreen(world, body) || OnScreen(world, seen.position + seen.forward * seen.reach))
      view.seekers.push_back(seen);
  }
  auto hider = [&](engine::GameObject* object) {
    Vec3 p = object->transform().position();
    if (OnScreen(world, p)) view.hiders.push_back(p);
  };
  if (GameManagerH* gm = GameManagerH::instanc)
    for (const GameManagerH::ObjectRef& ref : gm->AiPlayer) {
      engine::GameObject* h = ref.get();
      if (!Live(h)) continue;
      if (auto* ai = h->GetComponent<AiMovement>(); ai && ai->IsOverAi) continue;
      hider(h);
    }
  if (Player* p = Player::instanc;
      p && Live(&p->gameObject()) && !p->IsOver && p->player_state == SelctPlayer::AIPLAYER)
    hider(&p->gameObject());
  return view;
}

HumanPolicy::HumanPolicy(double step)
    : step_(step), delayFrames_(static_cast<std::size_t>(std::lround(kHumanReactionSeconds / step))) {}

void HumanPolicy::BeginMatch(World& world, const std::vector<Vec3>& spots, std::uint32_t obstacles) {
  frame_ = 0;
  eyes_.clear();
  reacting_ = ScreenView{};
  seekers_.clear();
  lastHiderFrame_ = -1;
  seenHiders_.clear();
  hasGoal_ = false;
  nextPlan_ = 0;
  obstacles_ = obstacles;
  places_.clear();
  hidingPlaces_.clear();
  engine::Physics& physics = engine::Physics::Of(world);
  for (Vec3 spot : spots) {
    Place place{spot, 0};
    const Vec3 from(spot.x, spot.y + kBodyHeight, spot.z);
    for (int d = 0; d < kCoverDirections && obstacles_ != 0; ++d) {
      const float a = glm::two_pi<float>() * static_cast<float>(d) / kCoverDirections;
      if (physics.Raycast(from, Vec3(std::cos(a), 0.f, std::sin(a)), kCoverProbe, obstacles_)) ++place.cover;
    }
    places_.push_back(place);
    if (place.cover >= kHidingCover) hidingPlaces_.push_back(spot);
  }
  searched_.assign(hidingPlaces_.size(), false);
}

void HumanPolicy::See(ScreenView now) {
  ++frame_;
  eyes_.push_back(std::move(now));
  if (eyes_.size() <= delayFrames_) return;  // nothing seen long enough ago to act on
  while (eyes_.size() > delayFrames_ + 1) eyes_.pop_front();
  reacting_ = eyes_.front();
  seenHiders_.push_back(reacting_.hiders);
  while (seenHiders_.size() > static_cast<std::size_t>(std::lround(kLeadSpan / step_)) + 1) seenHiders_.pop_front();
  for (const SeenSeeker& s : reacting_.seekers) {
    auto known = std::find_if(seekers_.begin(), seekers_.end(), [&](const Memory& m) { return m.seeker.id == s.id; });
    if (known == seekers_.end()) seekers_.push_back({s, frame_});
    else *known = {s, frame_};
  }
}

std::vector<SeenSeeker> HumanPolicy::Threats() const {
  std::vector<SeenSeeker> threats;
  for (const Memory& m : seekers_)
    if (Age(m.frame) <= kMemorySeconds) threats.push_back(m.seeker);
  return threats;
}

bool HumanPolicy::Covered(World& world, const SeenSeeker& from, Vec3 point) const {
  const std::uint32_t mask = from.obstacles ? from.obstacles : obstacles_;
  const Vec3 to(point.x, from.position.y, point.z);
  const Vec3 d = to - from.position;
  const float distance = glm::length(d);
  if (!(distance > 1e-3f) || mask == 0) return false;
  return engine::Physics::Of(world).Raycast(from.position, d / distance, distance, mask);
}

bool HumanPolicy::InCone(World& world, const SeenSeeker& s, Vec3 point, float reachMargin, float angleMargin) const {
  return Flat(point, s.position) < s.reach + reachMargin &&
         FlatAngle(s.forward, point - s.position) < s.halfAngle + angleMargin && !Covered(world, s, point);
}

bool HumanPolicy::SafeAt(World& world, const std::vector<SeenSeeker>& threats, Vec3 point) const {
  for (const SeenSeeker& s : threats) {
    if (Flat(point, s.position) < kKeepAway) return false;
    if (InCone(world, s, point, kOpenReach, kOpenAngle)) return false;
    // On its way: it runs on faster than the hider can get off it once it is closer.
    if (SegmentDistance(point, s.position, s.position + s.forward * kLane) < kLaneClearance && !Covered(world, s, point))
      return false;
  }
  return true;
}

float HumanPolicy::SpotScore(World& world, const std::vector<SeenSeeker>& threats, Vec3 me, Vec3 spot) const {
  float nearest = kFarEnough;
  bool hidden = true;
  float score = 0.f;
  for (const SeenSeeker& s : threats) {
    nearest = std::min(nearest, Flat(spot, s.position));
    if (!Covered(world, s, spot)) hidden = false;
    if (InCone(world, s, spot, kConeReach, kConeAngle)) score -= 25.f;
    if (SegmentDistance(s.position, me, spot) < kPassClearance) score -= 15.f;
    if (SegmentDistance(spot, s.position, s.position + s.forward * kLane) < kLaneClearance) score -= 8.f;
  }
  return score + nearest + (hidden ? 6.f : 0.f) - 0.45f * Flat(me, spot);
}

HumanMove HumanPolicy::Hide(World& world, Vec3 me) {
  const bool arrived = hasGoal_ && Flat(me, goal_) < kArrive;
  auto move = [&]() { return HumanMove{hasGoal_ && Flat(me, goal_) >= kArrive, goal_}; };
  if (hasGoal_ && frame_ < nextPlan_) return move();
  nextPlan_ = frame_ + std::max<std::int64_t>(1, std::lround(kPlanSeconds / step_));
  height_ = me.y;
  const std::vector<SeenSeeker> threats = Threats();

  if (threats.empty()) {
    if (hasGoal_) return move();
    // Nothing seen yet: the nearest hiding place, the better sheltered the better.
    float best = -std::numeric_limits<float>::infinity();
    for (const Place& p : places_) {
      if (p.cover < kHidingCover || Flat(me, p.point) > kChoiceRange) continue;
      float score = 1.5f * static_cast<float>(p.cover) - 0.35f * Flat(me, p.point);
      if (score > best) {
        best = score;
        goal_ = p.point;
        hasGoal_ = true;
      }
    }
    return move();
  }

  // A seeker is about: keep the goal while it stays safe and the hider is not caught out
  // on the way; else the best spot now.
  if (hasGoal_ && SafeAt(world, threats, goal_) && (arrived ? SafeAt(world, threats, me) : true)) return move();
  float best = hasGoal_ ? SpotScore(world, threats, me, goal_) + kSwitchMargin : -std::numeric_limits<float>::infinity();
  for (const Place& p : places_) {
    if (Flat(me, p.point) > kChoiceRange) continue;
    float score = SpotScore(world, threats, me, p.point) + 0.5f * static_cast<float>(p.cover);
    if (score > best) {
      best = score;
      goal_ = p.point;
      hasGoal_ = true;
    }
  }
  return move();
}

HumanMove HumanPolicy::Seek(World& world, Vec3 me) {
  // A hider in sight: the nearest one.
  float nearest = std::numeric_limits<float>::infinity();
  for (Vec3 h : reacting_.hiders)
    if (Flat(me, h) < nearest) {
      nearest = Flat(me, h);
      lastHider_ = h;
      lastHiderFrame_ = frame_;
    }
  if (std::isfinite(nearest)) {
    hasGoal_ = false;
    // Aim ahead of a hider that runs, as a player leads a moving target.
    Vec3 aim = lastHider_;
    float closest = kSameHider;
    if (seenHiders_.size() > 1)
      for (Vec3 before : seenHiders_.front())
        if (Flat(before, lastHider_) < closest) {
          closest = Flat(before, lastHider_);
          const double span = static_cast<double>(seenHiders_.size() - 1) * step_;
          aim = lastHider_ + (lastHider_ - before) * static_cast<float>(kLeadSeconds / span);
        }
    return {true, aim};
  }
  if (lastHiderFrame_ >= 0 && Age(lastHiderFrame_) <= kHiderMemorySeconds && Flat(me, lastHider_) > kArrive)
    return {true, lastHider_};

  // Searching: a hiding place counts as searched once it has been on the screen.
  bool left = false;
  for (std::size_t i = 0; i < hidingPlaces_.size(); ++i) {
    if (!searched_[i] && (OnScreen(world, hidingPlaces_[i]) || Flat(me, hidingPlaces_[i]) < kArrive)) searched_[i] = true;
    left = left || !searched_[i];
  }
  if (!left) {
    std::fill(searched_.begin(), searched_.end(), false);
    hasGoal_ = false;
  }
  if (hasGoal_) {
    auto it = std::find_if(hidingPlaces_.begin(), hidingPlaces_.end(), [&](Vec3 p) { return p == goal_; });
    if (it != hidingPlaces_.end() && !searched_[static_cast<std::size_t>(it - hidingPlaces_.begin())])
      return {true, goal_};
    hasGoal_ = false;
  }
  float best = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < hidingPlaces_.size(); ++i)
    if (!searched_[i] && Flat(me, hidingPlaces_[i]) < best) {
      best = Flat(me, hidingPlaces_[i]);
      goal_ = hidingPlaces_[i];
      hasGoal_ = true;
    }
  return {hasGoal_, goal_};
}

}  // namespace hideseek
