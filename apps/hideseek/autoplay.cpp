// The autoplay bot (autoplay.h): the phases of a match, pressing buttons through the pointer,
// and the two ways of steering, hider and seeker.
#include "apps/hideseek/autoplay.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "actors/ai_movement.h"
#include "actors/field_of_view.h"
#include "actors/floating_joystick.h"
#include "actors/player.h"
#include "actors/seeker.h"
#include "actors/teleport.h"
#include "actors/timer.h"
#include "apps/hideseek/autoplay_human.h"
#include "apps/hideseek/bot_geometry.h"
#include "apps/runner/ui_press.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"
#include "levels/level_set.h"
#include "progress/progress_record.h"

namespace hideseek {

LeaveLoss LeaveAfterLoss(int lossesInARow) {
  return lossesInARow >= kSkipAfterLosses ? LeaveLoss::Skip : LeaveLoss::Restart;
}

// The characters head towards (-(drag.y), 0, drag.x) of the drag (DragHeading).
engine::Vec2 DragFor(engine::Vec3 heading, float length) {
  engine::Vec2 drag(heading.z, -heading.x);
  float norm = glm::length(drag);
  if (!(norm > 1e-6f)) return engine::Vec2(0.f);
  return drag * (length / norm);
}

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::World;

// ---- Tuning ----
constexpr double kPlanSeconds = 0.1;        // how often the plan is made anew
constexpr double kSteadySeconds = 0.15;     // a button stands still this long before a press
constexpr double kClickGapSeconds = 0.5;    // nothing is pressed this soon after a press
constexpr double kRepressSeconds = 3.0;     // a role button still there this long is pressed again
constexpr double kGameOverFallbackSeconds = 3.0;  // a skip that did nothing: restart instead
constexpr double kStuckSeconds = 0.5;       // the span over which progress is checked
constexpr float kStuckDistance = 1.f;       // less than this in kStuckSeconds while running: stuck
constexpr double kAvoidSeconds = 4.0;       // a spot or target that got the bot stuck is avoided
constexpr float kDragLength = 120.f;        // pixels
constexpr float kCornerReach = 0.9f;        // a path corner closer than this is passed
constexpr float kSpotSpacing = 2.5f;        // the grid of spots over a navigation mesh
constexpr int kMaxPolys = 256;
constexpr int kMaxCorners = 48;
constexpr std::size_t kShortList = 10;      // spots whose walks and cover are worked out in full

// Hider.
constexpr float kLane = 14.f;               // how far ahead of a seeker counts as its way
constexpr float kNearThreat = 9.f;          // a seeker's way this close is always a danger
constexpr float kConeMargin = 4.f;          // extra reach of a cone that counts as being seen
constexpr float kConeAngleMargin = 25.f;    // degrees
constexpr float kRouteClearance = 8.f;      // a walk passing closer to a seeker costs
constexpr float kPadClearance = 1.5f;       // a walk this close to a teleport pad may take it
constexpr float kPadPenalty = 40.f;
constexpr float kLaneSlack = 6.f;           // a spot on a seeker's way is this much less safe
constexpr float kStayDanger = 12.f;         // a spot stays good while the seekers keep this far
constexpr float kFarEnough = 30.f;          // farther from the seekers than this counts the same
constexpr float kCoverRange = 15.f;         // seekers this close to a spot must not see it
constexpr float kCoverBonus = 8.f;          // what a spot out of every near seeker's sight is worth
constexpr float kTravelCost = 0.3f;         // per unit walked to a spot
constexpr float kSwitchMargin = 2.f;        // a new spot must beat the current one by this
constexpr float kSpotReach = 1.5f;          // this close to its spot the hider stands still
constexpr float kPickupRange = 18.f;        // pickups farther than this are not run for
constexpr float kPickupSafety = 12.f;       // a pickup must lie this far from every seeker's way
constexpr float kPickupCalm = 12.f;         // and the hider this far from every seeker's way
constexpr float kPickupCalmDistance = 18.f; // and from every seeker
constexpr float kPickupReach = 0.4f;        // a pickup still there this close cannot be taken
// Seeker.
constexpr float kDirectChase = 6.f;         // a hider this close in plain sight is run at straight

using bot::Flat;
using bot::FlatAngle;
using bot::Live;
using bot::SegmentDistance;

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", s);
  return buf;
}

// A button the bot may press: ready once it has been pressable and interactable, with the
// same rectangle on the screen, for a number of frames in a row (it has finished growing).
struct Watch {
  std::string name;  // what an error line calls it when it is missing
  engine::Ref<engine::Button> button;
  bool needsKeys = false;  // a way out: pressed only while the game manager holds keys
  bool once = false;       // a way out: pressed at most once between two matches
  bool pressed = false;
  engine::UiRect rect;
  Vec2 centre{0.f};
  int steadyFrames = 0;

  // `canvases`: engine::CanvasesTopFirst(world) of this frame.
  void Update(World& world, const std::vector<engine::Canvas*>& canvases) {
    engine::Button* b = button.get();
    Vec2 point(0.f);
    if (!b || !b->IsInteractable() || !runner::WhyNotPressable(world, *b, point, &canvases).empty()) {
      steadyFrames = 0;
      return;
    }
    std::optional<engine::UiRect> now = engine::ScreenRect(b->gameObject());
    if (!now) {
      steadyFrames = 0;
      return;
    }
    if (steadyFrames > 0 && now->min == rect.min && now->max == rect.max) {
      ++steadyFrames;
    } else {
      steadyFrames = 1;
      rect = *now;
    }
    centre = point;
  }
  bool Ready(int needFrames) const { return steadyFrames >= needFrames; }
  // Why it is not pressable now, for an error line.
  std::string Why(World& world) const {
    if (!button) return name + " is not in the scene";
    Vec2 point(0.f);
    std::string why = runner::WhyNotPressable(world, *button, point);
    if (!why.empty()) return button->gameObject().path() + " " + why;
    if (!button->IsInteractable()) return button->gameObject().path() + " is not interactable";
    return button->gameObject().path() + " has not stood still";
  }
};

// The button on the object, else the first one below it.
engine::Button* ButtonOn(engine::GameObject* object) {
  if (!object) return nullptr;
  if (auto* b = object->GetComponent<engine::Button>()) return b;
  for (engine::Transform* child : object->transform().children())
    if (auto* b = ButtonOn(&child->gameObject())) return b;
  return nullptr;
}

// The button that a `Type.field` reference names (a button, or an object carrying one).
engine::Button* ButtonField(World& world, std::string_view type, std::string_view fieldName) {
  for (engine::Component* c : world.FindObjectsOfType<engine::Component>(true)) {
    if (c->typeName() != type) continue;
    const engine::FieldTable* table = c->fields();
    const engine::Field* field = table ? table->Find(fieldName) : nullptr;
    if (!field) continue;
    engine::FieldValue value = field->get(*c);
    auto* ref = std::get_if<engine::Object*>(&value);
    if (!ref || !*ref) continue;
    if (auto* b = dynamic_cast<engine::Button*>(*ref)) return b;
    if (auto* go = dynamic_cast<engine::GameObject*>(*ref)) return ButtonOn(go);
    if (auto* comp = dynamic_cast<engine::Component*>(*ref)) return ButtonOn(&comp->gameObject());
  }
  return nullptr;
}

// A place on a navigation mesh the hider may run to, and the mesh polygon under it.
struct Spot {
  Vec3 point{0.f};
  int poly = -1;
};

// Paths and walking distances over the active navigation mesh, and the spots of each mesh
// (a grid over it). The meshes are one tile each, so a polygon is known by its index.
class Navigator {
 public:
  Navigator() = default;
  ~Navigator() {
    if (query_) dtFreeNavMeshQuery(query_);
  }
  Navigator(const Navigator&) = delete;
  Navigator& operator=(const Navigator&) = delete;

  // False when there is no mesh to plan on.
  bool Use(const engine::NavMesh* mesh) {
    if (mesh == mesh_) return ready_;
    mesh_ = mesh;
    if (!query_) query_ = dtAllocNavMeshQuery();
    ready_ = mesh && query_ && dtStatusSucceed(query_->init(mesh->detourMesh(), kQueryNodes));
    spots_ = nullptr;
    if (!ready_) return false;
    for (auto& [m, spots] : spotCache_)
      if (m == mesh) spots_ = &spots;
    if (!spots_) {
      spotCache_.emplace_back(mesh, MakeSpots(*mesh));
      spots_ = &spotCache_.back().second;
    }
    return true;
  }

  // The corners of a walk from `from` to the reachable point nearest `to`; 0 when none.
  int Find(Vec3 from, Vec3 to, std::array<Vec3, kMaxCorners>& corners) {
    if (!ready_) return 0;
    dtPolyRef start = 0, end = 0;
    float startPoint[3], endPoint[3];
    if (!Nearest(from, start, startPoint) || !Nearest(to, end, endPoint)) return 0;
    int polyCount = 0;
    if (dtStatusFailed(query_->findPath(start, end, startPoint, endPoint, &filter_, polys_, &polyCount, kMaxPolys)) ||
        polyCount == 0)
      return 0;
    if (polys_[polyCount - 1] != end) query_->closestPointOnPoly(polys_[polyCount - 1], endPoint, endPoint, nullptr);
    int count = 0;
    if (dtStatusFailed(query_->findStraightPath(startPoint, endPoint, polys_, polyCount, straight_, nullptr, nullptr,
                                                &count, kMaxCorners)))
      return 0;
    for (int i = 0; i < count; ++i) corners[i] = Vec3(straight_[3 * i], straight_[3 * i + 1], straight_[3 * i + 2]);
    return count;
  }

  // The walking distance from `from` to every polygon, by polygon index (infinity where it
  // cannot be walked to); false when `from` is off the mesh.
  bool Flood(Vec3 from, std::vector<float>& cost) {
    if (!ready_) return false;
    cost.assign(static_cast<std::size_t>(mesh_->polygonCount()), std::numeric_limits<float>::infinity());
    dtPolyRef start = 0;
    float startPoint[3];
    if (!Nearest(from, start, startPoint)) return false;
    int count = 0;
    query_->findPolysAroundCircle(start, startPoint, kFloodRadius, &filter_, floodRefs_, nullptr, floodCosts_, &count,
                                  kFloodPolys);
    const dtNavMesh* mesh = mesh_->detourMesh();
    for (int i = 0; i < count; ++i) {
      auto index = static_cast<std::size_t>(mesh->decodePolyIdPoly(floodRefs_[i]));
      if (index < cost.size()) cost[index] = floodCosts_[i];
    }
    return true;
  }

  const std::vector<Spot>* spots() const { return ready_ ? spots_ : nullptr; }

  // The index of the polygon nearest `point`, or -1.
  int PolyAt(Vec3 point) const {
    dtPolyRef ref = 0;
    float onMesh[3];
    if (!ready_ || !Nearest(point, ref, onMesh)) return -1;
    return static_cast<int>(mesh_->detourMesh()->decodePolyIdPoly(ref));
  }

 private:
  static constexpr int kQueryNodes = 4096;
  static constexpr int kFloodPolys = 2048;
  static constexpr float kFloodRadius = 80.f;

  bool Nearest(Vec3 point, dtPolyRef& ref, float* onMesh) const {
    const float ext[3] = {2.f, 4.f, 2.f};
    ref = 0;
    return dtStatusSucceed(query_->findNearestPoly(&point.x, ext, &filter_, &ref, onMesh)) && ref != 0;
  }

  std::vector<Spot> MakeSpots(const engine::NavMesh& mesh) const {
    std::vector<Spot> spots;
    const Vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
    const float ext[3] = {kSpotSpacing * 0.5f, 3.f, kSpotSpacing * 0.5f};
    for (float z = lo.z + kSpotSpacing * 0.5f; z < hi.z; z += kSpotSpacing)
      for (float x = lo.x + kSpotSpacing * 0.5f; x < hi.x; x += kSpotSpacing) {
        const float centre[3] = {x, 0.5f * (lo.y + hi.y), z};
        dtPolyRef ref = 0;
        float p[3];
        if (dtStatusFailed(query_->findNearestPoly(centre, ext, &filter_, &ref, p)) || !ref) continue;
        Vec3 point(p[0], p[1], p[2]);
        bool near = std::any_of(spots.begin(), spots.end(), [&](const Spot& s) { return Flat(s.point, point) < 1.f; });
        if (!near) spots.push_back({point, static_cast<int>(mesh.detourMesh()->decodePolyIdPoly(ref))});
      }
    return spots;
  }

  const engine::NavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  dtQueryFilter filter_;
  bool ready_ = false;
  std::vector<std::pair<const engine::NavMesh*, std::vector<Spot>>> spotCache_;  // a few layouts
  const std::vector<Spot>* spots_ = nullptr;
  dtPolyRef polys_[kMaxPolys];
  float straight_[kMaxCorners * 3];
  dtPolyRef floodRefs_[kFloodPolys];
  float floodCosts_[kFloodPolys];
};

// An AI seeker as the hider sees it: where its cone is, where it looks and how far.
struct Threat {
  Vec3 position{0.f};
  Vec3 forward{0.f, 0.f, 1.f};  // on the ground plane, unit length
  Vec3 ahead{0.f};              // where it is in kLane units if it runs on
  float reach = 7.f;
  float halfAngle = 45.f;
  std::uint32_t obstacles = 0;
};

enum class Phase { WaitStart, Starting, Playing, Ended, Done };
enum class Role { Hide, Seek };
enum class Goal { None, Spot, Pickup, Hider };

class Bot final : public runner::AutoplayDriver {
 public:
  explicit Bot(const runner::AutoplaySetup& setup)
      : setup_(setup),
        out_(*setup.out),
        step_(1.0 / (setup.fps > 0 ? setup.fps : 60)),
        steadyFrames_(FramesFor(kSteadySeconds)),
        planFrames_(FramesFor(kPlanSeconds)),
        human_(step_) {
    // Named before the game manager is there, so an error line can say what never came.
    hideButton_.name = "StartCanvas/SelectButton/HideButton";
    seekButton_.name = "StartCanvas/SelectButton/SeekButton";
    randomButton_.name = "StartCanvas/SelectButton/RandomButton";
  }

  runner::AutoplayTally tally() const override { return tally_; }

  runner::AutoplayStatus Frame(World& world) override {
    engine::Input& input = engine::Input::Of(world);
    runner::AutoplayStatus status = runner::AutoplayStatus::Playing;
    // The game manager registers itself in its start-up, during the first frame.
    if (!cached_ && GameManagerH::instanc) Cache(world);
    if (releaseClick_) {
      input.InjectPointerUp();
      releaseClick_ = false;
    } else {
      status = Step(world, input);
    }
    ++frame_;
    return status;
  }

 private:
  int FramesFor(double seconds) const { return std::max(2, static_cast<int>(std::ceil(seconds / step_ - 1e-9))); }
  double Since(std::int64_t frame) const { return static_cast<double>(frame_ - frame) * step_; }

  // ---- Buttons ----

  void Cache(World& world) {
    cached_ = true;
    GameManagerH* gm = GameManagerH::instanc;
    engine::GameObject* select = gm && gm->SelectButton ? gm->SelectButton.get() : world.Find("StartCanvas/SelectButton");
    const std::string base = select ? select->path() + "/" : std::string("StartCanvas/SelectButton/");
    for (auto [watch, name] : {std::pair{&hideButton_, "HideButton"}, std::pair{&seekButton_, "SeekButton"},
                               std::pair{&randomButton_, "RandomButton"}}) {
      watch->name = base + name;
      watch->button = ButtonOn(world.Find(watch->name));
    }
    // The screens between an end and the next start, in the order a player deals with them:
    // offers are declined, the chest's boxes are opened while keys last, popups are closed.
    struct Way {
      const char* binding;
      bool needsKeys;  // only while keys are held
      bool once;       // at most once per stay between matches
    };
    static constexpr Way kWays[] = {
        {"LevelTipPane2.OnClickClose", false, false}, {"GameManagerH.UnlockBgCloseCall", false, false},
        {"GameManagerH.OpenBox", true, true},         {"GameManagerH.KeyPopUp", true, false},
        {"GameManagerH.CloseKeyPopUp", false, false},
    };
    auto add = [&](engine::Button* b, bool needsKeys, bool once) {
      for (const Watch& w : wayOut_)
        if (w.button == b) return;
      Watch& w = wayOut_.emplace_back();
      w.name = b->gameObject().path();
      w.button = b;
      w.needsKeys = needsKeys;
      w.once = once;
    };
    if (engine::Button* close = ButtonField(world, "LevelTipPane2", "BtnClose")) add(close, false, false);
    std::vector<engine::Button*> all = world.FindObjectsOfType<engine::Button>(true);
    for (const Way& way : kWays)
      for (engine::Button* b : all)
        if (b->HasBinding(way.binding)) add(b, way.needsKeys, way.once);
    if (gm && gm->TapToSatrtImg)
      if (engine::Button* tap = ButtonOn(gm->TapToSatrtImg.get())) add(tap, false, false);
    nextButton_.name = "the game manager's Next_Button";
    restartButton_.name = "the game manager's Play_Button_Game_Over";
    skipButton_.name = "the game manager's SkipButton";
    if (gm) {
      nextButton_.button = ButtonOn(gm->Next_Button.get());
      restartButton_.button = ButtonOn(gm->Play_Button_Game_Over.get());
      skipButton_.button = ButtonOn(gm->SkipButton.get());
    }
    seekers_.clear();
    for (Seeker* s : world.FindObjectsOfType<Seeker>(true)) seekers_.emplace_back(s);
  }

  Watch& RoleButton() {
    return setup_.role == runner::AutoplayRole::Hide   ? hideButton_
           : setup_.role == runner::AutoplayRole::Seek ? seekButton_
                                                       : randomButton_;
  }

  bool MayClick() const { return Since(lastClick_) >= kClickGapSeconds || lastClick_ < 0; }

  void Click(engine::Input& input, const Watch& watch) {
    input.InjectPointerDown(watch.centre);
    releaseClick_ = true;
    lastClick_ = frame_;
  }

  // The canvases a press can reach, found once a frame: the scene does not change while the
  // bot looks over its buttons (its presses land in the next frame).
  const std::vector<engine::Canvas*>& Canvases(World& world) {
    if (canvasesFrame_ != frame_) {
      canvases_ = engine::CanvasesTopFirst(world);
      canvasesFrame_ = frame_;
    }
    return canvases_;
  }

  // Presses the first way-out button that is ready; true when it pressed one.
  bool ClickWayOut(World& world, engine::Input& input) {
    bool clicked = false;
    const GameManagerH* gm = GameManagerH::instanc;
    const bool keys = gm && gm->Key > 0;
    for (Watch& w : wayOut_) {
      w.Update(world, Canvases(world));
      if (clicked || !MayClick() || !w.Ready(steadyFrames_) || (w.needsKeys && !keys) || (w.once && w.pressed))
        continue;
      Click(input, w);
      w.pressed = true;
      clicked = true;
    }
    return clicked;
  }

  // ---- Phases ----

  runner::AutoplayStatus Step(World& world, engine::Input& input) {
    GameManagerH* gm = GameManagerH::instanc;
    switch (phase_) {
      case Phase::WaitStart: {
        Watch& role = RoleButton();
        role.Update(world, Canvases(world));
        if (gm && gm->GamePlay) return BeginMatch(world);
        if (finalWait_ && role.Ready(steadyFrames_)) {
          phase_ = Phase::Done;
          return runner::AutoplayStatus::Finished;
        }
        if (Since(waitStart_) > (finalWait_ ? kLeaveLimitSeconds : kMatchLimitSeconds))
          return Fail(finalWait_ ? "the start screen did not come back within " + Seconds(kLeaveLimitSeconds) +
                                       " s of leaving the last match (" + role.Why(world) + ")"
                                 : "no role button to press within " + Seconds(kMatchLimitSeconds) + " s (" +
                                       role.Why(world) + ")");
        if (ClickWayOut(world, input)) return runner::AutoplayStatus::Playing;
        // A skip whose video did not come leaves the game-over screen up: restart instead.
        restartButton_.Update(world, Canvases(world));
        if (MayClick() && Since(waitStart_) > kGameOverFallbackSeconds && restartButton_.Ready(steadyFrames_)) {
          Click(input, restartButton_);
          return runner::AutoplayStatus::Playing;
        }
        if (!finalWait_ && MayClick() && role.Ready(steadyFrames_)) {
          Click(input, role);
          roleClick_ = frame_;
          phase_ = Phase::Starting;
        }
        return runner::AutoplayStatus::Playing;
      }
      case Phase::Starting: {
        if (gm && gm->GamePlay) return BeginMatch(world);
        if (Since(waitStart_) > kMatchLimitSeconds)
          return Fail("the match did not start within " + Seconds(kMatchLimitSeconds) + " s of waiting for it");
        if (ClickWayOut(world, input)) return runner::AutoplayStatus::Playing;
        Watch& role = RoleButton();
        role.Update(world, Canvases(world));
        if (MayClick() && Since(roleClick_) > kRepressSeconds && role.Ready(steadyFrames_)) {
          Click(input, role);
          roleClick_ = frame_;
        }
        return runner::AutoplayStatus::Playing;
      }
      case Phase::Playing:
        if (!gm || !gm->GamePlay) return EndMatch(input, gm);
        if (Since(waitStart_) > kMatchLimitSeconds) {
          stick_.Release(input);
          return Fail("no outcome within " + Seconds(kMatchLimitSeconds) + " s (" + RoleName() + ", level " +
                      std::to_string(level_) + ", slot " + std::to_string(slot_) + ", " +
                      Seconds(Since(matchStart_)) + " s into the match)");
        }
        WatchCatches();
        if (setup_.bot == runner::AutoplayBot::Still) stick_.Release(input);
        else if (setup_.bot == runner::AutoplayBot::Human) HumanStep(world, input);
        else if (role_ == Role::Hide) HideStep(world, input);
        else SeekStep(world, input);
        return runner::AutoplayStatus::Playing;
      case Phase::Ended: {
        Watch& exit = won_ ? nextButton_ : (skipping_ ? skipButton_ : restartButton_);
        exit.Update(world, Canvases(world));
        if (Since(endFrame_) > kLeaveLimitSeconds)
          return Fail(std::string(won_ ? "the win screen's Next button" : skipping_ ? "the Skip button" : "the Restart button") +
                      " was not ready within " + Seconds(kLeaveLimitSeconds) + " s of the outcome (" +
                      exit.Why(world) + ")");
        if (MayClick() && exit.Ready(steadyFrames_)) {
          Click(input, exit);
          StartWaiting(tally_.matches >= setup_.matches);
        }
        return runner::AutoplayStatus::Playing;
      }
      case Phase::Done:
        return runner::AutoplayStatus::Finished;
    }
    return runner::AutoplayStatus::Playing;
  }

  void StartWaiting(bool final) {
    phase_ = Phase::WaitStart;
    finalWait_ = final;
    waitStart_ = frame_;
    for (Watch* w : {&hideButton_, &seekButton_, &randomButton_, &nextButton_, &restartButton_, &skipButton_})
      w->steadyFrames = 0;
    for (Watch& w : wayOut_) {
      w.steadyFrames = 0;
      w.pressed = false;
    }
  }

  runner::AutoplayStatus BeginMatch(World& world) {
    GameManagerH* gm = GameManagerH::instanc;
    phase_ = Phase::Playing;
    matchStart_ = frame_;
    role_ = Player::instanc && Player::instanc->player_state == SelctPlayer::AIPLAYER ? Role::Seek : Role::Hide;
    slot_ = gm->LevelNo;
    level_ = gm->gameData ? gm->gameData->record.LevelNoMain : 0;
    stick_ = Stick{};
    stick_.anchor = JoystickPoint(world, *gm);
    goal_ = Goal::None;
    cornerCount_ = 0;
    nextPlan_ = frame_;
    stuckCheck_ = frame_;
    stuckFrom_ = Vec3(std::numeric_limits<float>::quiet_NaN());
    avoid_.clear();
    pads_.clear();
    for (TeliPort* pad : world.FindObjectsOfType<TeliPort>())
      if (Live(&pad->gameObject())) pads_.push_back(pad->transform().position());
    clockStart_ = -1;
    firstCatch_ = -1.0;
    if (setup_.bot == runner::AutoplayBot::Human) BeginHuman(world);
    return runner::AutoplayStatus::Playing;
  }

  runner::AutoplayStatus EndMatch(engine::Input& input, GameManagerH* gm) {
    stick_.Release(input);
    won_ = gm && gm->win;
    ++tally_.matches;
    ++(role_ == Role::Hide ? (won_ ? tally_.hideWins : tally_.hideLosses) : (won_ ? tally_.seekWins : tally_.seekLosses));
    tally_.caught += gm ? gm->DieScoreDis : 0;
    tally_.coins += gm ? gm->wincoin : 0;
    tally_.lowestLevel = tally_.matches == 1 ? level_ : std::min(tally_.lowestLevel, level_);
    tally_.highestLevel = std::max(tally_.highestLevel, level_);
    if (int band = runner::LevelBand(level_); band >= 0) {
      runner::BandTally& b = tally_.bands[role_ == Role::Hide ? 0 : 1][band];
      ++(won_ ? b.wins : b.losses);
      const Timer* clock = Player::instanc ? Player::instanc->timer.get() : nullptr;
      if (clock && clock->timer > 0.f) ++b.beforeClock;
      if (firstCatch_ >= 0.0) {
        ++b.catches;
        b.catchSeconds += firstCatch_;
        if (firstCatch_ < runner::kEarlyCatchSeconds) ++b.earlyCatches;
      }
    }
    if (won_) {
      ++tally_.wins;
      lossesInARow_ = 0;
      skipping_ = false;
    } else {
      ++tally_.losses;
      ++lossesInARow_;
      skipping_ = LeaveAfterLoss(lossesInARow_) == LeaveLoss::Skip;
      if (skipping_) lossesInARow_ = 0;
    }
    out_ << "autoplay match " << tally_.matches << "/" << setup_.matches << ": " << RoleName() << " "
         << (won_ ? "win" : "loss") << " level " << level_ << " (slot " << slot_ << ") coins "
         << (gm ? gm->wincoin : 0) << " caught " << (gm ? gm->DieScoreDis : 0) << " time "
         << Seconds(Since(matchStart_));
    if (setup_.bot != runner::AutoplayBot::Default) {
      const Timer* clock = Player::instanc ? Player::instanc->timer.get() : nullptr;
      out_ << " first catch " << (firstCatch_ >= 0.0 ? Seconds(firstCatch_) : std::string("-")) << " clock "
           << Seconds(clock ? std::max(0.f, clock->timer) : 0.f);
    }
    out_ << "\n";
    phase_ = Phase::Ended;
    endFrame_ = frame_;
    return runner::AutoplayStatus::Playing;
  }

  runner::AutoplayStatus Fail(const std::string& why) {
    ++tally_.errors;
    out_ << "autoplay match " << (tally_.matches + (phase_ == Phase::Ended || finalWait_ ? 0 : 1)) << "/"
         << setup_.matches << ": error: " << why << "\n";
    phase_ = Phase::Done;
    return runner::AutoplayStatus::Stopped;
  }

  std::string RoleName() const { return role_ == Role::Hide ? "hide" : "seek"; }

  // ---- The joystick ----

  // The bot's finger on the floating joystick: a press at `anchor`, then drags from it.
  struct Stick {
    Vec2 anchor{0.f};
    bool held = false;
    bool justPressed = false;
    Vec2 at{0.f};

    void Release(engine::Input& input) {
      if (held) input.InjectPointerUp();
      held = false;
    }
    // Heads the character towards `heading`. The press goes down alone, so the character
    // takes the press point as the drag's start; the drags follow from the next frame.
    void Head(engine::Input& input, Vec3 heading) {
      if (!held) {
        input.InjectPointerDown(anchor);
        held = true;
        justPressed = true;
        at = anchor;
        return;
      }
      justPressed = false;
      Vec2 to = anchor + DragFor(heading, kDragLength);
      if (to != at) {
        input.InjectPointerMove(to);
        at = to;
      }
    }
  };

  // A point over the joystick's area that no other element takes.
  static Vec2 JoystickPoint(World& world, GameManagerH& gm) {
    engine::Input& input = engine::Input::Of(world);
    static constexpr Vec2 kTries[] = {{0.5f, 0.35f}, {0.5f, 0.5f}, {0.3f, 0.3f}, {0.7f, 0.3f}, {0.5f, 0.2f}};
    engine::GameObject* area = gm.joystick ? &gm.joystick->gameObject() : nullptr;
    for (Vec2 t : kTries) {
      Vec2 p = input.ToPixels(t);
      if (area && engine::HitTestUi(world, p) == area) return p;
    }
    return input.ToPixels(kTries[0]);
  }

  // Steers a character at `position`, facing `facing` and running at `speed`, along the walk
  // to the goal; false once it is within `reach` of it.
  bool Follow(engine::Input& input, Vec3 position, Vec3 facing, float speed, float reach) {
    while (corner_ + 1 < cornerCount_ && Flat(position, corners_[corner_]) < kCornerReach) ++corner_;
    Vec3 target = cornerCount_ > 0 ? corners_[corner_] : goalPoint_;
    const bool last = cornerCount_ == 0 || corner_ + 1 >= cornerCount_;
    float distance = Flat(position, target);
    if (last && distance < reach) {
      stick_.Release(input);
      return false;
    }
    Vec3 heading = target - position;
    // A point inside the turning circle cannot be reached by turning: run on until it is out.
    const float turnRadius = std::max(speed, 0.f) / glm::radians(Player::kTurnRate);
    const float angle = FlatAngle(facing, heading);
    if (angle > 20.f && distance < 2.f * turnRadius * std::sin(glm::radians(angle)) + 0.2f) heading = facing;
    stick_.Head(input, heading);
    return true;
  }

  void PlanPath(World& world, Vec3 from, Vec3 to) {
    goalPoint_ = to;
    corner_ = 0;
    cornerCount_ = 0;
    auto* nav = world.FindSystem<engine::NavSystem>();
    if (nav && navigator_.Use(nav->activeMesh())) cornerCount_ = navigator_.Find(from, to, corners_);
    // The first corner is where the walk starts.
    if (cornerCount_ > 1 && Flat(from, corners_[0]) < kCornerReach) corner_ = 1;
  }

  // True when the bot has been running without getting anywhere; checked every kStuckSeconds.
  bool Stuck(Vec3 position) {
    if (Since(stuckCheck_) < kStuckSeconds) return false;
    bool stuck = stick_.held && !stick_.justPressed && std::isfinite(stuckFrom_.x) &&
                 Flat(position, stuckFrom_) < kStuckDistance;
    stuckFrom_ = stick_.held ? position : Vec3(std::numeric_limits<float>::quiet_NaN());
    stuckCheck_ = frame_;
    return stuck;
  }

  void Avoid(Vec3 point) { avoid_.push_back({point, frame_ + static_cast<std::int64_t>(kAvoidSeconds / step_)}); }
  bool Avoided(Vec3 point) const {
    for (const auto& [p, until] : avoid_)
      if (until > frame_ && Flat(p, point) < 1.f) return true;
    return false;
  }
  void ForgetOldAvoids() {
    avoid_.erase(std::remove_if(avoid_.begin(), avoid_.end(), [&](const auto& a) { return a.second <= frame_; }),
                 avoid_.end());
  }

  // ---- Hider ----

  void GatherThreats() {
    threats_.clear();
    for (const engine::Ref<Seeker>& ref : seekers_) {
      Seeker* s = ref.get();
      if (!s || !Live(&s->gameObject()) || s->playerState == Seeker::EnemyPlayer::PLAYER) continue;
      Threat t;
      t.position = s->transform().position();
      t.forward = s->transform().forward();
      if (engine::GameObject* cone = s->trigger.get())
        if (auto* fov = cone->GetComponent<FieldOfView>()) {
          t.position = cone->transform().position();
          t.forward = cone->transform().forward();
          t.reach = fov->viewRadius;
          t.halfAngle = fov->viewAngle * 0.5f;
          t.obstacles = fov->obstacleMask;
        }
      t.forward.y = 0.f;
      t.forward = glm::length(t.forward) > 1e-6f ? glm::normalize(t.forward) : Vec3(0.f, 0.f, 1.f);
      t.ahead = t.position + t.forward * kLane;
      threats_.push_back(t);
    }
  }

  // How near a point is to where a seeker is and is about to be, on the ground plane.
  float Danger(Vec3 point) const {
    float best = std::numeric_limits<float>::infinity();
    for (const Threat& t : threats_) best = std::min(best, SegmentDistance(point, t.position, t.ahead));
    return best;
  }

  float NearestSeeker(Vec3 point) const {
    float best = std::numeric_limits<float>::infinity();
    for (const Threat& t : threats_) best = std::min(best, Flat(point, t.position));
    return best;
  }

  // How far a seeker has to walk to the polygon (straight distance where the flood did not
  // reach), or how soon its way crosses the point.
  float Safety(Vec3 point, int poly) const {
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < threats_.size(); ++i) {
      const Threat& t = threats_[i];
      float walk = Flat(point, t.position);
      if (i < threatWalk_.size() && poly >= 0 && static_cast<std::size_t>(poly) < threatWalk_[i].size() &&
          std::isfinite(threatWalk_[i][static_cast<std::size_t>(poly)]))
        walk = std::max(walk, threatWalk_[i][static_cast<std::size_t>(poly)]);
      best = std::min({best, walk, SegmentDistance(point, t.position, t.ahead) + kLaneSlack});
    }
    return best;
  }

  // Whether a wall stands between the threat's cone and a hider at `point`.
  bool Covered(World& world, const Threat& t, Vec3 point) const {
    Vec3 to = point - t.position;
    float distance = glm::length(to);
    if (!(distance > 1e-3f) || t.obstacles == 0) return false;
    return engine::Physics::Of(world).Raycast(t.position, to / distance, distance, t.obstacles);
  }

  // A seeker is upon the hider, or nearly has it in its cone.
  bool Exposed(World& world, Vec3 position, int poly) const {
    for (std::size_t i = 0; i < threats_.size(); ++i) {
      const Threat& t = threats_[i];
      if (i < threatWalk_.size() && poly >= 0 && static_cast<std::size_t>(poly) < threatWalk_[i].size() &&
          threatWalk_[i][static_cast<std::size_t>(poly)] < kNearThreat)
        return true;
      const bool open = !Covered(world, t, position);
      if (SegmentDistance(position, t.position, t.ahead) < kNearThreat && open) return true;
      if (Flat(position, t.position) < t.reach + kConeMargin &&
          FlatAngle(t.forward, position - t.position) < t.halfAngle + kConeAngleMargin && open)
        return true;
    }
    return false;
  }

  float CoverScore(World& world, Vec3 spot, float height) const {
    Vec3 at(spot.x, height, spot.z);
    for (const Threat& t : threats_)
      if (Flat(spot, t.position) < kCoverRange && !Covered(world, t, at)) return 0.f;
    return kCoverBonus;
  }

  // A walk judged: its length, and what it costs to pass near seekers and teleport pads.
  struct Route {
    float length = 0.f;
    float penalty = 0.f;
  };

  // Plans a walk from `from` to `to` into `walk` (no corners: straight) and judges it.
  Route Try(World& world, Vec3 from, Vec3 to, std::array<Vec3, kMaxCorners>& walk, int& count) {
    count = 0;
    auto* nav = world.FindSystem<engine::NavSystem>();
    if (nav && navigator_.Use(nav->activeMesh())) count = navigator_.Find(from, to, walk);
    Route route;
    Vec3 a = from;
    auto judge = [&](Vec3 b) {
      route.length += Flat(a, b);
      for (const Threat& t : threats_) {
        float c = std::min(SegmentDistance(t.position, a, b), SegmentDistance(t.ahead, a, b));
        if (c < kRouteClearance) route.penalty += (kRouteClearance - c) * 3.f;
      }
      for (Vec3 pad : pads_)
        if (SegmentDistance(pad, a, b) < kPadClearance) route.penalty += kPadPenalty;
      a = b;
    };
    if (count == 0) judge(to);
    for (int i = 0; i < count; ++i) judge(walk[i]);
    return route;
  }

  void TakeWalk(Goal goal, Vec3 point, const std::array<Vec3, kMaxCorners>& walk, int count) {
    goal_ = goal;
    goalPoint_ = point;
    corners_ = walk;
    cornerCount_ = count;
    corner_ = 0;
  }

  void PlanHide(World& world, Vec3 me) {
    GatherThreats();
    ForgetOldAvoids();
    auto* nav = world.FindSystem<engine::NavSystem>();
    const bool mesh = nav && navigator_.Use(nav->activeMesh());
    threatWalk_.resize(threats_.size());
    for (std::size_t i = 0; i < threats_.size(); ++i)
      if (!mesh || !navigator_.Flood(threats_[i].position, threatWalk_[i])) threatWalk_[i].clear();
    const bool ownWalk = mesh && navigator_.Flood(me, myWalk_);
    const int myPoly = mesh ? navigator_.PolyAt(me) : -1;
    const bool exposed = !threats_.empty() && Exposed(world, me, myPoly);

    // Pickups on the way, while no seeker is about.
    if (!exposed && Danger(me) > kPickupCalm && NearestSeeker(me) > kPickupCalmDistance) {
      pickups_.clear();
      ForEachPickup([&](Vec3 p) {
        float d = Flat(me, p);
        if ((threats_.empty() || d < kPickupRange) && !Avoided(p) && Danger(p) > kPickupSafety) pickups_.push_back({d, p});
      });
      std::stable_sort(pickups_.begin(), pickups_.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
      const std::size_t tries = std::min<std::size_t>(pickups_.size(), 3);
      for (std::size_t i = 0; i < tries; ++i) {
        int count = 0;
        Route r = Try(world, me, pickups_[i].second, trial_, count);
        if (r.penalty == 0.f && (threats_.empty() || r.length < kPickupRange * 1.5f)) {
          TakeWalk(Goal::Pickup, pickups_[i].second, trial_, count);
          return;
        }
      }
    }
    if (threats_.empty()) {
      goal_ = Goal::None;
      return;
    }
    // Standing at a spot that is still safe: stay.
    if (goal_ == Goal::Spot && !exposed && Safety(goalPoint_, goalPoly_) > kStayDanger &&
        Flat(me, goalPoint_) < kSpotReach)
      return;

    const std::vector<Spot>* spots = mesh ? navigator_.spots() : nullptr;
    if (!spots || spots->empty()) {
      // No mesh: straight away from where the seekers are about to be.
      Vec3 away(0.f);
      for (const Threat& t : threats_) {
        Vec3 d = me - (t.position + t.ahead) * 0.5f;
        d.y = 0.f;
        float l = glm::length(d);
        if (l > 1e-3f) away += d / (l * l);
      }
      if (glm::length(away) < 1e-6f) away = Vec3(1.f, 0.f, 0.f);
      TakeWalk(Goal::Spot, me + glm::normalize(away) * 10.f, trial_, 0);
      goalPoly_ = -1;
      return;
    }

    // The best spot: a short list by walking distances, then walks and rays for those.
    const float height = me.y;
    auto myWalk = [&](const Spot& s) {
      if (ownWalk && s.poly >= 0 && static_cast<std::size_t>(s.poly) < myWalk_.size()) return myWalk_[s.poly];
      return Flat(me, s.point);
    };
    shortList_.clear();
    for (std::size_t i = 0; i < spots->size(); ++i) {
      const Spot& s = (*spots)[i];
      float walk = myWalk(s);
      if (!std::isfinite(walk)) continue;  // not reachable from here
      float cheap = std::min(Safety(s.point, s.poly), kFarEnough) - kTravelCost * walk - (Avoided(s.point) ? 50.f : 0.f);
      shortList_.push_back({cheap, i});
    }
    const std::size_t keep = std::min(kShortList, shortList_.size());
    std::partial_sort(shortList_.begin(), shortList_.begin() + static_cast<std::ptrdiff_t>(keep), shortList_.end(),
                      [](const auto& x, const auto& y) { return x.first > y.first || (x.first == y.first && x.second < y.second); });
    auto full = [&](Vec3 point, int poly, std::array<Vec3, kMaxCorners>& walk, int& count) {
      Route r = Try(world, me, point, walk, count);
      return std::min(Safety(point, poly), kFarEnough) - kTravelCost * r.length - r.penalty +
             CoverScore(world, point, height) - (Avoided(point) ? 50.f : 0.f);
    };
    float bestScore = -std::numeric_limits<float>::infinity();
    Vec3 best = me;
    int bestPoly = myPoly;
    int bestCount = 0;
    if (goal_ == Goal::Spot) {
      int count = 0;
      bestScore = full(goalPoint_, goalPoly_, best_, count) + kSwitchMargin;
      best = goalPoint_;
      bestPoly = goalPoly_;
      bestCount = count;
    }
    for (std::size_t k = 0; k < keep; ++k) {
      const Spot& spot = (*spots)[shortList_[k].second];
      int count = 0;
      float score = full(spot.point, spot.poly, trial_, count);
      if (score > bestScore) {
        bestScore = score;
        best = spot.point;
        bestPoly = spot.poly;
        best_ = trial_;
        bestCount = count;
      }
    }
    TakeWalk(Goal::Spot, best, best_, bestCount);
    goalPoly_ = bestPoly;
  }

  template <class F>
  void ForEachPickup(F&& visit) const {
    GameManagerH* gm = GameManagerH::instanc;
    if (LevelSet* set = LevelSet::instance)
      for (const LevelSet::ObjectRef* parent : {&set->Coin_Parent, &set->Coin_Parent1, &set->Speed_Power, &set->Power})
        if (engine::GameObject* p = parent->get(); Live(p))
          for (engine::Transform* child : p->transform().children())
            if (Live(&child->gameObject())) visit(child->position());
    if (gm)
      for (const GameManagerH::ObjectRef& key : gm->Keys)
        if (Live(key.get())) visit(key->transform().position());
  }

  // The character cannot run yet: no drag, and no stuck check across the wait.
  void WaitToRun(engine::Input& input) {
    stick_.Release(input);
    stuckFrom_ = Vec3(std::numeric_limits<float>::quiet_NaN());
  }

  // Stuck on the way: the goal is given up and avoided, and a new plan is made now.
  bool GaveUpStuck(Vec3 position, engine::Input& input) {
    if (!Stuck(position)) return false;
    Avoid(goalPoint_);
    goal_ = Goal::None;
    stick_.Release(input);
    nextPlan_ = frame_;
    return true;
  }

  void HideStep(World& world, engine::Input& input) {
    Player* me = Player::instanc;
    if (!me || !Live(&me->gameObject())) {
      stick_.Release(input);
      return;
    }
    // The character reads where a press went down only while it can run: press then.
    if (!me->playerplay || !me->timer || !me->timer->gametime) {
      WaitToRun(input);
      return;
    }
    Vec3 position = me->transform().position();
    if (GaveUpStuck(position, input)) return;
    if (frame_ >= nextPlan_) {
      PlanHide(world, position);
      nextPlan_ = frame_ + planFrames_;
    }
    if (goal_ == Goal::None) {
      stick_.Release(input);
      return;
    }
    const float reach = goal_ == Goal::Pickup ? kPickupReach : kSpotReach;
    if (!Follow(input, position, me->transform().forward(), me->speed, reach) && goal_ == Goal::Pickup) {
      // Standing on a pickup that is still there: it cannot be taken from here.
      Avoid(goalPoint_);
      goal_ = Goal::None;
      nextPlan_ = frame_;
    }
  }

  // ---- Seeker ----

  Seeker* SteeredSeeker() const {
    GameManagerH* gm = GameManagerH::instanc;
    Seeker* s = gm && gm->Enemy_Player ? gm->Enemy_Player->GetComponent<Seeker>() : nullptr;
    return s && s->playerState == Seeker::EnemyPlayer::PLAYER ? s : nullptr;
  }

  // The nearest hider still free, or nothing.
  bool NearestHider(Vec3 from, Vec3& found) const {
    GameManagerH* gm = GameManagerH::instanc;
    float best = std::numeric_limits<float>::infinity();
    auto consider = [&](Vec3 p) {
      float d = Flat(from, p);
      if (d < best && !Avoided(p)) {
        best = d;
        found = p;
      }
    };
    if (gm)
      for (const GameManagerH::ObjectRef& ref : gm->AiPlayer) {
        engine::GameObject* hider = ref.get();
        if (!Live(hider)) continue;
        auto* ai = hider->GetComponent<AiMovement>();
        if (ai && ai->IsOverAi) continue;
        consider(hider->transform().position());
      }
    if (Player* p = Player::instanc; p && Live(&p->gameObject()) && !p->IsOver &&
                                     p->player_state == SelctPlayer::AIPLAYER)
      consider(p->transform().position());
    return std::isfinite(best);
  }

  bool NearestPickup(Vec3 from, Vec3& found) const {
    float best = std::numeric_limits<float>::infinity();
    ForEachPickup([&](Vec3 p) {
      float d = Flat(from, p);
      if (d < best && !Avoided(p)) {
        best = d;
        found = p;
      }
    });
    return std::isfinite(best);
  }

  // Whether nothing the seeker's cone cannot see through stands between it and `point`.
  static bool InSight(World& world, Seeker& seeker, Vec3 point) {
    engine::GameObject* cone = seeker.trigger.get();
    auto* fov = cone ? cone->GetComponent<FieldOfView>() : nullptr;
    if (!fov || fov->obstacleMask == 0) return true;
    Vec3 from = cone->transform().position();
    Vec3 to(point.x, from.y, point.z);
    float distance = glm::length(to - from);
    if (!(distance > 1e-3f)) return true;
    return !engine::Physics::Of(world).Raycast(from, (to - from) / distance, distance, fov->obstacleMask);
  }

  void SeekStep(World& world, engine::Input& input) {
    Seeker* me = SteeredSeeker();
    if (!me || !Live(&me->gameObject())) {
      stick_.Release(input);
      return;
    }
    // The seeker waits out the countdown and reads where a press went down only once it runs.
    if (!me->timer || !me->timer->gametime || me->timer->playTime) {
      WaitToRun(input);
      return;
    }
    Vec3 position = me->transform().position();
    if (GaveUpStuck(position, input)) return;
    if (frame_ >= nextPlan_) {
      ForgetOldAvoids();
      Vec3 target(0.f);
      if (NearestHider(position, target)) {
        goal_ = Goal::Hider;
        PlanPath(world, position, target);
      } else if (NearestPickup(position, target)) {
        // No hider to catch (a bonus level): the seeker collects what lies about.
        goal_ = Goal::Pickup;
        PlanPath(world, position, target);
      } else {
        goal_ = Goal::None;
      }
      nextPlan_ = frame_ + planFrames_;
    }
    if (goal_ == Goal::None) {
      stick_.Release(input);
      return;
    }
    Vec3 facing = me->transform().forward();
    if (goal_ == Goal::Hider && Flat(position, goalPoint_) < kDirectChase && InSight(world, *me, goalPoint_))
      cornerCount_ = 0;
    if (!Follow(input, position, facing, static_cast<float>(me->speed), goal_ == Goal::Pickup ? kPickupReach : 0.f)) {
      Avoid(goalPoint_);
      goal_ = Goal::None;
      nextPlan_ = frame_;
    }
  }

  // ---- First catch ----

  // The first catch the role cares about: the player's own hider caught in a hide match,
  // the first hider in a seek match; timed from the start of the clock.
  void WatchCatches() {
    GameManagerH* gm = GameManagerH::instanc;
    Player* player = Player::instanc;
    const Timer* clock = player ? player->timer.get() : nullptr;
    if (clockStart_ < 0 && clock && clock->gametime && !clock->playTime) clockStart_ = frame_;
    if (clockStart_ < 0 || firstCatch_ >= 0.0) return;
    const bool caught = role_ == Role::Hide ? player && player->IsOver : gm && gm->DieScoreDis > 0;
    if (caught) firstCatch_ = Since(clockStart_);
  }

  // ---- The human policy ----

  void BeginHuman(World& world) {
    std::vector<Vec3> spots;
    auto* nav = world.FindSystem<engine::NavSystem>();
    if (nav && navigator_.Use(nav->activeMesh()) && navigator_.spots())
      for (const Spot& s : *navigator_.spots()) spots.push_back(s.point);
    std::uint32_t obstacles = 0;
    for (const engine::Ref<Seeker>& ref : seekers_)
      if (Seeker* s = ref.get(); s && s->trigger)
        if (auto* fov = s->trigger->GetComponent<FieldOfView>()) obstacles |= fov->obstacleMask;
    human_.BeginMatch(world, spots, obstacles);
  }

  // The human policy looks at the screen in every frame of the match, and the bot walks
  // to where it wants to be once the character can run.
  void HumanStep(World& world, engine::Input& input) {
    seen_.clear();
    for (const engine::Ref<Seeker>& ref : seekers_) seen_.push_back(ref.get());
    human_.See(LookAtScreen(world, seen_));
    Vec3 position(0.f), facing(0.f);
    float speed = 0.f;
    if (role_ == Role::Hide) {
      Player* me = Player::instanc;
      if (!me || !Live(&me->gameObject()) || !me->playerplay || !me->timer || !me->timer->gametime) {
        WaitToRun(input);
        return;
      }
      position = me->transform().position();
      facing = me->transform().forward();
      speed = me->speed;
    } else {
      Seeker* me = SteeredSeeker();
      if (!me || !Live(&me->gameObject()) || !me->timer || !me->timer->gametime || me->timer->playTime) {
        WaitToRun(input);
        return;
      }
      position = me->transform().position();
      facing = me->transform().forward();
      speed = static_cast<float>(me->speed);
    }
    if (Stuck(position)) {
      // Walled in on the way: the same goal by a new walk.
      stick_.Release(input);
      goal_ = Goal::None;
      return;
    }
    HumanMove move = role_ == Role::Hide ? human_.Hide(world, position) : human_.Seek(world, position);
    if (!move.go) {
      stick_.Release(input);
      goal_ = Goal::None;
      return;
    }
    const Goal goal = role_ == Role::Hide ? Goal::Spot : Goal::Hider;
    if (goal_ != goal || Flat(move.to, goalPoint_) > 0.5f || frame_ >= nextPlan_) {
      goal_ = goal;
      PlanPath(world, position, move.to);
      nextPlan_ = frame_ + planFrames_;
    }
    if (goal == Goal::Hider && Flat(position, goalPoint_) < kDirectChase && InSight(world, *SteeredSeeker(), goalPoint_))
      cornerCount_ = 0;
    Follow(input, position, facing, speed, 0.f);
  }

  // ---- State ----
  const runner::AutoplaySetup setup_;
  std::ostream& out_;
  const double step_;
  const int steadyFrames_;
  const int planFrames_;
  runner::AutoplayTally tally_;
  std::int64_t frame_ = 0;
  bool cached_ = false;
  bool releaseClick_ = false;
  std::int64_t lastClick_ = -1;

  Phase phase_ = Phase::WaitStart;
  bool finalWait_ = false;
  std::int64_t waitStart_ = 0;
  std::int64_t roleClick_ = 0;
  std::int64_t matchStart_ = 0;
  std::int64_t endFrame_ = 0;
  bool won_ = false;
  bool skipping_ = false;
  int lossesInARow_ = 0;
  Role role_ = Role::Hide;
  std::int32_t level_ = 0, slot_ = 0;

  Watch hideButton_, seekButton_, randomButton_, nextButton_, restartButton_, skipButton_;
  std::vector<Watch> wayOut_;
  std::vector<engine::Canvas*> canvases_;
  std::int64_t canvasesFrame_ = -1;
  std::vector<engine::Ref<Seeker>> seekers_;

  Stick stick_;
  Navigator navigator_;
  Goal goal_ = Goal::None;
  Vec3 goalPoint_{0.f};
  std::array<Vec3, kMaxCorners> corners_{};
  int cornerCount_ = 0;
  int corner_ = 0;
  std::int64_t nextPlan_ = 0;
  std::int64_t stuckCheck_ = 0;
  Vec3 stuckFrom_{0.f};
  std::vector<std::pair<Vec3, std::int64_t>> avoid_;  // point, avoided until this frame
  std::vector<Threat> threats_;
  std::vector<Vec3> pads_;  // teleport pads of the match's layout
  std::vector<std::pair<float, std::size_t>> shortList_;
  std::vector<std::pair<float, Vec3>> pickups_;
  std::array<Vec3, kMaxCorners> trial_{}, best_{};
  std::vector<std::vector<float>> threatWalk_;  // per threat: its walking distance to each polygon
  std::vector<float> myWalk_;
  int goalPoly_ = -1;
  std::int64_t clockStart_ = -1;  // the frame the match clock started, after its 3-2-1
  double firstCatch_ = -1.0;      // seconds on the clock to the first catch (autoplay.h)
  HumanPolicy human_;
  std::vector<Seeker*> seen_;     // the seekers the human policy looks for, this frame
};

}  // namespace

std::unique_ptr<runner::AutoplayDriver> MakeAutoplay(World&, const runner::AutoplaySetup& setup) {
  return std::make_unique<Bot>(setup);
}

}  // namespace hideseek
