#pragma once
// The game's autoplay bot: plays whole matches through the screen, as a person would, with
// injected pointer input only (runner/autoplay.h has the run around it).
//
// One match, phase by phase:
//   start screen  waits until the role button it wants (StartCanvas/SelectButton/HideButton,
//                 SeekButton or RandomButton by the run's role) has grown and stands still,
//                 then presses it. A screen in the way is dealt with first, by the buttons'
//                 bindings: offers are declined (the seek tip panel's close, the unlock
//                 screen's no-thanks), the chest's boxes are opened while keys last, the key
//                 popup is closed, and a tap-to-start button is pressed where there is one.
//                 No reward video is ever asked for;
//   match         from the game manager's GamePlay to its end, by the run's policy: `human`
//                 (autoplay_human.h) and `still` (the joystick is never touched) play it
//                 their own way; the default bot knows the whole level. Hider: keeps away from every
//                 AI seeker and its way ahead, by walking distances over the layout's
//                 navigation mesh, and out of its vision cone; runs to the best spot (far
//                 from the seekers, out of their sight, near by, on a walk that passes neither
//                 a seeker nor a teleport pad), stands still there while it is safe, and picks
//                 up coins, keys and power-ups on the way when they lie away from the seekers.
//                 Seeker: chases the nearest hider still free; with none to catch (a bonus
//                 level) it collects the pickups. Both steer with the floating joystick: a
//                 press on its area once the character can run, then drags whose direction is
//                 the heading; paths around walls come from the navigation mesh;
//   outcome       a win leaves by the win screen's Next button once it has grown; a game over
//                 by Restart, or by Skip after kSkipAfterLosses losses in a row (the skip's
//                 video grants at once on this platform; if it does not, the bot restarts).
//                 After the last match the bot leaves its screen too and ends when the start
//                 screen's role button is back, so the saved state is the one a player moving
//                 on would leave.
// Each match prints
//   autoplay match 3/10: hide win level 3 (slot 3) coins 4 caught 0 time 31.2
// (level: the main level; slot: the level slot; coins and caught: the match's coins and
// hiders caught; time: simulated seconds from the start of play to the outcome). The
// policies other than the default (--bot) play the match their own way and add
//   ... time 12.0 first catch 3.6 clock 21.4
// (seconds on the clock, after its 3-2-1, to the first catch the role cares about, or "-";
// seconds left on the clock at the outcome).
// A match without an outcome within kMatchLimitSeconds of the bot starting to wait for it,
// or an end screen that gives no way out within kLeaveLimitSeconds, prints
//   autoplay match 3/10: error: <why>
// and the bot stops.
#include <memory>

#include "apps/runner/autoplay.h"
#include "engine/core/math.h"

namespace engine {
class World;
}

namespace hideseek {

inline constexpr double kMatchLimitSeconds = 90.0;
inline constexpr double kLeaveLimitSeconds = 30.0;
// Losses in a row after which the bot skips the level instead of restarting it.
inline constexpr int kSkipAfterLosses = 3;

std::unique_ptr<runner::AutoplayDriver> MakeAutoplay(engine::World& world, const runner::AutoplaySetup& setup);

// How the bot leaves a game-over screen after `lossesInARow` losses (this one included).
enum class LeaveLoss { Restart, Skip };
LeaveLoss LeaveAfterLoss(int lossesInARow);

// The drag, in screen pixels from where the press went down, that heads a character that
// steers by drags towards the world direction `heading` (its y is ignored); `length` long.
engine::Vec2 DragFor(engine::Vec3 heading, float length);

}  // namespace hideseek
