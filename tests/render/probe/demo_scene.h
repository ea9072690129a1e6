#pragma once
// The renderer's test scene: a small arena with every kind of thing the renderer draws, and
// a start-screen-like canvas whose level caption reads "关卡 1".
//   Camera "Main Camera" above the arena; the sky turns ("_Rotation" grows 6 degrees a second).
//   "Arena": a ground plane, walls, crates, hedges, a teleport pad, coins.
//   Characters built from primitives ("Body", "Head", "ArmL"/"ArmR", "LegL"/"LegR"): "Player"
//   (tag "Player", running), "Seeker" (tag "Enemy", walking, with its translucent "View Mesh"),
//   hiders "Ai1".."Ai3" (tag "AiPlayer": idle, winning, changing clothes).
//   A looping coin particle burst "Coin_Parti".
//   "Canvas": "TopBar/LevelText" ("关卡 1"), "TopBar/CoinIcon" with "TopBar/CoinText"
//   ("金币 120"), "TopBar/KeyIcon", "Progress" (a slider at 0.6), "StartButton" (bound to
//   "Demo.Start": plays "Coin_Sound" on "Sound", hides "StartButton" and sets the caption to
//   "关卡 2"), "SettingButton",
//   a fill-cut "Timer" ring and the hint text "拖动躲起来".
// It logs what the app hears: "pointer down X Y", "pointer up", "back key", "paused"/"resumed", "quit",
// and "start clicked".
namespace engine {
class World;
}

namespace demo {

inline constexpr const char* kCaption = "关卡 1";
inline constexpr const char* kCaptionPath = "Canvas/TopBar/LevelText";

void BuildDemoScene(engine::World& world);

}  // namespace demo
