// The renderer's test scene (see demo_scene.h).
#include "tests/render/probe/demo_scene.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"

namespace demo {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using engine::World;

// Turns the sky.
class SkySpinner : public engine::Behaviour {
 public:
  void Update() override {
    auto& sky = world().System<engine::Sky>();
    // The angle lives in the material, not here: each frame reads it back and adds 6 times the
    // frame's seconds, so a 0.5 s frame adds 3 and the pace does not depend on the frame rate. It
    // carries on from the value BuildDemoScene sets and is not wrapped here. Without a sky
    // material the frame is skipped.
    if (sky.material) sky.material->SetFloat("_Rotation", sky.material->GetFloat("_Rotation") + 6.f * world().time().deltaTime());
  }
};

// The title's breathing.
class Pulse : public engine::Behaviour {
 public:
  void Update() override {
    // Worked out from the total time rather than added up, so it cannot drift: the scale swings
    // between 0.955 and 1.045, once every 2.6 seconds or so (2 pi / 2.4).
    const float s = 1.f + 0.045f * std::sin(world().time().time() * 2.4f);
    // Replaces the local scale every frame, so a scale set on this object by other code does not
    // last.
    transform().setLocalScale(Vec3(s, s, 1.f));
  }
};

// Says what the app hears: presses, the back key, going to the background and quitting.
class InputEcho : public engine::Behaviour {
 public:
  void Update() override {
    engine::Input& input = engine::Input::Of(world());
    // The three checks are separate, so one frame can log a press, a release and the back key, in
    // that order. Coordinates are cut to whole pixels: 12.9 is logged as 12.
    if (input.pointerWentDown())
      engine::Log::Info("pointer down " + std::to_string(static_cast<int>(input.pointerPosition().x)) + " " +
                        std::to_string(static_cast<int>(input.pointerPosition().y)));
    if (input.pointerWentUp()) engine::Log::Info("pointer up");
    if (input.KeyWentDown("Escape")) engine::Log::Info("back key");
  }
  void OnApplicationPause(bool paused) override { engine::Log::Info(paused ? "paused" : "resumed"); }
  void OnApplicationQuit() override { engine::Log::Info("quit"); }
};

// The mesh gets a name such as "Cube" and no vertices, unlike the one ViewCone fills in. Each call
// makes a new mesh object, even for a name used before.
std::shared_ptr<engine::Mesh> Primitive(const char* name) { return std::make_shared<engine::Mesh>(name); }

// Each call makes its own material, so recolouring one shape later cannot recolour another, even
// where both were given the same colour.
std::shared_ptr<engine::Material> Colored(Vec4 color) {
  auto m = std::make_shared<engine::Material>("Demo", "Flat");
  m->SetColor("_Color", color);
  return m;
}

// Position and scale are relative to the parent, which is why a character's parts follow its root.
// The returned object belongs to the world; BuildArena uses the reference to tag and tilt the
// coins.
GameObject& Shape(World& world, engine::Transform* parent, const std::string& name, const char* mesh, Vec3 position,
                  Vec3 scale, Vec4 color) {
  GameObject& o = world.CreateObject(name, parent);
  o.transform().setLocalPosition(position);
  o.transform().setLocalScale(scale);
  o.AddComponent<engine::MeshFilter>().mesh = Primitive(mesh);
  o.AddComponent<engine::MeshRenderer>().setSharedMaterial(Colored(color));
  return o;
}

std::shared_ptr<const engine::AnimatorController> Controller() {
  // Built on the first call and then shared by every character. It is handed out as const because
  // a change would reach all of them.
  static const auto controller = [] {
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = "Character";
    // Character passes one of these names to Play, so the spelling must stay the same here and in
    // the calls in BuildArena, "Idel" included.
    for (const char* s : {"Idel", "RunPlayer", "RunAi", "Walk", "WalkAndAtteck", "Win", "WinPlayer", "ClothChange"})
      c->AddState(s, 1.f, true);
    return c;
  }();
  return controller;
}

// The root stands at ground level and the parts are stacked upwards from it, so callers pass a y
// of 0. The yaw is in degrees and turns the root alone; the parts turn with it.
GameObject& Character(World& world, engine::Transform* parent, const std::string& name, const std::string& tag,
                      Vec3 position, float yaw, Vec4 color, const char* state, bool hat = false) {
  GameObject& root = world.CreateObject(name, parent);
  root.setTag(tag);
  root.transform().setLocalPosition(position);
  root.transform().setLocalEulerAngles(Vec3(0.f, yaw, 0.f));
  auto& animator = root.AddComponent<engine::Animator>();
  // The controller goes in before Play, which picks one of its states by name.
  animator.SetController(Controller());
  animator.Play(state);
  // The legs take the body colour at 60 percent: a blue of 0.98 becomes 0.588. Alpha is set to 1,
  // whatever the body colour has.
  const Vec4 dark(color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, 1.f);
  engine::Transform* t = &root.transform();
  Shape(world, t, "Body", "Capsule", Vec3(0.f, 1.05f, 0.f), Vec3(0.8f, 0.55f, 0.7f), color);
  Shape(world, t, "Head", "Sphere", Vec3(0.f, 1.86f, 0.f), Vec3(0.66f), Vec4(1.f, 0.86f, 0.72f, 1.f));
  // Runs for -1 and then +1, mirroring each part in x; the side below zero gets the "L" names.
  // Each pupil's centre is 0.06 further along +z than its eye's, so +z is the way a character
  // faces.
  for (int side = -1; side <= 1; side += 2) {
    Shape(world, t, "Eye", "Sphere", Vec3(0.13f * side, 1.93f, 0.27f), Vec3(0.14f), Vec4(1.f));
    Shape(world, t, "Pupil", "Sphere", Vec3(0.13f * side, 1.93f, 0.33f), Vec3(0.075f), Vec4(0.08f, 0.08f, 0.12f, 1.f));
    Shape(world, t, side < 0 ? "ArmL" : "ArmR", "Capsule", Vec3(0.5f * side, 1.18f, 0.f), Vec3(0.2f, 0.32f, 0.2f), color);
    Shape(world, t, side < 0 ? "LegL" : "LegR", "Capsule", Vec3(0.2f * side, 0.32f, 0.f), Vec3(0.25f, 0.3f, 0.25f), dark);
  }
  if (hat) {
    Shape(world, t, "HatBrim", "Cylinder", Vec3(0.f, 2.16f, 0.f), Vec3(0.78f, 0.03f, 0.78f), Vec4(0.15f, 0.15f, 0.2f, 1.f));
    Shape(world, t, "HatTop", "Cylinder", Vec3(0.f, 2.33f, 0.f), Vec3(0.48f, 0.17f, 0.48f), Vec4(0.15f, 0.15f, 0.2f, 1.f));
  }
  return root;
}

// The seeker's cone as code writes it: a fan on the ground in front of its object.
void ViewCone(World& world, GameObject& seeker) {
  // As a child of the seeker the cone moves and turns with it, and its +z is the seeker's forward.
  GameObject& view = world.CreateObject("View", &seeker.transform());
  // Lifted a little off the ground, which lies at y 0; at the same height the two surfaces would
  // flicker through each other.
  view.transform().setLocalPosition(Vec3(0.f, 0.06f, 0.f));
  auto mesh = std::make_shared<engine::Mesh>("View Mesh");
  std::vector<Vec3> vertices{Vec3(0.f)};
  std::vector<int> triangles;
  // 24 slices need 25 rim points, hence the <= in the loop; with the centre that makes 26 vertices
  // and 24 triangles.
  const int steps = 24;
  for (int i = 0; i <= steps; ++i) {
    // Runs from -35 degrees at i = 0 through 0 at i = 12 to +35 at i = 24. Multiplying by 70.f
    // first keeps the division in floating point; i / steps alone would be an integer division
    // giving 0 for all but the last step.
    const float a = (-35.f + 70.f * i / steps) * std::numbers::pi_v<float> / 180.f;
    // Sine goes to x and cosine to z, so angle 0 points along +z, and every rim point is 5.5 from
    // the centre.
    vertices.push_back(Vec3(std::sin(a) * 5.5f, 0.f, std::cos(a) * 5.5f));
    // The centre is vertex 0, so the rim point just added has index i + 1 and the one before it
    // has index i. The first pass has only one rim point and makes no triangle. Step 1 gives 0, 1,
    // 2, and the rest keep the same winding.
    if (i > 0) triangles.insert(triangles.end(), {0, i, i + 1});
  }
  mesh->SetVertices(vertices);
  mesh->SetTriangles(triangles);
  view.AddComponent<engine::MeshFilter>().mesh = mesh;
  view.AddComponent<engine::MeshRenderer>().setSharedMaterial(Colored(Vec4(1.f, 0.92f, 0.3f, 0.38f)));
}

GameObject& Element(World& world, engine::Transform* parent, const std::string& name, Vec2 anchor, Vec2 pivot,
                    Vec2 position, Vec2 size) {
  GameObject& o = world.CreateObject(name, parent);
  auto& rect = o.AddComponent<engine::RectTransform>();
  // Both anchors are one point, so the element does not stretch with its parent: sizeDelta is its
  // whole size, and the position runs from the anchor to the pivot.
  rect.anchorMin = rect.anchorMax = anchor;
  rect.pivot = pivot;
  rect.sizeDelta = size;
  rect.setAnchoredPosition(position);
  return o;
}

engine::Text& Label(GameObject& o, const std::string& text, int size, Color color) {
  auto& t = o.AddComponent<engine::Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  // Labels let presses through, so a press on a button's text reaches the button's own image.
  t.raycastTarget = false;
  return t;
}

// The image keeps its default raycastTarget; callers that use it as decoration switch that off
// through the returned reference.
engine::Image& Fill(GameObject& o, Color color) {
  auto& image = o.AddComponent<engine::Image>();
  image.color = color;
  return image;
}

void BuildArena(World& world) {
  GameObject& arena = world.CreateObject("Arena");
  engine::Transform* a = &arena.transform();
  Shape(world, a, "Ground", "Plane", Vec3(0.f), Vec3(1.6f, 1.f, 2.4f), Vec4(0.56f, 0.82f, 0.45f, 1.f));
  const Vec4 wall(0.95f, 0.92f, 0.86f, 1.f);
  // The side walls stand at x -8 and 8, the others at z -12 and 12. With a cube one unit a side, a
  // y of 0.6 rests the 1.2 high walls on the ground, and a width of 16.6 (16 plus one thickness)
  // closes the corners.
  Shape(world, a, "WallLeft", "Cube", Vec3(-8.f, 0.6f, 0.f), Vec3(0.6f, 1.2f, 24.f), wall);
  Shape(world, a, "WallRight", "Cube", Vec3(8.f, 0.6f, 0.f), Vec3(0.6f, 1.2f, 24.f), wall);
  Shape(world, a, "WallFar", "Cube", Vec3(0.f, 0.6f, 12.f), Vec3(16.6f, 1.2f, 0.6f), wall);
  Shape(world, a, "WallNear", "Cube", Vec3(0.f, 0.6f, -12.f), Vec3(16.6f, 1.2f, 0.6f), wall);
  const Vec4 crate(0.93f, 0.62f, 0.3f, 1.f);
  Shape(world, a, "Crate", "Cube", Vec3(-3.5f, 0.75f, 3.f), Vec3(1.5f), crate);
  Shape(world, a, "Crate", "Cube", Vec3(-2.2f, 0.5f, 3.6f), Vec3(1.f), crate);
  Shape(world, a, "Crate", "Cube", Vec3(4.f, 0.75f, -2.f), Vec3(1.5f), Vec4(0.4f, 0.62f, 0.95f, 1.f));
  Shape(world, a, "Hedge", "Cube", Vec3(3.f, 0.7f, 6.5f), Vec3(5.f, 1.4f, 1.f), Vec4(0.22f, 0.6f, 0.3f, 1.f));
  Shape(world, a, "Hedge", "Cube", Vec3(-5.f, 0.7f, -5.f), Vec3(1.f, 1.4f, 4.f), Vec4(0.22f, 0.6f, 0.3f, 1.f));
  Shape(world, a, "Pillar", "Cylinder", Vec3(0.5f, 1.f, 9.f), Vec3(1.2f, 1.f, 1.2f), Vec4(0.9f, 0.45f, 0.55f, 1.f));
  Shape(world, a, "Teleport", "Cylinder", Vec3(5.2f, 0.05f, 2.5f), Vec3(1.6f, 0.05f, 1.6f), Vec4(0.3f, 0.85f, 1.f, 1.f));
  Shape(world, a, "Ball", "Sphere", Vec3(-5.5f, 0.6f, 8.f), Vec3(1.2f), Vec4(0.98f, 0.85f, 0.25f, 1.f));
  for (int i = 0; i < 5; ++i) {
    // The row runs along x from -2 to 2.4 in steps of 1.1, ending next to the particle burst at
    // 2.5.
    GameObject& coin = Shape(world, a, "Coin", "Cylinder", Vec3(-2.f + i * 1.1f, 0.55f, -6.5f), Vec3(0.5f, 0.05f, 0.5f),
                             Vec4(1.f, 0.8f, 0.15f, 1.f));
    coin.setTag("Coin");
    // A cylinder's axis points up; a quarter turn about x lays it along z, so the coin stands on
    // its edge with a flat face towards the camera's side.
    coin.transform().setLocalEulerAngles(Vec3(90.f, 0.f, 0.f));
  }
  GameObject& burst = world.CreateObject("Coin_Parti", a);
  burst.transform().setLocalPosition(Vec3(2.5f, 0.6f, -6.5f));
  auto& ps = burst.AddComponent<engine::ParticleSystem>();
  ps.loop = true;
  ps.duration = 1.2f;
  ps.burstCount = 18;
  // Started only after the loop, duration and burst count are set.
  ps.Play();

  GameObject& characters = world.CreateObject("Characters");
  engine::Transform* c = &characters.transform();
  // A character faces +z when unturned and the camera sits at negative z, so yaws around 180 turn
  // the faces towards the viewer; 200 and 160 are 20 degrees to either side.
  Character(world, c, "Player", "Player", Vec3(0.f, 0.f, -2.f), 200.f, Vec4(0.25f, 0.52f, 0.98f, 1.f), "RunPlayer");
  GameObject& seeker =
      Character(world, c, "Seeker", "Enemy", Vec3(-1.5f, 0.f, 6.f), 160.f, Vec4(0.92f, 0.25f, 0.22f, 1.f), "Walk", true);
  ViewCone(world, seeker);
  Character(world, c, "Ai1", "AiPlayer", Vec3(-4.5f, 0.f, -1.f), 150.f, Vec4(0.98f, 0.5f, 0.75f, 1.f), "Idel");
  Character(world, c, "Ai2", "AiPlayer", Vec3(3.5f, 0.f, 1.5f), 210.f, Vec4(0.98f, 0.82f, 0.2f, 1.f), "Win");
  Character(world, c, "Ai3", "AiPlayer", Vec3(5.f, 0.f, -6.f), 180.f, Vec4(0.45f, 0.85f, 0.4f, 1.f), "ClothChange");
}

void BuildCanvas(World& world) {
  GameObject& canvasObject = world.CreateObject("Canvas");
  canvasObject.AddComponent<engine::Canvas>();
  engine::Transform* canvas = &canvasObject.transform();

  GameObject& top = world.CreateObject("TopBar", canvas);
  auto& topRect = top.AddComponent<engine::RectTransform>();
  // Anchored to both top corners, the bar is as wide as the canvas (a sizeDelta of 0 in x adds
  // nothing) and hangs 260 down from the top edge. Element cannot make this, as it puts both
  // anchors on one point.
  topRect.anchorMin = Vec2(0.f, 1.f);
  topRect.anchorMax = Vec2(1.f, 1.f);
  topRect.pivot = Vec2(0.5f, 1.f);
  topRect.sizeDelta = Vec2(0.f, 260.f);
  engine::Transform* bar = &top.transform();

  // Shares its rectangle with LevelText and is created first, because later siblings are drawn on
  // top.
  Fill(Element(world, bar, "LevelBg", Vec2(0.5f), Vec2(0.5f), Vec2(0.f, -10.f), Vec2(430.f, 124.f)),
       Color{0.08f, 0.16f, 0.36f, 0.6f})
      .raycastTarget = false;
  // The object names down to this one spell out kCaptionPath, by which the start button finds the
  // caption; rename them together.
  Label(Element(world, bar, "LevelText", Vec2(0.5f), Vec2(0.5f), Vec2(0.f, -10.f), Vec2(430.f, 124.f)), kCaption, 84,
        Color{1.f, 1.f, 1.f, 1.f});
  // No picture is set: the look of an image follows from its name, so renaming this element can
  // change what is drawn.
  Fill(Element(world, bar, "CoinIcon", Vec2(0.f, 1.f), Vec2(0.f, 1.f), Vec2(36.f, -40.f), Vec2(96.f, 96.f)), Color{});
  // Starts at 138, which is 6 past the icon's right edge (36 + 96).
  Label(Element(world, bar, "CoinText", Vec2(0.f, 1.f), Vec2(0.f, 1.f), Vec2(138.f, -40.f), Vec2(230.f, 96.f)),
        "金币 120", 50, Color{1.f, 1.f, 1.f, 1.f});
  Fill(Element(world, bar, "KeyIcon", Vec2(1.f, 1.f), Vec2(1.f, 1.f), Vec2(-40.f, -40.f), Vec2(96.f, 96.f)), Color{});
  // Hangs from the canvas, not the bar; 290 down leaves 30 below the 260 high bar.
  GameObject& setting =
      Element(world, canvas, "SettingButton", Vec2(1.f, 1.f), Vec2(1.f, 1.f), Vec2(-36.f, -290.f), Vec2(120.f, 120.f));
  Fill(setting, Color{0.2f, 0.26f, 0.38f, 0.85f});
  setting.AddComponent<engine::Button>().AddListener("Demo.Setting", [] {});
  Fill(Element(world, &setting.transform(), "Gear", Vec2(0.5f), Vec2(0.5f), Vec2(0.f), Vec2(84.f, 84.f)), Color{})
      .raycastTarget = false;

  auto& timer = Fill(Element(world, canvas, "TimerCircle", Vec2(0.5f, 1.f), Vec2(0.5f, 1.f), Vec2(0.f, -290.f),
                             Vec2(120.f, 120.f)),
                     Color{1.f, 0.55f, 0.2f, 0.95f});
  timer.setFillAmount(0.7f);

  GameObject& title = Element(world, canvas, "Title", Vec2(0.5f), Vec2(0.5f), Vec2(0.f, 430.f), Vec2(960.f, 240.f));
  Label(title, "捉迷藏", 170, Color{1.f, 0.86f, 0.22f, 1.f});
  // The title's pivot is its centre, so the pulse grows it evenly on all sides.
  title.AddComponent<Pulse>();

  for (int side = -1; side <= 1; side += 2) {
    // The centres are 235 either side of the middle and each button is 420 wide, which leaves a
    // gap of 50 between them.
    GameObject& role = Element(world, canvas, side < 0 ? "HideButton" : "SeekButton", Vec2(0.5f, 0.f), Vec2(0.5f, 0.f),
                               Vec2(235.f * side, 560.f), Vec2(420.f, 160.f));
    Fill(role, side < 0 ? Color{0.22f, 0.55f, 0.98f, 1.f} : Color{0.95f, 0.32f, 0.3f, 1.f});
    role.AddComponent<engine::Button>().AddListener(side < 0 ? "Demo.Hide" : "Demo.Seek", [] {});
    Label(Element(world, &role.transform(), "Text", Vec2(0.5f), Vec2(0.5f), Vec2(0.f), Vec2(400.f, 150.f)),
          side < 0 ? "躲藏" : "寻找", 70, Color{1.f, 1.f, 1.f, 1.f});
  }

  GameObject& start = Element(world, canvas, "StartButton", Vec2(0.5f, 0.f), Vec2(0.5f, 0.f), Vec2(0.f, 330.f),
                              Vec2(640.f, 180.f));
  Fill(start, Color{0.3f, 0.82f, 0.36f, 1.f});
  Label(Element(world, &start.transform(), "Text", Vec2(0.5f), Vec2(0.5f), Vec2(0.f), Vec2(600.f, 170.f)), "开始游戏", 78,
        Color{1.f, 1.f, 1.f, 1.f});
  world.System<engine::AudioSystem>().DefineClip("Coin_Sound", 0.3f);
  // A root object of its own, so hiding the start button does not switch off the source that is
  // playing.
  GameObject& sound = world.CreateObject("Sound");
  auto& source = sound.AddComponent<engine::AudioSource>();
  source.clip = "Coin_Sound";
  engine::Ref<GameObject> startRef(&start);
  engine::Ref<engine::AudioSource> sourceRef(&source);
  // The button and the source are held through Ref and checked on each click, as either may be
  // gone by then. The world is captured by plain reference and must outlive the listener, which
  // sits on a component inside it.
  start.AddComponent<engine::Button>().AddListener("Demo.Start", [&world, startRef, sourceRef] {
    engine::Log::Info("start clicked");
    if (engine::AudioSource* s = sourceRef.get()) s->Play();
    if (GameObject* s = startRef.get()) s->SetActive(false);
    if (GameObject* caption = world.Find(kCaptionPath)) caption->GetComponent<engine::Text>()->text = "关卡 2";
  });

  GameObject& progress = Element(world, canvas, "Progress", Vec2(0.5f, 0.f), Vec2(0.5f, 0.f), Vec2(0.f, 230.f),
                                 Vec2(720.f, 46.f));
  Fill(progress, Color{0.f, 0.f, 0.f, 0.35f});
  progress.AddComponent<engine::Slider>().setValue(0.6f);
  // The slider draws this child up to its value. 700 by 30 inside a 720 by 46 track leaves a rim
  // of 10 at the ends and 8 above and below.
  Fill(Element(world, &progress.transform(), "Fill", Vec2(0.5f), Vec2(0.5f), Vec2(0.f), Vec2(700.f, 30.f)),
       Color{1.f, 0.78f, 0.2f, 1.f});
  Label(Element(world, canvas, "Hint", Vec2(0.5f, 0.f), Vec2(0.5f, 0.f), Vec2(0.f, 110.f), Vec2(900.f, 80.f)),
        "拖动躲起来", 46, Color{1.f, 1.f, 1.f, 0.95f});
}

}  // namespace

void BuildDemoScene(World& world) {
  auto sky = std::make_shared<engine::Material>("Sky", "Skybox");
  // The starting angle, which SkySpinner reads back and adds to: three seconds later it is 38.
  sky->SetFloat("_Rotation", 20.f);
  world.System<engine::Sky>().material = sky;

  GameObject& camera = world.CreateObject("Main Camera");
  camera.setTag("MainCamera");
  const Vec3 eye(0.f, 15.f, -13.f);
  camera.transform().setPosition(eye);
  // Aims at (0, 0, 1) on the ground. The direction is (0, -15, 14), about 47 degrees downwards.
  camera.transform().setRotation(engine::LookRotation(Vec3(0.f, 0.f, 1.f) - eye));
  camera.AddComponent<engine::Camera>().fieldOfView = 52.f;
  camera.AddComponent<SkySpinner>();
  camera.AddComponent<InputEcho>();

  BuildArena(world);
  BuildCanvas(world);
}

}  // namespace demo
