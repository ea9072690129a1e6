// Reading scene files into a world: objects, components, field values, references, includes
// and templates (the format is described in scene.h).
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/log/log.h"
#include "scene/component_registry.h"
#include "scene/json_values.h"
#include "scene/primitives.h"
#include "scene/scene.h"

namespace scene {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Includes and template uses share one depth counter. A file that includes itself is followed for
// 32 levels and then gives an error line, instead of exhausting the stack.
constexpr int kMaxIncludeDepth = 32;

// The file is kept with the data because includes inside a template are relative to the file that
// holds it, not to the file that uses it.
struct TemplateSource {
  json data;
  std::string file;
};

// Names of a section whose definition already gave its error line: the file it was in could
// not be read, or the definition was refused. A use of such a name is left unset without a
// line of its own.
struct BrokenNames {
  // The transparent comparison lets Has look up a string_view without making a string.
  std::set<std::string, std::less<>> names;
  bool all = false;  // the whole section's file could not be read

  bool Has(std::string_view name) const { return all || names.find(name) != names.end(); }
};

// What a scene's objects share: read once, used by the build and by templates placed later.
struct SceneAssets {
  // Not owned. The world's template functions keep these assets, so the registry has to outlive
  // the last template placed, not just the load.
  const ComponentRegistry* registry = nullptr;
  std::map<std::string, std::shared_ptr<engine::Material>, std::less<>> materials;
  // Filled on demand by Context::FindMesh, so components that name the same primitive share one
  // mesh.
  std::map<std::string, std::shared_ptr<engine::Mesh>, std::less<>> meshes;
  std::map<std::string, std::shared_ptr<const engine::AnimatorController>, std::less<>> controllers;
  std::map<std::string, TemplateSource, std::less<>> templates;
  // ReadFile hands out pointers to these values and callers hold them while more files are read.
  // That works because inserting into a std::map does not move its elements; a container that
  // relocates them would break it.
  std::map<std::string, json, std::less<>> files;  // parsed files by path
  std::set<std::string, std::less<>> failedFiles;  // missing, unreadable or not JSON: reported once
  std::string baseDir;                             // the root scene file's folder

  BrokenNames brokenMaterials, brokenControllers, brokenTemplates;

  // Where objects are missing because the file that would have made them failed: below these
  // objects (an include or a template's use that came to nothing), or at the top level.
  std::vector<engine::Ref<engine::GameObject>> gaps;
  bool topLevelGap = false;

  // A null parent means the top level of the scene.
  void AddGap(engine::Transform* parent) {
    if (!parent) {
      topLevelGap = true;
      return;
    }
    // Templates placed later add gaps to the same list, so entries whose object is gone are
    // dropped before a new one is added.
    std::erase_if(gaps, [](const engine::Ref<engine::GameObject>& g) { return !g; });
    for (const auto& g : gaps)
      if (g.get() == &parent->gameObject()) return;
    gaps.emplace_back(&parent->gameObject());
  }
  // Takes null for the top level, as AddGap does.
  bool IsGap(const engine::GameObject* object) const {
    if (!object) return topLevelGap;
    for (const auto& g : gaps)
      if (g.get() == object) return true;
    return false;
  }
  bool HasGaps() const { return topLevelGap || !gaps.empty(); }
};

std::string Relative(const std::string& from, const std::string& name) {
  if (name.empty() || fs::path(name).is_absolute()) return name;
  // From "scene/scene.json", "layouts/a.json" becomes "scene/layouts/a.json", and "../b.json"
  // becomes "b.json". Normalising gives a file reached by different relative routes one key in the
  // file cache.
  return (fs::path(from).parent_path() / name).lexically_normal().string();
}

// File names in error lines: relative to the root scene file's folder when below it.
std::string ShortName(const std::string& base, const std::string& file) {
  // The separator test stops a folder that merely starts with the same letters from matching: with
  // base "a/scene", "a/scene/x.json" shortens to "x.json" but "a/scene2/x.json" stays whole.
  if (!base.empty() && file.size() > base.size() + 1 && file.compare(0, base.size(), base) == 0 &&
      file[base.size()] == '/')
    return file.substr(base.size() + 1);
  return file;
}

// Keys starting with "//" are notes for whoever edits the file.
bool IsComment(const std::string& key) { return key.rfind("//", 0) == 0; }

// Carries one build through its stages: read settings, make objects, resolve references, activate.
// Objects made and fields put off are kept in made_ and pending_ between the stages. LoadScene
// uses one builder for the scene, and each template placed later gets a fresh one over the same
// SceneAssets.
class Builder {
 public:
  Builder(engine::World& world, std::shared_ptr<SceneAssets> assets, SceneBuild& report)
      : world_(world), assets_(std::move(assets)), report_(report) {}

  // Reports and returns false; `where` is the file, `object` the object's path if any.
  bool Error(const std::string& file, const std::string& object, const std::string& message) {
    // The line goes both to the log and to the report, so SceneBuild::ok() turns false for
    // anything reported here.
    std::string line = ShortName(assets_->baseDir, file) + ": ";
    if (!object.empty()) line += "object '" + object + "': ";
    line += message;
    engine::Log::Error(line);
    report_.errors.push_back(std::move(line));
    return false;
  }

  // The parsed file, or null. A file that cannot be opened, or is not JSON, gives one error
  // line the first time and is remembered: later reads of it return null quietly.
  const json* ReadFile(const std::string& file, const std::string& from, const std::string& object) {
    auto it = assets_->files.find(file);
    if (it != assets_->files.end()) return &it->second;
    if (Failed(file)) return nullptr;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      assets_->failedFiles.insert(file);
      // An unopened file is blamed on the file that named it, where the name has to be corrected;
      // bad JSON further down is blamed on the file itself.
      Error(from, object, "cannot open '" + ShortName(assets_->baseDir, file) + "'");
      return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The arguments are no callback, no exceptions and comments allowed. A syntax error therefore
    // comes back as a discarded value, not as a throw.
    json data = json::parse(text.str(), nullptr, false, true);
    if (data.is_discarded()) {
      assets_->failedFiles.insert(file);
      Error(file, "", "is not valid JSON");
      return nullptr;
    }
    return &assets_->files.emplace(file, std::move(data)).first->second;
  }

  bool Failed(const std::string& file) const { return assets_->failedFiles.count(file) > 0; }

  // A section that may be given inline or as a file name.
  const json* Section(const json& root, const char* key, const std::string& file, std::string& sectionFile) {
    // Set on every path, because callers need it twice: names inside the section are relative to
    // it, and after a null result Failed(sectionFile) tells a file that could not be read from a
    // section that is simply absent.
    sectionFile = file;
    auto it = root.find(key);
    if (it == root.end()) return nullptr;
    if (it->is_string()) {
      sectionFile = Relative(file, it->get<std::string>());
      return ReadFile(sectionFile, file, "");
    }
    return &*it;
  }

  // Runs before any object is made: objects look up layers, materials, controllers and templates
  // by name. A bad entry costs its own line and the rest of its section is still read.
  void ReadSettings(const json& root, const std::string& file) {
    std::string at;
    if (const json* layers = Section(root, "layers", file, at)) {
      if (!layers->is_object()) Error(at, "", "\"layers\" must map names to indices");
      else
        for (auto& [name, index] : layers->items()) {
          if (IsComment(name)) continue;
          if (!index.is_number_integer() || index.get<int>() < 0 || index.get<int>() > 31)
            Error(at, "", "layer '" + name + "' needs an index from 0 to 31");
          else world_.layers().Define(index.get<int>(), name);
        }
    }
    if (const json* clips = Section(root, "clips", file, at)) {
      if (!clips->is_object()) Error(at, "", "\"clips\" must map names to lengths");
      else
        for (auto& [name, seconds] : clips->items()) {
          if (IsComment(name)) continue;
          if (!seconds.is_number() || !(seconds.get<double>() >= 0)) Error(at, "", "clip '" + name + "' needs a length in seconds");
          else world_.System<engine::AudioSystem>().DefineClip(name, seconds.get<float>());
        }
    }
    if (const json* materials = Section(root, "materials", file, at)) {
      if (!materials->is_object()) Error(at, "", "\"materials\" must map names to materials");
      else
        for (auto& [name, data] : materials->items()) {
          if (IsComment(name)) continue;
          std::string error;
          auto material = MakeMaterial(name, data, error);
          if (!material) {
            Error(at, "", "material '" + name + "': " + error);
            // Remembering the refused name keeps each later use of it from adding a line of its
            // own.
            assets_->brokenMaterials.names.insert(name);
          } else {
            assets_->materials[name] = std::move(material);
          }
        }
    } else if (Failed(at)) {
      // With the whole file gone no single name can be known, so all of them count as broken: ten
      // uses of its materials then leave one error line, not eleven.
      assets_->brokenMaterials.all = true;
    }
    if (const json* controllers = Section(root, "controllers", file, at)) {
      if (!controllers->is_object()) Error(at, "", "\"controllers\" must map names to controllers");
      else
        for (auto& [name, data] : controllers->items()) {
          if (IsComment(name)) continue;
          // The file named in the controller's errors: the section's own file for an inline
          // controller, or the controller's file when the entry is a string.
          std::string source = at;
          const json* body = &data;
          if (data.is_string()) {
            source = Relative(at, data.get<std::string>());
            body = ReadFile(source, at, "");
            if (!body) {
              assets_->brokenControllers.names.insert(name);
              continue;
            }
          }
          // FromJson reports to the log and not to report_. The capture collects that text, and
          // its last error becomes the single line this controller adds to the build's errors.
          const std::size_t before = report_.errors.size();
          engine::LogCapture capture;
          auto controller = engine::AnimatorController::FromJson(*body, ShortName(assets_->baseDir, source));
          if (!controller) {
            // FromJson wrote its own error line; count it as one of the build's.
            std::string reason = "animator controller '" + name + "' is refused";
            for (const auto& e : capture.entries())
              if (e.level == engine::LogLevel::Error) reason = e.text;
            report_.errors.resize(before);
            report_.errors.push_back(reason);
            assets_->brokenControllers.names.insert(name);
            continue;
          }
          assets_->controllers[name] = std::make_shared<const engine::AnimatorController>(std::move(*controller));
        }
    } else if (Failed(at)) {
      assets_->brokenControllers.all = true;
    }
    if (const json* templates = Section(root, "templates", file, at)) {
      if (!templates->is_object()) Error(at, "", "\"templates\" must map names to objects");
      else
        for (auto& [name, data] : templates->items()) {
          if (IsComment(name)) continue;
          TemplateSource source{data, at};
          if (data.is_string()) {
            source.file = Relative(at, data.get<std::string>());
            const json* body = ReadFile(source.file, at, "");
            if (!body) {
              assets_->brokenTemplates.names.insert(name);
              continue;
            }
            source.data = *body;
          }
          // Unlike an include, which may be an array, a template has to be one object because
          // placing it returns one root.
          if (!source.data.is_object()) {
            Error(source.file, "", "template '" + name + "' must be one object");
            assets_->brokenTemplates.names.insert(name);
            continue;
          }
          assets_->templates[name] = std::move(source);
        }
    } else if (Failed(at)) {
      assets_->brokenTemplates.all = true;
    }
    // The sky names a material (or gives one inline).
    if (auto sky = root.find("sky"); sky != root.end())
      if (auto material = FindMaterialIn(*sky, file, "")) world_.System<engine::Sky>().material = material;
  }

  void RegisterTemplates() {
    for (auto& [name, source] : assets_->templates) {
      // The world keeps the builder, and with it the assets, for as long as it lives.
      std::shared_ptr<SceneAssets> assets = assets_;
      std::string templateName = name;
      // Captures the shared assets and a copy of the name, not this builder, which is gone once
      // LoadScene returns.
      world_.RegisterTemplate(name, [assets, templateName](engine::World& world) -> engine::GameObject& {
        // A report local to this placement: its errors still reach the log, but its lines, counts
        // and references are dropped with it. LoadOptions::beforeActivation is not run for
        // templates placed this way.
        SceneBuild report;
        {
          Builder builder(world, assets, report);
          const TemplateSource& t = assets->templates.at(templateName);
          // With no parent the template's object is a root, so it is made inactive and wakes in
          // Activate, after its references are set.
          if (engine::GameObject* root = builder.BuildObject(t.data, nullptr, t.file, 0)) {
            builder.ResolveReferences();
            builder.Activate();
            return *root;
          }
        }
        // The function must return a reference, so a template that could not be built yields a
        // bare object with the template's name. The reason is already in the log.
        return world.CreateObject(templateName);
      });
    }
  }

  // ---- objects ----

  void BuildList(const json& list, engine::Transform* parent, const std::string& file, int depth) {
    const std::string parentPath = parent ? parent->gameObject().path() : "";
    if (!list.is_array()) {
      Error(file, parentPath, "a list of objects must be an array");
      return;
    }
    for (const json& entry : list) {
      // The innermost list around the bad entry catches, so its siblings and the outer lists carry
      // on. Objects already made for that entry remain and are activated with the others.
      try {
        BuildEntry(entry, parent, file, depth);
      } catch (const std::exception& e) {
        // A value of a shape no check above foresaw: the entry is dropped, the build goes on.
        Error(file, parentPath, std::string("an entry could not be read: ") + e.what());
      }
    }
  }

  void BuildEntry(const json& entry, engine::Transform* parent, const std::string& file, int depth) {
    const std::string parentPath = parent ? parent->gameObject().path() : "";
    if (entry.is_object() && entry.contains("include")) {
      const json& name = entry["include"];
      if (!name.is_string()) {
        Error(file, parentPath, "\"include\" needs a file name");
        return;
      }
      // Extra keys are reported and ignored; the include itself still goes ahead.
      if (entry.size() != 1) Error(file, parentPath, "an include takes no other keys");
      // An include at depth 0 builds its file at depth 1, so 32 nested levels pass and the next is
      // refused.
      if (depth >= kMaxIncludeDepth) {
        Error(file, parentPath, "includes nest too deep (a file includes itself?)");
        return;
      }
      const std::string included = Relative(file, name.get<std::string>());
      const json* data = ReadFile(included, file, parentPath);
      if (!data) {
        assets_->AddGap(parent);  // the file said what is missing; references into it stay quiet
        return;
      }
      // From here on names are relative to the included file. Its content may itself be an
      // include, which is why a single object goes through BuildEntry and not straight to
      // BuildObject.
      if (data->is_array()) BuildList(*data, parent, included, depth + 1);
      else BuildEntry(*data, parent, included, depth + 1);
      return;
    }
    BuildObject(entry, parent, file, depth);
  }

  // Makes one object with everything below it and returns it, or reports and returns null. For a
  // "use" it first builds the template by calling itself with the template's own file, then lays
  // the entry's keys over the result.
  engine::GameObject* BuildObject(const json& j, engine::Transform* parent, const std::string& file, int depth) {
    const std::string parentPath = parent ? parent->gameObject().path() : "";
    if (!j.is_object()) {
      Error(file, parentPath, "an object must be a JSON object");
      return nullptr;
    }
    // Serves the error line for unknown keys, which are checked before the object exists and has a
    // path.
    const std::string ownName = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "?";
    CheckKeys(j, file, parentPath.empty() ? ownName : parentPath + "/" + ownName);

    engine::GameObject* object = nullptr;
    if (auto use = j.find("use"); use != j.end()) {
      if (!use->is_string()) {
        Error(file, parentPath, "\"use\" needs a template name");
        return nullptr;
      }
      auto t = assets_->templates.find(use->get<std::string>());
      if (t == assets_->templates.end()) {
        // A template that failed to load has been reported already. The gap recorded here keeps
        // references into the missing object quiet too.
        if (assets_->brokenTemplates.Has(use->get<std::string>())) assets_->AddGap(parent);
        else Error(file, parentPath, "no template named '" + use->get<std::string>() + "'");
        return nullptr;
      }
      if (depth >= kMaxIncludeDepth) {
        Error(file, parentPath, "templates nest too deep (a template uses itself?)");
        return nullptr;
      }
      const TemplateSource source = t->second;  // the map may grow while building
      // The inner call makes the object, counts it and enters it in made_, so none of that is
      // repeated for the use. A template that uses itself is stopped by the depth passed here.
      object = BuildObject(source.data, parent, source.file, depth + 1);
      if (!object) return nullptr;
      if (auto name = j.find("name"); name != j.end()) {
        // ApplyObjectKeys does not read "name". Renaming ahead of MergeInto also lets the error
        // lines below show the new path.
        if (name->is_string()) object->setName(name->get<std::string>());
        else Error(file, object->path(), "\"name\" must be a string");
      }
    } else {
      auto name = j.find("name");
      if (name == j.end() || !name->is_string() || name->get<std::string>().empty()) {
        Error(file, parentPath, "an object needs a \"name\"");
        return nullptr;
      }
      object = &world_.CreateObject(name->get<std::string>(), parent);
      // Active until an "active" key says otherwise. The entry is added before MergeInto runs,
      // because ApplyObjectKeys looks the object up in made_ to record that flag.
      made_.push_back({engine::Ref<engine::GameObject>(object), true, parent == nullptr});
      if (!parent) object->SetActive(false);  // everything below stays asleep until Activate
      ++report_.objectCount;
    }

    // The last argument turns on matching children by name, which makes sense just for an object
    // that came from a template and already has some.
    MergeInto(*object, j, file, depth, j.contains("use"));
    return object;
  }

  // Applies an object's keys, components and children to `object`. Below a "use", a child
  // entry named like a child the template already made changes that child instead of adding
  // one.
  void MergeInto(engine::GameObject& object, const json& j, const std::string& file, int depth, bool mergeChildren) {
    ApplyObjectKeys(object, j, file);
    if (auto components = j.find("components"); components != j.end()) {
      if (!components->is_array()) Error(file, object.path(), "\"components\" must be an array");
      else
        for (const json& c : *components) BuildComponent(object, c, file);
    }
    auto children = j.find("children");
    if (children == j.end()) return;
    // A value that is not an array goes to BuildList as well, which reports it. Depth is passed on
    // unchanged because inline children open no further file or template.
    if (!mergeChildren || !children->is_array()) {
      BuildList(*children, &object.transform(), file, depth);
      return;
    }
    for (const json& entry : *children) {
      // An entry with "use" or "include" is added as a new child even when its name matches. If
      // several children share the name, the last one is changed.
      engine::Transform* existing = nullptr;
      if (entry.is_object() && !entry.contains("use") && !entry.contains("include") && entry.contains("name") &&
          entry["name"].is_string())
        for (engine::Transform* child : object.transform().children())
          if (child->gameObject().name() == entry["name"].get<std::string>()) existing = child;
      if (existing) {
        // This path bypasses BuildObject, which checks the keys of new objects, so they are
        // checked here.
        CheckKeys(entry, file, existing->gameObject().path());
        // Matching stays on further down, so an override can reach a grandchild by naming each
        // level: Body, then Hand inside its "children".
        MergeInto(existing->gameObject(), entry, file, depth, true);
      } else {
        BuildEntry(entry, &object.transform(), file, depth);
      }
    }
  }

  // An unknown key gives a line and nothing else; the object is built from the keys that are
  // known. "include" is absent from the list because BuildEntry handles it before an object is
  // read.
  void CheckKeys(const json& j, const std::string& file, const std::string& path) {
    static const char* const kKeys[] = {"name", "tag",   "layer",      "active",   "position", "rotation",
                                        "scale", "components", "children", "use"};
    for (auto& [key, value] : j.items()) {
      bool known = IsComment(key);
      for (const char* k : kKeys) known = known || key == k;
      if (!known) Error(file, path, "unknown key '" + key + "'");
    }
  }

  // Touches just the keys that are present, so when it runs a second time for a template's use,
  // whatever the use leaves out keeps the template's value.
  void ApplyObjectKeys(engine::GameObject& object, const json& j, const std::string& file) {
    const std::string path = object.path();
    if (auto tag = j.find("tag"); tag != j.end()) {
      if (tag->is_string()) object.setTag(tag->get<std::string>());
      else Error(file, path, "\"tag\" must be a string");
    }
    if (auto layer = j.find("layer"); layer != j.end()) {
      // Stays -1 for a value that is neither an integer nor a string, so one range test below
      // covers a wrong kind as well as a bad number.
      int index = -1;
      if (layer->is_number_integer()) index = layer->get<int>();
      else if (layer->is_string()) index = world_.layers().NameToLayer(layer->get<std::string>());
      if (index < 0 || index > 31) Error(file, path, "unknown layer " + layer->dump());
      else object.setLayer(index);
    }
    // Recorded, not applied: Activate sets the flags once the whole tree is ready. A use's flag
    // replaces the template's because both write to the same made_ entry.
    if (auto active = j.find("active"); active != j.end()) {
      if (!active->is_boolean()) Error(file, path, "\"active\" must be true or false");
      else
        for (auto& m : made_)
          if (m.object.get() == &object) m.active = active->get<bool>();
    }
    std::string error;
    if (auto p = j.find("position"); p != j.end()) {
      if (auto v = ReadVec3(*p, error)) object.transform().setLocalPosition(*v);
      else Error(file, path, "\"position\": " + error);
    }
    if (auto r = j.find("rotation"); r != j.end()) {
      if (auto v = ReadVec3(*r, error)) object.transform().setLocalEulerAngles(*v);
      else Error(file, path, "\"rotation\": " + error);
    }
    if (auto s = j.find("scale"); s != j.end()) {
      // One number scales all three axes: 2 means (2, 2, 2).
      if (s->is_number()) object.transform().setLocalScale(engine::Vec3(s->get<float>()));
      else if (auto v = ReadVec3(*s, error)) object.transform().setLocalScale(*v);
      else Error(file, path, "\"scale\": " + error);
    }
  }

  // Adds a component or updates one of the same type, then applies "enabled" and the fields. An
  // unknown type drops the whole entry, while a bad field costs just that field.
  void BuildComponent(engine::GameObject& object, const json& c, const std::string& file) {
    const std::string path = object.path();
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      Error(file, path, "a component needs a \"type\"");
      return;
    }
    const std::string typeName = c["type"].get<std::string>();
    for (auto& [key, value] : c.items())
      if (key != "type" && key != "fields" && key != "enabled" && !IsComment(key))
        Error(file, path, typeName + ": unknown key '" + key + "' (fields go under \"fields\")");
    const ComponentType* type = assets_->registry->Find(typeName);
    if (!type) {
      Error(file, path, "unknown component type '" + typeName + "'");
      return;
    }
    // A template's component of the same type takes the new values instead of a second copy.
    engine::Component* component = type->find ? type->find(object) : nullptr;
    // The lookup may return a component whose own type name is different. That one is left alone
    // and a component of the named type is added.
    if (component && component->typeName() != typeName) component = nullptr;
    // Reuse is not limited to templates: a second entry of the same type in one "components" list
    // also changes the first, unless the registry gives that type no find function.
    if (!component) component = &type->add(object);

    if (auto enabled = c.find("enabled"); enabled != c.end()) {
      // Just behaviours can be switched off; "enabled" on another kind of component is an error.
      auto* behaviour = dynamic_cast<engine::Behaviour*>(component);
      if (!enabled->is_boolean()) Error(file, path, typeName + ": \"enabled\" must be true or false");
      else if (!behaviour) Error(file, path, typeName + " has no enabled flag");
      else behaviour->setEnabled(enabled->get<bool>());
    }
    auto fields = c.find("fields");
    if (fields == c.end()) return;
    if (!fields->is_object()) {
      Error(file, path, typeName + ": \"fields\" must be an object");
      return;
    }
    for (auto& [name, value] : fields->items())
      if (!IsComment(name)) SetField(*component, *type, name, value, file);
  }

  // ---- fields ----

  void SetField(engine::Component& component, const ComponentType& type, const std::string& name,
                const json& value, const std::string& file) {
    // Special fields are tried first, so one hides a FieldTable entry of the same name. Those that
    // need other objects wait in pending_; the others are set at once.
    if (auto special = type.special.find(name); special != type.special.end()) {
      if (special->second.needsScene) pending_.push_back({engine::Ref<engine::Component>(&component), &type, name, value, file});
      else RunSpecial(component, type, special->second, name, value, file);
      return;
    }
    const engine::FieldTable* table = component.fields();
    const engine::Field* field = table ? table->Find(name) : nullptr;
    if (!field) {
      Error(file, component.gameObject().path(), type.name + " has no field '" + name + "'");
      return;
    }
    // Reference kinds are put off because their target may come later in the file than the object
    // that names it. The plain kinds depend on nothing else and are converted here.
    switch (field->kind) {
      case engine::FieldKind::Object:
      case engine::FieldKind::ComponentRef:
      case engine::FieldKind::ObjectList:
      case engine::FieldKind::ComponentList:
        pending_.push_back({engine::Ref<engine::Component>(&component), &type, name, value, file});
        return;
      default:
        break;
    }
    std::string error;
    auto converted = ReadPlainValue(field->kind, value, world_.layers(), error);
    if (!converted) {
      Error(file, component.gameObject().path(), type.name + "." + name + ": " + error);
      return;
    }
    if (!field->set(component, *converted))
      Error(file, component.gameObject().path(), type.name + "." + name + " cannot be set from a scene file");
  }

  // Defined below Context, because it creates one and Context in turn needs Builder complete.
  void RunSpecial(engine::Component& component, const ComponentType& type, const SpecialField& special,
                  const std::string& name, const json& value, const std::string& file);

  // A field waiting for ResolveReferences. It holds its own copy of the value, and a Ref to the
  // component so that one destroyed in the meantime is noticed.
  struct Pending {
    engine::Ref<engine::Component> component;
    const ComponentType* type;
    std::string field;
    json value;
    std::string file;
  };

  void ResolveReferences() {
    // Walking a local list keeps the loop valid whatever happens to pending_. The clear brings the
    // moved-from vector back to a known empty state.
    std::vector<Pending> work = std::move(pending_);
    pending_.clear();
    for (Pending& p : work) {
      engine::Component* component = p.component.get();
      // The component is gone, so there is nothing left to set and nothing to report.
      if (!component) continue;
      if (auto special = p.type->special.find(p.field); special != p.type->special.end()) {
        RunSpecial(*component, *p.type, special->second, p.field, p.value, p.file);
        continue;
      }
      // Find cannot return null here: SetField queues a plain reference field only after finding
      // that name in the same component's table.
      ResolveField(*component, *p.type, *component->fields()->Find(p.field), p.value, p.file);
    }
  }

  void ResolveField(engine::Component& component, const ComponentType& type, const engine::Field& field,
                    const json& value, const std::string& file);

  // Roots first stay asleep while every flag below them is set; then they wake in order.
  void Activate() {
    // If roots woke first, a child authored as inactive would wake along with its parent before
    // its own flag was applied.
    for (auto& m : made_)
      if (m.object && !m.root) m.object->SetActive(m.active);
    // Waking runs game code. An object destroyed by an earlier root's code is skipped through its
    // Ref, and a template placed by it uses a separate builder, so made_ does not change during
    // the loop.
    for (auto& m : made_)
      if (m.object && m.root) m.object->SetActive(m.active);
    made_.clear();
  }

  engine::World& world() { return world_; }
  SceneAssets& assets() { return *assets_; }

  // Takes a material's name or its inline description. Named materials are shared, while an inline
  // one is made anew for each use and named after the object's path. Null means no material: it
  // has been reported here, or earlier when the definition failed.
  std::shared_ptr<engine::Material> FindMaterialIn(const json& value, const std::string& file, const std::string& path) {
    if (value.is_string()) {
      auto it = assets_->materials.find(value.get<std::string>());
      if (it != assets_->materials.end()) return it->second;
      if (!assets_->brokenMaterials.Has(value.get<std::string>()))
        Error(file, path, "no material named '" + value.get<std::string>() + "'");
      return nullptr;
    }
    std::string error;
    auto material = MakeMaterial(path.empty() ? "Material" : path, value, error);
    if (!material) Error(file, path, "material: " + error);
    return material;
  }

 private:
  // One object made by this builder, with the authored flag that Activate will give it. `root` is
  // set for objects without a parent, which stay inactive until the last step.
  struct Made {
    engine::Ref<engine::GameObject> object;
    bool active;
    bool root;
  };

  engine::World& world_;
  // Shared with the template functions registered in the world, which go on using it after the
  // build.
  std::shared_ptr<SceneAssets> assets_;
  // Borrowed: the report must outlive the builder.
  SceneBuild& report_;
  std::vector<Made> made_;
  std::vector<Pending> pending_;
};

// The special setters' view of the build, for one field of one component.
class Context final : public FieldContext {
 public:
  // Lives on the stack for the setting of one field and refers to the builder and the component,
  // so a setter must not keep it for later, for instance inside a stored callback.
  Context(Builder& builder, engine::Component& component, std::string field, std::string file)
      : builder_(builder), component_(component), field_(std::move(field)), file_(std::move(file)) {}

  engine::GameObject& object() override { return component_.gameObject(); }
  engine::World& world() override { return builder_.world(); }
  const ComponentRegistry& registry() override { return *builder_.assets().registry; }

  bool Error(const std::string& message) override {
    // Adds the type and field to the file and object path that Builder::Error puts in front, so
    // setters pass just the reason.
    return builder_.Error(file_, object().path(), component_.typeName() + "." + field_ + ": " + message);
  }

  engine::GameObject* ResolveObject(const json& path) override {
    if (!path.is_string()) {
      Error("a reference must be a scene path, not " + path.dump());
      return nullptr;
    }
    std::string text = path.get<std::string>();
    // Cuts off the component type: "Canvas/HUD/Timer#Label" is looked up as "Canvas/HUD/Timer".
    // ResolveComponent reads the part after '#' itself.
    if (auto hash = text.find('#'); hash != std::string::npos) text.resize(hash);
    engine::GameObject* found = FindPath(text);
    // Null is returned in both cases, but a path that ends where a failed file left a gap gets no
    // line. Callers treat null as handled and add no error of their own.
    if (!found && !StopsAtGap(text)) Error("no object at '" + text + "'");
    return found;
  }

  engine::Component* ResolveComponent(const json& path, const std::function<bool(engine::Component&)>& accepts,
                                      std::string_view wanted) override {
    engine::GameObject* target = ResolveObject(path);
    if (!target) return nullptr;
    // ResolveObject returns an object only for a string, so this get cannot throw.
    const std::string text = path.get<std::string>();
    std::string typeName;
    if (auto hash = text.find('#'); hash != std::string::npos) typeName = text.substr(hash + 1);
    // The first component in the object's order that has the named type, if one was given, and
    // that `accepts` approves is taken. `wanted` is used just for the wording of the error.
    for (const auto& c : target->components()) {
      if (c->isDestroying()) continue;
      if (!typeName.empty() && c->typeName() != typeName) continue;
      if (accepts(*c)) return c.get();
    }
    if (!typeName.empty()) Error("'" + text + "' has no " + typeName + " that fits (wants " + std::string(wanted) + ")");
    else Error("'" + text + "' has no component of the kind wanted (" + std::string(wanted) + ")");
    return nullptr;
  }

  std::shared_ptr<engine::Material> FindMaterial(const json& value) override {
    return builder_.FindMaterialIn(value, file_, object().path());
  }

  std::shared_ptr<engine::Mesh> FindMesh(const json& name) override {
    if (name.is_string()) {
      auto& meshes = builder_.assets().meshes;
      auto it = meshes.find(name.get<std::string>());
      if (it != meshes.end()) return it->second;
      if (auto kind = PrimitiveFromName(name.get<std::string>())) {
        auto mesh = MakePrimitiveMesh(*kind);
        // Kept for the next use of the name, also by templates placed later.
        meshes[name.get<std::string>()] = mesh;
        return mesh;
      }
    }
    Error("no mesh named " + name.dump() + " (box, sphere, capsule, cylinder, quad)");
    return nullptr;
  }

  std::shared_ptr<const engine::AnimatorController> FindController(const json& name) override {
    if (name.is_string()) {
      auto& controllers = builder_.assets().controllers;
      auto it = controllers.find(name.get<std::string>());
      if (it != controllers.end()) return it->second;
      // A controller that was refused has its line already, so the setter gets null without a new
      // one.
      if (builder_.assets().brokenControllers.Has(name.get<std::string>())) return nullptr;
    }
    Error("no animator controller named " + name.dump());
    return nullptr;
  }

  // Paths: absolute from the scene root, or relative to the carrying object ("." / "..").
  engine::GameObject* FindPath(const std::string& text) {
    // An empty path names nothing, including one that is just "#Type".
    if (text.empty()) return nullptr;
    if (text[0] != '.') return builder_.world().Find(text);
    engine::Transform* at = &object().transform();
    std::string_view rest = text;
    // Takes "." and ".." steps one at a time, then gives all that is left to Find in one call:
    // "../Other/Body" moves to the parent and looks for "Other/Body". Dots after the first name
    // are not treated as steps. Going above a root finds nothing.
    while (!rest.empty()) {
      std::string_view part = rest.substr(0, rest.find('/'));
      rest = part.size() < rest.size() ? rest.substr(part.size() + 1) : std::string_view();
      if (part == ".") continue;
      if (part == "..") {
        at = at->parent();
        if (!at) return nullptr;
        continue;
      }
      std::string child(part);
      if (!rest.empty()) child.append("/").append(rest);
      engine::Transform* found = at->Find(child);
      return found ? &found->gameObject() : nullptr;
    }
    // Reached by paths made of dots alone: "." is the carrying object and ".." its parent.
    return &at->gameObject();
  }

  // Whether a path that names nothing runs out where a file that failed would have put objects:
  // the last object it reaches (or the top level, for its first name) is where that file was
  // included or a template whose file failed was used. The file's own error line already says
  // what is missing, so such a reference is left unset without one of its own. Any other path
  // that names nothing is an authoring mistake and gets its line.
  bool StopsAtGap(const std::string& text) {
    const SceneAssets& assets = builder_.assets();
    // Without a failed file there is nothing to excuse, so the path need not be walked.
    if (!assets.HasGaps() || text.empty()) return false;
    std::string_view rest = text;
    auto take = [&rest] {
      const std::string_view part = rest.substr(0, rest.find('/'));
      rest = part.size() < rest.size() ? rest.substr(part.size() + 1) : std::string_view();
      return part;
    };
    // As FindPath reads a path: a root's name or leading "." and ".." steps, then child names.
    engine::Transform* at = nullptr;
    if (text[0] != '.') {
      while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
      engine::GameObject* root = builder_.world().Find(take());
      // The first name is missing, so the top level is where the path stopped; it is excused just
      // when top-level objects failed to load.
      if (!root) return assets.IsGap(nullptr);
      at = &root->transform();
    } else {
      at = &object().transform();
      // Looks at the next step before taking it, so the first real name is still in `rest` for the
      // loop below.
      for (std::string_view step = rest.substr(0, rest.find('/')); step == "." || step == "..";
           step = rest.substr(0, rest.find('/'))) {
        take();
        // A path that climbs above its root is wrong whatever files failed, so it gets its line.
        if (step == ".." && !(at = at->parent())) return false;
      }
    }
    while (!rest.empty()) {
      const std::string_view part = take();
      if (part.empty()) continue;
      // Descends one name at a time, unlike FindPath, because the deepest object reached is the
      // answer needed. If an include failed below Level, "Level/Crate/Lid" stops at Level, which
      // is a gap, and stays quiet. "Level/Door/Typo" stops at an existing Door, which is not one,
      // and is reported.
      engine::Transform* child = at->Find(part);
      if (!child) break;
      at = child;
    }
    return assets.IsGap(&at->gameObject());
  }

 private:
  Builder& builder_;
  engine::Component& component_;
  std::string field_;
  std::string file_;
};

void Builder::RunSpecial(engine::Component& component, const ComponentType& type, const SpecialField& special,
                         const std::string& name, const json& value, const std::string& file) {
  Context context(*this, component, name, file);
  try {
    // A setter reports expected problems through the context. The catch covers what it did not
    // foresee, such as JSON of the wrong type, so the remaining fields are still set.
    special.set(component, value, context);
  } catch (const std::exception& e) {
    context.Error(std::string("could not be set: ") + e.what());
  }
}

void Builder::ResolveField(engine::Component& component, const ComponentType& type, const engine::Field& field,
                           const json& value, const std::string& file) {
  Context context(*this, component, field.name, file);
  const bool list = field.kind == engine::FieldKind::ObjectList || field.kind == engine::FieldKind::ComponentList;
  const bool wantsComponent = field.kind == engine::FieldKind::ComponentRef || field.kind == engine::FieldKind::ComponentList;
  const std::string wanted = "a component that " + type.name + "." + field.name + " takes";

  // The object itself, or the first of its components (of the named type) that `fits`.
  auto pick = [&](engine::GameObject& target, const std::string& typeName, const std::string& text,
                  const std::function<bool(engine::Object*)>& fits) -> engine::Object* {
    // An object field takes the object itself, and a "#Type" in its path has no effect.
    if (!wantsComponent) return &target;
    for (const auto& c : target.components()) {
      if (c->isDestroying() || (!typeName.empty() && c->typeName() != typeName)) continue;
      if (fits(c.get())) return c.get();
    }
    context.Error("'" + text + "' has no " + (typeName.empty() ? std::string("component") : typeName) +
                  " that fits (wants " + wanted + ")");
    return nullptr;
  };
  auto typeOf = [](const std::string& text) {
    auto hash = text.find('#');
    return hash == std::string::npos ? std::string() : text.substr(hash + 1);
  };

  if (!list) {
    if (value.is_null()) {
      // Null is a valid value that clears the field. It is not recorded among the report's
      // references.
      field.set(component, engine::FieldValue(static_cast<engine::Object*>(nullptr)));
      return;
    }
    engine::GameObject* target = context.ResolveObject(value);
    if (!target) return;
    const std::string text = value.get<std::string>();
    // Setting is the only test of fit the table offers; the chosen one is set last.
    engine::Object* chosen =
        pick(*target, typeOf(text), text, [&](engine::Object* o) { return field.set(component, engine::FieldValue(o)); });
    if (!chosen) return;
    // For a component this repeats the set that found it; for an object field, where pick tests
    // nothing, it is the first set and the actual check of fit.
    if (!field.set(component, engine::FieldValue(chosen))) context.Error("'" + text + "' is not what this field takes");
    else report_.references.push_back({engine::Ref<engine::Component>(&component), field.name, file});
    return;
  }

  // Paths and "childrenOf" are both turned into these first, so the choice of components below is
  // written once.
  struct Element {
    engine::GameObject* object;  // null: a null entry
    std::string typeName;
    std::string text;
  };
  std::vector<Element> elements;
  if (value.is_array()) {
    for (const json& path : value) {
      if (path.is_null()) {
        elements.push_back({nullptr, "", "null"});
        continue;
      }
      // A path that leads nowhere is left out and the list gets shorter, while an explicit null
      // keeps its place: of ["A", null, "B"] with A missing, null and B remain.
      if (engine::GameObject* target = context.ResolveObject(path))
        elements.push_back({target, typeOf(path.get<std::string>()), path.get<std::string>()});
    }
  } else if (value.is_object() && value.contains("childrenOf") &&
             (value.size() == 1 || (value.size() == 2 && value.contains("type")))) {
    engine::GameObject* parent = context.ResolveObject(value["childrenOf"]);
    if (!parent) return;
    const std::string typeName = value.contains("type") && value["type"].is_string() ? value["type"].get<std::string>() : "";
    // Takes direct children in their order. A parent without children gives an empty list, which
    // is still set and counts as a reference.
    for (engine::Transform* child : parent->transform().children())
      elements.push_back({&child->gameObject(), typeName, child->gameObject().path()});
  } else {
    context.Error("a list must be an array of paths or { \"childrenOf\": path }");
    return;
  }
  std::vector<engine::Object*> items;
  for (const Element& e : elements) {
    if (!e.object) {
      items.push_back(nullptr);
      continue;
    }
    // The test of fit writes a one-item list into the field, so the full list has to be set after
    // the loop. An element with nothing that fits has been reported by pick and is left out.
    if (engine::Object* chosen = pick(*e.object, e.typeName, e.text, [&](engine::Object* o) { return field.setList(component, {o}); }))
      items.push_back(chosen);
  }
  if (!field.setList(component, items)) context.Error("an element is not what this list takes");
  else report_.references.push_back({engine::Ref<engine::Component>(&component), field.name, file});
}

}  // namespace

SceneBuild LoadScene(engine::World& world, const std::string& file, const LoadOptions& options) {
  SceneBuild report;
  // Shared ownership, because the template functions registered in the world go on using the
  // assets after this function returns.
  auto assets = std::make_shared<SceneAssets>();
  assets->registry = options.registry ? options.registry : &ComponentRegistry::Default();
  assets->baseDir = fs::path(file).lexically_normal().parent_path().string();
  Builder builder(world, assets, report);
  // Without a root object there is nothing to build, so both early returns below come before
  // templates are registered or objects made.
  const json* root = builder.ReadFile(file, file, "");
  if (!root) return report;
  if (!root->is_object()) {
    builder.Error(file, "", "the scene file must be one JSON object");
    return report;
  }
  static const char* const kKeys[] = {"layers", "clips", "materials", "controllers", "templates", "sky", "objects"};
  for (auto& [key, value] : root->items()) {
    bool known = IsComment(key);
    for (const char* k : kKeys) known = known || key == k;
    if (!known) builder.Error(file, "", "unknown key '" + key + "'");
  }
  // An exception skips the settings not yet read, but the objects are still built from what was.
  try {
    builder.ReadSettings(*root, file);
  } catch (const std::exception& e) {
    builder.Error(file, "", std::string("a setting could not be read: ") + e.what());
  }
  // Has to come before Activate, since code that runs on waking may already place templates by
  // name.
  builder.RegisterTemplates();
  std::string objectsFile;
  if (const json* objects = builder.Section(*root, "objects", file, objectsFile))
    builder.BuildList(*objects, nullptr, objectsFile, 0);
  else if (builder.Failed(objectsFile))
    assets->AddGap(nullptr);
  // From here the order matters: references need all objects in place, beforeActivation needs the
  // references while the roots are still inactive, and waking comes last because it runs game code
  // that relies on both.
  builder.ResolveReferences();
  if (options.beforeActivation) options.beforeActivation(world, report);
  builder.Activate();
  return report;
}

}  // namespace scene
