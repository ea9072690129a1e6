#pragma once
// The `human` autoplay policy (autoplay.h, --bot human): a player who knows only what the
// screen shows and acts a human's moment after seeing it.
//
// Eyes (LookAtScreen): once a frame, before the world is ticked, the policy looks at the
// picture of the main camera. An AI seeker is seen while its body or the tip of its cone
// is on the screen: then its place, its facing and its cone are known. A hider still free
// is seen while it is on the screen. Nothing else about the characters is known; what the
// off-screen arrow points at is not used. The layout itself (its cover and walkable ground)
// is known, as it is to a player who has looked the level over. Every decision is made on
// the picture of kHumanReactionSeconds ago, and the policy remembers where it last saw each
// seeker and hider.
//
// Hider: with no seeker in memory it runs to the nearest hiding place (a spot with cover
// close around it) and waits there. Once a seeker has been seen it picks a spot that the
// cover hides from where the seeker was seen, far from it and not past it, and keeps out of
// its reach and its cone: when the cone turns to it, or the seeker comes near, it moves on.
// Seeker: runs at the nearest hider it sees (aiming ahead of one that runs, by how it moved
// across the last views), or to where it last saw one; with none in
// sight it searches the hiding places of the layout, nearest first, each until it has been
// on the screen.
//
// The policy says where to go; the bot walks there along the navigation mesh and steers
// with the joystick as the other policies do.
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class World;
}
class Seeker;

namespace hideseek {

inline constexpr double kHumanReactionSeconds = 0.25;

struct SeenSeeker {
  int id = 0;  // index in the list LookAtScreen was given
  engine::Vec3 position{0.f};  // the cone's apex
  engine::Vec3 forward{0.f, 0.f, 1.f};  // on the ground plane, unit length
  float reach = 7.f;
  float halfAngle = 45.f;  // degrees
  std::uint32_t obstacles = 0;  // what blocks its sight
};

struct ScreenView {
  std::vector<SeenSeeker> seekers;
  std::vector<engine::Vec3> hiders;
};

// Whether a world point is on the main camera's picture (in front of it, inside the screen).
bool OnScreen(engine::World& world, engine::Vec3 point);

// What the main camera shows now of the AI-driven `seekers` (a steered one is skipped) and
// of the free hiders: the AI hiders of the match and, in the seek role, the player's own.
ScreenView LookAtScreen(engine::World& world, const std::vector<Seeker*>& seekers);

// Where the policy wants to be: `go` false means stand still.
struct HumanMove {
  bool go = false;
  engine::Vec3 to{0.f};
};

class HumanPolicy {
 public:
  // `step`: the fixed frame time.
  explicit HumanPolicy(double step);

  // A match begins. `spots`: places over the layout's walkable ground; `obstacles`: the
  // layers that block a cone's sight (the layout's cover).
  void BeginMatch(engine::World& world, const std::vector<engine::Vec3>& spots, std::uint32_t obstacles);
  // Once a frame while the match runs, with what the screen shows now.
  void See(ScreenView now);

  HumanMove Hide(engine::World& world, engine::Vec3 me);
  HumanMove Seek(engine::World& world, engine::Vec3 me);

  // The view its decisions are made on (kHumanReactionSeconds old; empty at first).
  const ScreenView& reactingTo() const { return reacting_; }
  const std::vector<engine::Vec3>& hidingPlaces() const { return hidingPlaces_; }

 private:
  struct Memory {
    SeenSeeker seeker;
    std::int64_t frame = 0;  // when it was last seen
  };
  struct Place {
    engine::Vec3 point{0.f};
    int cover = 0;  // directions in which cover stands close
  };

  double Age(std::int64_t frame) const { return static_cast<double>(frame_ - frame) * step_; }
  std::vector<SeenSeeker> Threats() const;
  bool Covered(engine::World& world, const SeenSeeker& from, engine::Vec3 point) const;
  bool InCone(engine::World& world, const SeenSeeker& s, engine::Vec3 point, float reachMargin, float angleMargin) const;
  bool SafeAt(engine::World& world, const std::vector<SeenSeeker>& threats, engine::Vec3 point) const;
  float SpotScore(engine::World& world, const std::vector<SeenSeeker>& threats, engine::Vec3 me, engine::Vec3 spot) const;

  const double step_;
  const std::size_t delayFrames_;
  std::int64_t frame_ = 0;
  std::deque<ScreenView> eyes_;  // the last delayFrames_ + 1 views, newest at the back
  ScreenView reacting_;
  std::vector<Memory> seekers_;
  std::deque<std::vector<engine::Vec3>> seenHiders_;  // the hiders of the last views acted on, newest at the back
  engine::Vec3 lastHider_{0.f};
  std::int64_t lastHiderFrame_ = -1;
  float height_ = 0.f;
  std::uint32_t obstacles_ = 0;
  std::vector<Place> places_;
  std::vector<engine::Vec3> hidingPlaces_;
  std::vector<bool> searched_;
  bool hasGoal_ = false;
  engine::Vec3 goal_{0.f};
  std::int64_t nextPlan_ = 0;
};

}  // namespace hideseek
