/*
 * Builds a world whose components copy engine state into plain fields, so a script can check a
 * field where it could not see the engine itself. Stored settings are read in Awake, a random roll
 * is logged in Start, and each Update counts a frame and then samples the input. The field tables
 * tie those members to the names scripts use. BuildProbeScene sets labels and references after
 * adding the components, and the labels must be in place before Start and Update use them. TempDir
 * supplies the folder for script files and saved settings.
 */
#pragma once
// A small scene for playing scenario scripts in tests: behaviours whose fields show what the
// game saw (frames, pointer, keys, stored settings), plus a scratch folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/debug/debug_gui.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"

namespace probe {

class Probe : public engine::Behaviour {
 public:
  int frames = 0;
  // Sits 0.00004 from 2.5, which a script must accept, and 0.00016 from 2.5002, which it must
  // refuse.
  float speed = 2.50004f;
  bool ready = false;
  std::string label;
  engine::Vec3 spot{1.f, 2.f, 3.f};
  engine::Ref<engine::GameObject> target;
  std::vector<engine::Ref<engine::GameObject>> items;
  bool held = false;
  float pointerX = -1.f, pointerY = -1.f;
  std::string lastKey;
  int startKey = -1;  // the stored "Key" when the scene started

  // Built on the first call and shared by every Probe: it holds member pointers, so values still
  // come from the instance being asked.
  const engine::FieldTable* fields() const override {
    static const engine::FieldTable table = engine::FieldTable::Of<Probe>()
                                                .Add("frames", &Probe::frames)
                                                .Add("speed", &Probe::speed)
                                                .Add("ready", &Probe::ready)
                                                .Add("label", &Probe::label)
                                                .Add("spot", &Probe::spot)
                                                .Add("target", &Probe::target)
                                                .Add("items", &Probe::items)
                                                .Add("held", &Probe::held)
                                                .Add("pointerX", &Probe::pointerX)
                                                .Add("pointerY", &Probe::pointerY)
                                                .Add("lastKey", &Probe::lastKey)
                                                .Add("startKey", &Probe::startKey);
    return &table;
  }

  void Awake() override {
    // -1 stands both for a world without settings and for a key that was never stored.
    if (engine::StoredSettings* s = world().settings()) startKey = s->GetInt("Key", -1);
  }
  void Start() override {
    // Makes the seed visible: runs with equal seeds must log equal rolls.
    engine::Log::Info(label + " rolls " + std::to_string(world().random().Range(0, 1000000)));
  }
  void Update() override {
    ++frames;
    // Frame 30 is half a second at 60 fps, so `wait 0.5` sees true and `wait 0.4` (24 frames) sees
    // false. Testing for equality logs the line once.
    if (frames == 30) {
      ready = true;
      engine::Log::Info(label + " is ready");
    }
    engine::Input& in = engine::Input::Of(world());
    held = in.pointerHeld();
    pointerX = in.pointerPosition().x;
    pointerY = in.pointerPosition().y;
    // If several of these keys go down in one frame, the later one in this list wins; the value
    // then stays until another press.
    for (const char* key : {"A", "Space", "D", "Q"})
      if (in.KeyWentDown(key)) lastKey = key;
    // Second's Probe survives, so a script can see Probe.label change from "first" to "second".
    if (in.KeyWentDown("D") && label == "first") world().Destroy(gameObject());
    if (in.KeyWentDown("Q")) world().app().Quit();
    if (in.KeyWentDown("Space")) engine::Log::Info(label + " rolls " + std::to_string(world().random().Range(0, 1000000)));
  }
  void OnGUI(engine::DebugGui& gui) override { gui.Box(label + " frames: " + std::to_string(frames)); }
};

// A component with no field table, and one kept on an inactive object.
class Plain : public engine::Component {};
class Secret : public engine::Behaviour {
 public:
  int code = 42;
  const engine::FieldTable* fields() const override {
    static const engine::FieldTable table = engine::FieldTable::Of<Secret>().Add("code", &Secret::code);
    return &table;
  }
};

// Roots: First (Probe "first"), Second (Probe "second", with a child Second/Child that is
// the probes' target), Box (inactive, with Box/Inner active-self and a Secret), Plain.
inline void BuildProbeScene(engine::World& world) {
  auto& first = world.CreateObject("First");
  auto& second = world.CreateObject("Second");
  auto& child = world.CreateObject("Child", &second.transform());
  auto& box = world.CreateObject("Box");
  auto& inner = world.CreateObject("Inner", &box.transform());
  // Inner stays active itself and is inactive through its parent alone.
  box.SetActive(false);
  inner.AddComponent<Secret>();
  world.CreateObject("Plain").AddComponent<Plain>();
  auto& p1 = first.AddComponent<Probe>();
  p1.label = "first";
  p1.target = &child;
  p1.items = {&child, &second};
  auto& p2 = second.AddComponent<Probe>();
  p2.label = "second";
  p2.target = &inner;
}

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the real name over the six X's in place, hence the mutable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "hideseek-apps-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // With an error code, a failed removal does not throw out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& text) const {
    std::string file = path_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

 private:
  std::string path_;
};

}  // namespace probe
