#pragma once
// The scene: builds the one level scene of the game from assets/ and wires every reference
// the behaviours expect.
//
//   scene::SceneBuild build = scene::BuildGameScene(world, scene::AssetsDirectory(flag));
//
// Scene files are JSON that a designer edits and diffs (assets/scene/scene.json is the root):
//
//   { "layers":      { "Target": 8, ... },              layer names by index
//     "clips":       { "Coin_Sound": 0.4, ... },        audio clips and their lengths (s)
//     "materials":   { "crate": { "color": "#b07a3cff", "shader": "lit" }, ... },
//     "controllers": { "seeker": "animators/seeker.json", ... },   animator controllers
//     "templates":   { "DedBody": "templates/ded_body.json", ... },
//     "sky":         "sky",                              the sky material
//     "objects":     [ object, ... ] }
// A section given as a string is read from that file. File names are relative to the file
// that names them. Keys that start with "//" are notes and are skipped.
//
// An object:
//   { "name": "Crate_1", "tag": "Untagged", "layer": "Obstacle", "active": true,
//     "position": [x, y, z], "rotation": [ex, ey, ez] (degrees), "scale": s or [x, y, z],
//     "components": [ { "type": "BoxCollider", "enabled": true,
//                       "fields": { "size": [1, 1.5, 1] } } ],
//     "children": [ object, ... ] }
// In a list of objects, { "include": "layouts/layout_03.json" } stands for the object (or the
// array of objects) in that file, and { "use": "Template", ... } builds a template in place:
// the keys given override the template's name, tag, layer, active flag and transform; its
// components merge into the template's (a type it has already gets the new field values, any
// other type is added); a child named like one of the template's changes that child, any other
// child is added. Templates are also placed at run time (World::Instantiate) by their name.
// Fields a FieldTable does not carry (colours, 2D vectors, meshes, materials, animator
// controllers, button clicks as "onClick": [{ "target": path, "call": "Type.Operation" }], ...)
// are the registry's special fields (component_registry.h).
//
// Field values follow the FieldTable kinds: true/false, numbers, strings, [x, y, z]; an int
// may also be a layer mask { "layers": ["Target"] }. A reference is a scene path from the
// root, "Canvas/HUD/Timer"; "." is the object carrying the component, "./Body" its child,
// ".." its parent and "../Other" a sibling; "path#Type" names a component of that type (without
// it, the first component that the field takes). A list is an array of paths, or
// { "childrenOf": path } (optionally with "type") for every direct child of an object, in
// order. null clears a field.
//
// Build order: every object is made inactive, with its components and plain values; then the
// references are resolved, with every object in place; then navigation meshes are built and
// the progress record is filled from assets/progress; then the objects are activated with
// their authored flags, so Awake and OnEnable run with references set (execution orders
// apply at Start). An unknown type, field, path, file or a value of the wrong kind gives one
// error line naming the file and the object, and the build goes on without that value. A file
// that cannot be opened or is not JSON gives its one line, and what would have come from it
// stays quiet: references that run out where it would have put its objects (where it was
// included, or where a template read from it was used), and uses of the templates, materials
// and animator controllers it would have defined (as for one whose definition was refused), are
// left unset without a line each.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class World;
}

namespace scene {

class ComponentRegistry;

struct SceneBuild {
  // A reference field a scene file set (object, component or list), for checks of the scene.
  struct Reference {
    engine::Ref<engine::Component> component;
    std::string field;
    std::string file;
  };

  std::vector<std::string> errors;  // every error line the build wrote, in order
  std::vector<Reference> references;
  int objectCount = 0;              // objects made
  int navMeshesBuilt = 0;           // layout meshes built now (not taken from the cache)
  int navMeshesCached = 0;          // layout meshes taken from the cache
  bool ok() const { return errors.empty(); }
};

struct LoadOptions {
  const ComponentRegistry* registry = nullptr;  // null: ComponentRegistry::Default()
  // Runs after the references are resolved and before anything is activated.
  std::function<void(engine::World&, SceneBuild&)> beforeActivation;
};

// Loads a scene file into the world (any scene: the game's root file, or a test's).
SceneBuild LoadScene(engine::World& world, const std::string& file, const LoadOptions& options = {});

// The assets folder: `override` when not empty (the --assets flag), else $HIDESEEK_ASSETS_DIR,
// else the source tree's assets/ as it was at build time, or, when that is gone, the installed
// <prefix>/share/hideseek/assets beside the running program's <prefix>/bin. No trailing
// separator.
std::string AssetsDirectory(std::string_view override = {});

struct GameSceneOptions {
  bool useNavCache = true;  // take layout meshes built earlier in this process
};

// The game's scene: <assetsDir>/scene/scene.json, the ten layout meshes, and the progress
// record from <assetsDir>/progress/game_data.json.
SceneBuild BuildGameScene(engine::World& world, const std::string& assetsDir,
                          const GameSceneOptions& options = {});

}  // namespace scene
