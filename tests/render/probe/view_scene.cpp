// The view-area test scene (see view_scene.h).
#include "tests/render/probe/view_scene.h"

#include <memory>

#include "actors/view_projector.h"
#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/log/log.h"

namespace viewdemo {
namespace {

using engine::GameObject;
using engine::Vec3;
using engine::Vec4;
using engine::World;

// Makes a new material on each call, so no two shapes share a colour by accident.
std::shared_ptr<engine::Material> Colored(Vec4 color) {
  auto m = std::make_shared<engine::Material>("ViewDemo", "Flat");
  m->SetColor("_Color", color);
  return m;
}

// Returns a reference to the world's object so that the caller can add more components. Mesh and
// material are moved into theirs, so a caller wanting to share one must keep its own pointer.
GameObject& Shape(World& world, const std::string& name, std::shared_ptr<engine::Mesh> mesh, Vec3 position, Vec3 scale,
                  std::shared_ptr<engine::Material> material) {
  GameObject& o = world.CreateObject(name);
  o.transform().setLocalPosition(position);
  o.transform().setLocalScale(scale);
  o.AddComponent<engine::MeshFilter>().mesh = std::move(mesh);
  o.AddComponent<engine::MeshRenderer>().setSharedMaterial(std::move(material));
  return o;
}

// A unit square in xz facing up.
std::shared_ptr<engine::Mesh> Square() {
  auto mesh = std::make_shared<engine::Mesh>("View Square");
  mesh->SetVertices({Vec3(-0.5f, 0.f, -0.5f), Vec3(-0.5f, 0.f, 0.5f), Vec3(0.5f, 0.f, 0.5f), Vec3(0.5f, 0.f, -0.5f)});
  // For 0, 1, 2 the edges (0, 0, 1) and (1, 0, 1) have the cross product (0, 1, 0), which points
  // up; swapping two indices would reverse it.
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  mesh->RecalculateNormals();
  return mesh;
}

class PointLogger : public engine::Behaviour {
 public:
  void Update() override {
    // Acts on the third update alone: the counter runs on past 3, so nothing is logged later, even
    // if no main camera was found then.
    if (++frames_ != 3) return;
    engine::Camera* camera = engine::Camera::Main(world());
    if (!camera) return;
    for (const ViewPoint& p : ViewPoints()) {
      const Vec3 s = camera->WorldToScreenPoint(p.world);
      engine::Log::Info("view point " + p.name + " " + std::to_string(static_cast<int>(s.x)) + " " +
                        std::to_string(static_cast<int>(s.y)));
    }
  }

 private:
  int frames_ = 0;
};

}  // namespace

// Seen from the eye at (0, 1, -6), the line to (2, 0, 1.5) meets z = 0 at x = 1.6, y = 0.2, inside
// the wall; (0, 0, 6.5) is 12.5 ahead, past the distance of 10. Moving the eye or the wall means
// working the flags out again.
const std::vector<ViewPoint>& ViewPoints() {
  static const std::vector<ViewPoint> points{
      {"ahead", Vec3(-1.f, 0.f, 0.f), true},
      {"ahead-far", Vec3(-2.f, 0.f, 3.f), true},
      {"beside-the-wall", Vec3(-0.8f, 0.f, 2.f), true},
      {"behind-the-wall", Vec3(2.f, 0.f, 1.5f), false},
      {"behind-the-wall-far", Vec3(2.5f, 0.f, 3.f), false},
      {"outside-the-angle", Vec3(4.f, 0.f, -1.f), false},
      {"outside-the-angle-left", Vec3(-4.f, 0.f, -1.f), false},
      {"beyond-the-distance", Vec3(0.f, 0.f, 6.5f), false},
      {"behind-the-camera", Vec3(0.f, 0.f, -9.f), false},
  };
  return points;
}

void BuildViewScene(World& world) {
  GameObject& camera = world.CreateObject("Main Camera");
  camera.setTag("MainCamera");
  camera.transform().setPosition(Vec3(0.f, 22.f, -1.f));
  // The view runs straight down the y axis, so y cannot serve as the up vector; +z becomes the top
  // of the picture.
  camera.transform().setRotation(engine::LookRotation(Vec3(0.f, -1.f, 0.f), Vec3(0.f, 0.f, 1.f)));
  camera.AddComponent<engine::Camera>().fieldOfView = 60.f;
  camera.AddComponent<PointLogger>();

  Shape(world, "Ground", std::make_shared<engine::Mesh>("Plane"), Vec3(0.f), Vec3(2.f, 1.f, 2.f),
        Colored(Vec4(0.6f, 0.6f, 0.6f, 1.f)));
  // Centred on x = 2 and 3 wide, it spans x 0.5 to 3.5. The line to "beside-the-wall" crosses z =
  // 0 at x = -0.6 and stays clear.
  Shape(world, "Wall", std::make_shared<engine::Mesh>("Cube"), Vec3(2.f, 1.f, 0.f), Vec3(3.f, 2.f, 0.4f),
        Colored(Vec4(0.35f, 0.35f, 0.4f, 1.f)));

  GameObject& eye = world.CreateObject("ViewCamera");
  eye.transform().setPosition(Vec3(0.f, 1.f, -6.f));
  eye.transform().setRotation(engine::LookRotation(Vec3(0.f, -0.1763f, 1.f)));
  auto& viewCamera = eye.AddComponent<engine::RenderCamera>();
  viewCamera.width = 512;
  viewCamera.height = 256;
  viewCamera.nearClipPlane = 0.1f;

  GameObject& area = Shape(world, "ViewArea", Square(), Vec3(0.f), Vec3(1.f),
                           Colored(Vec4(1.f, 0.1f, 0.9f, 0.55f)));
  auto& fild = area.AddComponent<Fild>();
  fild.ViewCamera = engine::Ref<engine::RenderCamera>(&viewCamera);
  fild.ViewDistance = 10.f;
  fild.ViewAngle = 60.f;
}

}  // namespace viewdemo
