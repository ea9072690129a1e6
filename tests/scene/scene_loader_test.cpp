// The scene file reader: objects, fields, references, includes, templates, the build order,
// and the one error line every fault of a file gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"
#include "scene/component_registry.h"
#include "scene/scene.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Ref;

// A behaviour with one field of every kind, which notes what it saw when it woke.
class Probe : public engine::Behaviour {
 public:
  // Unset values start at zero, empty or null, so a test can tell a value read from the file from
  // one that was never written. The values in the scenes differ from these starts, for example
  // count 7 and speed 2.5.
  int count = 0;
  float speed = 0.f;
  bool flag = false;
  std::string label;
  engine::Vec3 point{0.f};
  // A Ref to a GameObject takes any object at the given path, while a Ref to a ParticleSystem also
  // needs that component on the object. The two vectors below repeat the same pair as lists.
  Ref<GameObject> target;
  Ref<engine::ParticleSystem> effect;
  std::vector<Ref<GameObject>> items;
  std::vector<Ref<engine::ParticleSystem>> effects;

  // These three are written by Awake and are not settable from a scene file: the two flags are
  // missing from the field table, and awakeCount is there as a getter.
  bool targetSetAtAwake = false;
  bool activeAtAwake = false;
  int awakeCount = 0;

  // Takes a snapshot at the moment of waking. Looking at target after the load could not show
  // whether it was set before or after Awake ran, but targetSetAtAwake can. The counter catches a
  // second wake, and stays at 0 for an object that is inactive.
  void Awake() override {
    ++awakeCount;
    targetSetAtAwake = target != nullptr;
    activeAtAwake = gameObject().activeInHierarchy();
  }

  // The names given here are the keys a scene file uses under "fields", so renaming one breaks the
  // scenes below. The table is a function static: it is built on the first call, shared by all
  // Probe objects, and the returned pointer stays valid after the call.
  const engine::FieldTable* fields() const override {
    static const engine::FieldTable table = engine::FieldTable::Of<Probe>()
                                                .Add("count", &Probe::count)
                                                .Add("speed", &Probe::speed)
                                                .Add("flag", &Probe::flag)
                                                .Add("label", &Probe::label)
                                                .Add("point", &Probe::point)
                                                .Add("target", &Probe::target)
                                                .Add("effect", &Probe::effect)
                                                .Add("items", &Probe::items)
                                                .Add("effects", &Probe::effects)
                                                .AddGetter("awakeCount", [](const Probe& p) { return p.awakeCount; });
    return &table;
  }

  // Counts calls that arrive through a button binding. The method becomes reachable from a scene
  // file through its registration in TestRegistry, not through the field table.
  int clicks = 0;
  void Click() { ++clicks; }
};

// Builds the registry once, on the first call, and hands out the same object afterwards, so the
// pointer stored in LoadOptions stays valid for the whole load. Registering "Click" on Probe is
// what lets a scene say "Probe.Click"; an unregistered name such as "Probe.Jump" is a fault of the
// file.
const scene::ComponentRegistry& TestRegistry() {
  static const scene::ComponentRegistry registry = [] {
    scene::ComponentRegistry r;
    scene::RegisterEngineComponents(r);
    r.Register<Probe>().Method<Probe>("Click", &Probe::Click);
    return r;
  }();
  return registry;
}

class SceneLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in separate
    // directories. For a parameterised test the name holds a slash, as in
    // "GivesOneErrorLineNamingFileAndObject/UnknownType", so this is then a path two levels deep
    // and create_directories has to make both.
    dir_ = fs::temp_directory_path() /
           ("scene_loader_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that stopped early may have left files here. A leftover
    // file could satisfy an include that a test expects to be missing.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Many tests load broken files on purpose, and their error lines would fill the test output.
    // LogCapture still counts lines while stderr is off.
    engine::Log::SetStderrEnabled(false);
  }
  void TearDown() override {
    // The switch belongs to Log and not to the fixture, so it outlives the test. TearDown also
    // runs after a failed ASSERT in the test body, which keeps later tests from running mute.
    engine::Log::SetStderrEnabled(true);
    fs::remove_all(dir_);
  }

  // Makes the directories above the file first, so a name such as "parts/deeper/two.json" works
  // without preparation. A second call with the same name replaces the old text. The stream is a
  // temporary that closes at the end of its statement, so the text is in the file before Load
  // reads it.
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name) << text;
  }

  // Loads into the fixture's own world and gives the result back unchecked. Errors do not stop the
  // build, so a test has to look at ok() or errors itself, and can then still search world_ for
  // what was built.
  scene::SceneBuild Load(const std::string& root = "scene.json") {
    scene::LoadOptions options;
    options.registry = &TestRegistry();
    return scene::LoadScene(world_, (dir_ / root).string(), options);
  }

  // Gives null both when no object stands at the path and when the object lacks the component.
  // Tests that use the result without checking it depend on the scene having built as written.
  template <class T>
  T* Get(const std::string& path) {
    GameObject* object = world_.Find(path);
    return object ? object->GetComponent<T>() : nullptr;
  }

  // GoogleTest makes a new fixture object for each test, so world_ starts empty every time and
  // objects of one test cannot answer a path in another.
  fs::path dir_;
  engine::World world_;
};

TEST_F(SceneLoaderTest, BuildsObjectsWithTransformsTagsLayersAndPlainFields) {
  // Notes stand at three levels here: on an object, on a component and among the fields, where the
  // key is "//speed". An unknown key or field is otherwise an error, so the ok() check below also
  // proves that these keys are skipped.
  Write("scene.json", R"({
    "layers": {"Target": 8},
    "objects": [
      {"name": "Root", "tag": "Player", "layer": "Target", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "scale": 2,
       "//": "notes are skipped wherever they stand",
       "components": [{"type": "Probe", "//": "a note", "fields": {"count": 7, "speed": 2.5, "flag": true,
                                                                    "label": "关卡 1", "point": [4, 5, 6],
                                                                    "//speed": "a note beside a field"}}],
       "children": [{"name": "Hidden", "active": false}, {"name": "Shown", "scale": [1, 2, 3]}]}
    ]})");
  auto build = Load();
  EXPECT_TRUE(build.ok()) << ::testing::PrintToString(build.errors);
  // Children count too: Root, Hidden and Shown. Inactive objects are not left out.
  EXPECT_EQ(build.objectCount, 3);

  GameObject* root = world_.Find("Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tag(), "Player");
  // The object names its layer as "Target", and the "layers" section of the same file turns that
  // name into 8.
  EXPECT_EQ(root->layer(), 8);
  EXPECT_EQ(root->transform().localPosition(), engine::Vec3(1, 2, 3));
  // The file gives degrees. The comparison allows a small tolerance because angles read back from
  // a rotation can be rounded.
  EXPECT_NEAR(root->transform().localEulerAngles().y, 90.f, 1e-3f);
  // A single number for "scale" fills all three axes, so 2 becomes (2, 2, 2); Shown uses the array
  // form with one number per axis.
  EXPECT_EQ(root->transform().localScale(), engine::Vec3(2));
  auto* probe = root->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->count, 7);
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->label, "关卡 1");
  EXPECT_EQ(probe->point, engine::Vec3(4, 5, 6));
  EXPECT_FALSE(world_.Find("Root/Hidden")->activeSelf());
  // This holds only if Root is active as well, whereas the check on Hidden looks at the object's
  // own flag alone.
  EXPECT_TRUE(world_.Find("Root/Shown")->activeInHierarchy());
  EXPECT_EQ(world_.Find("Root/Shown")->transform().localScale(), engine::Vec3(1, 2, 3));
}

TEST_F(SceneLoaderTest, ResolvesReferencesBeforeAnythingWakes) {
  // The probe comes before the object it points at: references wait until every object exists.
  Write("scene.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "fields": {
          "target": "B/Child", "effect": "B/Child", "items": ["B", "B/Child", null],
          "effects": {"childrenOf": "Effects"}}}]},
      {"name": "B", "children": [{"name": "Child", "components": [
          {"type": "ParticleSystem"}, {"type": "ParticleSystem", "fields": {"burstCount": 3}}]}]},
      {"name": "Effects", "children": [
          {"name": "E1", "components": [{"type": "ParticleSystem"}]},
          {"name": "E2", "components": [{"type": "ParticleSystem"}]}]}
    ]})");
  auto build = Load();
  EXPECT_TRUE(build.ok()) << ::testing::PrintToString(build.errors);
  auto* probe = Get<Probe>("A");
  ASSERT_NE(probe, nullptr);
  // Loading has already woken the probe by the time Load returns, and has done so exactly once.
  EXPECT_EQ(probe->awakeCount, 1);
  EXPECT_TRUE(probe->targetSetAtAwake);
  EXPECT_TRUE(probe->activeAtAwake);
  // A path without a leading dot starts at the top level of the scene, whichever object holds the
  // reference.
  EXPECT_EQ(probe->target.get(), world_.Find("B/Child"));
  // Without "#Type" a component reference takes the first component that fits.
  EXPECT_EQ(probe->effect.get(), world_.Find("B/Child")->GetComponents<engine::ParticleSystem>()[0]);
  // An explicit null in the list keeps its place as an empty entry, so three values give three
  // entries. A path that is lost with a failed file is dropped instead, as the failed-file test
  // below shows.
  ASSERT_EQ(probe->items.size(), 3u);
  EXPECT_EQ(probe->items[0].get(), world_.Find("B"));
  EXPECT_EQ(probe->items[1].get(), world_.Find("B/Child"));
  EXPECT_EQ(probe->items[2].get(), nullptr);
  // The "childrenOf" form fills the list from the children of the named object, in their order: E1
  // first, then E2.
  ASSERT_EQ(probe->effects.size(), 2u);
  EXPECT_EQ(probe->effects[1].get(), Get<engine::ParticleSystem>("Effects/E2"));
}

TEST_F(SceneLoaderTest, RelativePathsAndComponentSelectors) {
  // Paths that start with a dot are read from the object holding the component: "." is that
  // object, "./Inner" its child, ".." its parent and "../Sibling/Deep" a step up and two down.
  // Entry 0 of items repeats ".", the same path target is checked with.
  Write("scene.json", R"({"objects": [
      {"name": "Group", "children": [
        {"name": "Self", "components": [{"type": "Probe", "fields": {"target": ".", "items": [".", "./Inner", "..", "../Sibling", "../Sibling/Deep"]}}],
         "children": [{"name": "Inner"}]},
        {"name": "Sibling", "components": [{"type": "Animator"}, {"type": "ParticleSystem"}],
         "children": [{"name": "Deep", "components": [{"type": "Probe", "fields": {"effect": "..#ParticleSystem"}}]}]}
      ]}]})");
  auto build = Load();
  EXPECT_TRUE(build.ok()) << ::testing::PrintToString(build.errors);
  auto* self = Get<Probe>("Group/Self");
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->target.get(), world_.Find("Group/Self"));
  ASSERT_EQ(self->items.size(), 5u);
  EXPECT_EQ(self->items[1].get(), world_.Find("Group/Self/Inner"));
  EXPECT_EQ(self->items[2].get(), world_.Find("Group"));
  EXPECT_EQ(self->items[3].get(), world_.Find("Group/Sibling"));
  EXPECT_EQ(self->items[4].get(), world_.Find("Group/Sibling/Deep"));
  // From Deep, ".." leads to Sibling, and "#ParticleSystem" picks the component by type. Sibling's
  // Animator stands first in the file and must not be taken.
  EXPECT_EQ(Get<Probe>("Group/Sibling/Deep")->effect.get(), Get<engine::ParticleSystem>("Group/Sibling"));
}

TEST_F(SceneLoaderTest, IncludesSplicesObjectsAndArraysRelativeToTheIncludingFile) {
  // A file holding one object adds that object in place of the include, and a file holding an
  // array adds its elements one after another, so Holder gets M1 and M2 as direct children.
  Write("scene.json", R"({"objects": [{"include": "parts/one.json"},
                                      {"name": "Holder", "children": [{"include": "parts/many.json"}]}]})");
  // The path is read from the directory of this file, so "deeper/two.json" means
  // "parts/deeper/two.json". Read from the directory of scene.json it would name a file that does
  // not exist, and the load would report an error.
  Write("parts/one.json", R"({"name": "One", "children": [{"include": "deeper/two.json"}]})");
  Write("parts/deeper/two.json", R"({"name": "Two"})");
  Write("parts/many.json", R"([{"name": "M1"}, {"name": "M2"}])");
  auto build = Load();
  EXPECT_TRUE(build.ok()) << ::testing::PrintToString(build.errors);
  EXPECT_NE(world_.Find("One/Two"), nullptr);
  EXPECT_NE(world_.Find("Holder/M1"), nullptr);
  EXPECT_NE(world_.Find("Holder/M2"), nullptr);
}

TEST_F(SceneLoaderTest, UseBuildsATemplateInPlaceWithOverrides) {
  // H1 changes the template in several ways at once and H2 changes almost nothing, so H2 shows
  // whether the overrides of one use leak into the template or into the next copy.
  Write("scene.json", R"({
    "templates": {"Hider": "hider.json"},
    "objects": [
      {"name": "Marker"},
      {"use": "Hider", "name": "H1", "position": [5, 0, 0], "tag": "AiPlayer",
       "components": [{"type": "Probe", "fields": {"count": 2}}, {"type": "Animator"}],
       "children": [{"name": "Extra"}, {"name": "Body", "position": [0, 2, 0],
                     "components": [{"type": "Probe", "fields": {"label": "body"}}]}]},
      {"use": "Hider", "name": "H2", "active": false}
    ]})");
  Write("hider.json", R"({"name": "Hider", "tag": "Untagged", "position": [1, 1, 1],
      "components": [{"type": "Probe", "fields": {"count": 1, "speed": 3, "target": "./Body", "items": ["Marker"]}}],
      "children": [{"name": "Body"}]})");
  auto build = Load();
  EXPECT_TRUE(build.ok()) << ::testing::PrintToString(build.errors);
  GameObject* h1 = world_.Find("H1");
  ASSERT_NE(h1, nullptr);
  EXPECT_EQ(h1->tag(), "AiPlayer");
  EXPECT_EQ(h1->transform().localPosition(), engine::Vec3(5, 0, 0));
  EXPECT_EQ(h1->GetComponents<Probe>().size(), 1u);  // merged, not added twice
  auto* p1 = h1->GetComponent<Probe>();
  // Components of the same type are merged field by field: the use replaces count 1 with 2, while
  // speed is not mentioned there and keeps the template's 3.
  EXPECT_EQ(p1->count, 2);
  EXPECT_FLOAT_EQ(p1->speed, 3.f);
  EXPECT_EQ(p1->target.get(), world_.Find("H1/Body"));  // relative to each copy
  EXPECT_NE(h1->GetComponent<engine::Animator>(), nullptr);
  EXPECT_NE(world_.Find("H1/Extra"), nullptr);
  // A child named like one of the template's changes that child.
  ASSERT_EQ(h1->transform().childCount(), 2);
  EXPECT_EQ(world_.Find("H1/Body")->transform().localPosition(), engine::Vec3(0, 2, 0));
  EXPECT_EQ(Get<Probe>("H1/Body")->label, "body");
  // The Probe that H1 adds to its Body belongs to that copy alone. Finding one here would mean the
  // override had been written into the shared template.
  EXPECT_EQ(world_.Find("H2/Body")->GetComponent<Probe>(), nullptr);
  GameObject* h2 = world_.Find("H2");
  ASSERT_NE(h2, nullptr);
  EXPECT_FALSE(h2->activeSelf());
  // H2 is inactive, so its probe has not woken, yet its reference is already set. Wiring does not
  // depend on the object being active.
  EXPECT_EQ(h2->GetComponent<Probe>()->target.get(), world_.Find("H2/Body"));
  EXPECT_EQ(h2->GetComponent<Probe>()->awakeCount, 0);
}

TEST_F(SceneLoaderTest, TemplatesArePlacedLaterFullyWired) {
  // Here the template is written inline as an object instead of naming a file. No object uses it,
  // so the copies come from the Instantiate calls after the load.
  Write("scene.json", R"({
    "templates": {"Body": {"name": "DedBody", "components": [{"type": "Probe", "fields": {"target": "./Part", "items": ["World"]}}],
                           "children": [{"name": "Part"}]}},
    "objects": [{"name": "World"}]})");
  auto build = Load();
  ASSERT_TRUE(build.ok()) << ::testing::PrintToString(build.errors);
  ASSERT_TRUE(world_.HasTemplate("Body"));
  GameObject* body = world_.Instantiate("Body", engine::Vec3(3, 1, 0), engine::QuatIdentity());
  ASSERT_NE(body, nullptr);
  // The key "Body" is the name to instantiate by, and the "name" inside the template is what the
  // new object is called. The two need not match.
  EXPECT_EQ(body->name(), "DedBody");
  EXPECT_EQ(body->transform().position(), engine::Vec3(3, 1, 0));
  auto* probe = body->GetComponent<Probe>();
  ASSERT_NE(probe, nullptr);
  // The order seen during a load holds for later copies as well: references are set first, and
  // Awake runs after that.
  EXPECT_TRUE(probe->targetSetAtAwake);
  // Comparing the parent shows that "./Part" led to this copy's own child. A path from the top
  // level, such as "World" below, leads to the object already in the scene.
  EXPECT_EQ(probe->target->transform().parent(), &body->transform());
  ASSERT_EQ(probe->items.size(), 1u);
  EXPECT_EQ(probe->items[0].get(), world_.Find("World"));
  // A second copy is a new object with its own parts.
  GameObject* again = world_.Instantiate("Body", engine::Vec3(0), engine::QuatIdentity());
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, body);
  EXPECT_NE(again->GetComponent<Probe>()->target.get(), probe->target.get());
}

TEST_F(SceneLoaderTest, EngineSpecialFields) {
  Write("scene.json", R"({
    "materials": {"red": {"color": "#ff0000ff"}},
    "objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1080, 1920]}}],
       "children": [
         {"name": "Panel", "position": [10, -20, 0], "components": [
           {"type": "RectTransform", "fields": {"anchor": "top-left", "pivot": [0, 1], "sizeDelta": [300, 120]}},
           {"type": "Image", "fields": {"color": [0.2, 0.4, 0.6, 0.5], "fillAmount": 0.25}},
           {"type": "CanvasGroup", "fields": {"alpha": 0}},
           {"type": "Button", "fields": {"onClick": [{"target": "Clicker", "call": "Probe.Click"}]}}]},
         {"name": "Bar", "components": [{"type": "Slider", "fields": {"maxValue": 10, "value": 4}}]}]},
      {"name": "Clicker", "components": [{"type": "Probe"}]},
      {"name": "Body", "components": [{"type": "MeshFilter", "fields": {"mesh": "capsule"}},
                                      {"type": "MeshRenderer", "fields": {"material": "red"}}]},
      {"name": "Own", "components": [{"type": "MeshRenderer", "fields": {"material": {"color": [0, 1, 0]}}}]}
    ]})");
  auto build = Load();
  ASSERT_TRUE(build.ok()) << ::testing::PrintToString(build.errors);
  auto* rect = Get<engine::RectTransform>("Canvas/Panel");
  ASSERT_NE(rect, nullptr);
  // The one word "top-left" sets both anchor corners to the same point, (0, 1): x at the left edge
  // and y at the top.
  EXPECT_EQ(rect->anchorMin, engine::Vec2(0, 1));
  EXPECT_EQ(rect->anchorMax, engine::Vec2(0, 1));
  EXPECT_EQ(rect->pivot, engine::Vec2(0, 1));
  EXPECT_EQ(rect->sizeDelta, engine::Vec2(300, 120));
  // On an object with a RectTransform, x and y of "position" become the anchored position, so [10,
  // -20, 0] gives (10, -20).
  EXPECT_EQ(rect->anchoredPosition(), engine::Vec2(10, -20));
  EXPECT_FLOAT_EQ(Get<engine::Image>("Canvas/Panel")->color.b, 0.6f);
  EXPECT_FLOAT_EQ(Get<engine::Image>("Canvas/Panel")->fillAmount(), 0.25f);
  EXPECT_FLOAT_EQ(Get<engine::CanvasGroup>("Canvas/Panel")->alpha(), 0.f);
  // The value 4 lies below the maximum of 10 set beside it and has to arrive unchanged.
  EXPECT_FLOAT_EQ(Get<engine::Slider>("Canvas/Bar")->value(), 4.f);
  auto* button = Get<engine::Button>("Canvas/Panel");
  // The binding is known by component type and registered method name. Its target is given as an
  // object path, and the click below has to reach the Probe on that object, although the button's
  // own CanvasGroup has alpha 0.
  EXPECT_TRUE(button->HasBinding("Probe.Click"));
  button->Click();
  EXPECT_EQ(Get<Probe>("Clicker")->clicks, 1);
  auto* filter = Get<engine::MeshFilter>("Body");
  ASSERT_NE(filter->mesh, nullptr);
  // The scene defines no meshes, so "capsule" has to be a name the loader can supply itself. The
  // triangle check makes sure there is geometry behind the name.
  EXPECT_EQ(filter->mesh->name, "capsule");
  EXPECT_FALSE(filter->mesh->triangles().empty());
  auto red = Get<engine::MeshRenderer>("Body")->sharedMaterial();
  ASSERT_NE(red, nullptr);
  // The text "#ff0000ff" is read as pairs of hex digits for red, green, blue and alpha, with ff
  // becoming 1.
  EXPECT_EQ(red->GetColor("_Color"), glm::vec4(1, 0, 0, 1));
  // A renderer may also carry its material inline. The colour has three numbers here, and the
  // missing alpha is filled with 1.
  EXPECT_EQ(Get<engine::MeshRenderer>("Own")->sharedMaterial()->GetColor("_Color"), glm::vec4(0, 1, 0, 1));
}

// Each fault of a file: one error line naming the file and the object, and the build goes on.
struct FaultCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  const char* objects;    // the "objects" array of scene.json
  const char* fragment;   // in the error line
  const char* object;     // the object named in it ("" when none)
};

// Adds a parameter to the plain fixture, so the same directory, world and helpers serve each row
// of the table.
class SceneLoaderFaultTest : public SceneLoaderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SceneLoaderFaultTest, GivesOneErrorLineNamingFileAndObject) {
  const FaultCase& c = GetParam();
  // Wraps the row's array in a complete scene. The layer table is always present, so a row can mix
  // a known layer with an unknown one: in BadLayerMask "Target" is found and "Nope" is the single
  // fault.
  Write("scene.json", std::string(R"({"layers": {"Target": 8}, "objects": )") + c.objects + "}");
  // Must exist before Load, because it is there to count the lines logged while the file is read.
  engine::LogCapture log;
  auto build = Load();
  // Exactly one, so a fault that sets off follow-up errors fails here. It is an ASSERT because the
  // next line reads element 0.
  ASSERT_EQ(build.errors.size(), 1u) << ::testing::PrintToString(build.errors);
  const std::string& line = build.errors[0];
  EXPECT_NE(line.find("scene.json"), std::string::npos) << line;
  EXPECT_NE(line.find(c.fragment), std::string::npos) << line;
  // The name is empty where the fault lies outside any named object, such as a missing include, an
  // unknown template or an entry without a usable name.
  if (*c.object) {
    EXPECT_NE(line.find(std::string("object '") + c.object + "'"), std::string::npos) << line;
  }
  // The same error goes to the log and into the result. A count above 1 would mean that something
  // was logged but not returned, or was logged twice.
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
  // Everything else of the file is still built.
  EXPECT_NE(world_.Find("Other"), nullptr);
}

// A new row needs one fault only, an object called "Other" that can be found at the top level, and
// a fragment that occurs in the message. "Other" usually stands after the faulty entry, which
// shows that reading goes on past the fault.
const FaultCase kFaults[] = {
    {"UnknownType", R"([{"name": "A", "components": [{"type": "Nope"}]}, {"name": "Other"}])", "unknown component type 'Nope'", "A"},
    {"UnknownField", R"([{"name": "A", "components": [{"type": "Probe", "fields": {"cuont": 1}}]}, {"name": "Other"}])", "no field 'cuont'", "A"},
    {"WrongKindInt", R"([{"name": "A", "components": [{"type": "Probe", "fields": {"count": "seven"}}]}, {"name": "Other"}])", "Probe.count", "A"},
    {"FractionForInt", R"([{"name": "A", "components": [{"type": "Probe", "fields": {"count": 1.5}}]}, {"name": "Other"}])", "whole number", "A"},
    {"WrongKindVec3", R"([{"name": "A", "components": [{"type": "Probe", "fields": {"point": [1, 2]}}]}, {"name": "Other"}])", "[x, y, z]", "A"},
    {"WrongKindBool", R"([{"name": "A", "components": [{"type": "Probe", "fields": {"flag": 1}}]}, {"name": "Other"}])", "true or false", "A"},
    {"ReadOnlyField", R"([{"name": "A", "components": [{"type": "Probe", "fields": {"awakeCount": 3}}]}, {"name": "Other"}])", "cannot be set", "A"},
    {"MissingPath", R"([{"name": "A", "components": [{"type": "Probe", "fields": {"target": "Nowhere/Else"}}]}, {"name": "Other"}])", "no object at 'Nowhere/Else'", "A"},
    {"PathNotAString", R"([{"name": "A", "components": [{"type": "Probe", "fields": {"target": 5}}]}, {"name": "Other"}])", "scene path", "A"},
    {"ComponentMissing", R"([{"name": "A", "components": [{"type": "Probe", "fields": {"effect": "Other"}}]}, {"name": "Other"}])", "has no component", "A"},
    {"WrongComponentType", R"([{"name": "A", "components": [{"type": "Probe", "fields": {"effect": "Other#Animator"}}]}, {"name": "Other", "components": [{"type": "Animator"}]}])", "has no Animator that fits", "A"},
    {"MissingListElement", R"([{"name": "A", "components": [{"type": "Probe", "fields": {"items": ["Other", "Gone"]}}]}, {"name": "Other"}])", "no object at 'Gone'", "A"},
    {"BadList", R"([{"name": "A", "components": [{"type": "Probe", "fields": {"items": "Other"}}]}, {"name": "Other"}])", "a list must be", "A"},
    {"MissingInclude", R"([{"include": "missing.json"}, {"name": "Other"}])", "cannot open 'missing.json'", ""},
    {"UnknownTemplate", R"([{"use": "Ghost"}, {"name": "Other"}])", "no template named 'Ghost'", ""},
    {"UnknownLayer", R"([{"name": "A", "layer": "Nope"}, {"name": "Other"}])", "unknown layer", "A"},
    {"UnknownObjectKey", R"([{"name": "A", "postion": [1, 2, 3]}, {"name": "Other"}])", "unknown key 'postion'", "A"},
    {"NoName", R"([{"tag": "X"}, {"name": "Other"}])", "needs a \"name\"", ""},
    {"BadColor", R"([{"name": "A", "components": [{"type": "Image", "fields": {"color": "red"}}]}, {"name": "Other"}])", "colour", "A"},
    {"UnknownMesh", R"([{"name": "A", "components": [{"type": "MeshFilter", "fields": {"mesh": "teapot"}}]}, {"name": "Other"}])", "no mesh named", "A"},
    {"UnknownMaterial", R"([{"name": "A", "components": [{"type": "MeshRenderer", "fields": {"material": "gold"}}]}, {"name": "Other"}])", "no material named 'gold'", "A"},
    {"UnknownOperation", R"([{"name": "A", "components": [{"type": "Button", "fields": {"onClick": [{"target": "Other", "call": "Probe.Jump"}]}}]}, {"name": "Other", "components": [{"type": "Probe"}]}])", "no operation Probe.Jump", "A"},
    {"BadLayerMask", R"([{"name": "A", "components": [{"type": "Probe", "fields": {"count": {"layers": ["Target", "Nope"]}}}]}, {"name": "Other"}])", "unknown layer \"Nope\"", "A"},
    {"ComponentsNotAList", R"([{"name": "A", "components": 5}, {"name": "Other"}])", "\"components\" must be an array", "A"},
    {"ChildrenNotAList", R"([{"name": "A", "children": "x"}, {"name": "Other"}])", "must be an array", "A"},
    {"NameNotAString", R"([{"name": 5}, {"name": "Other"}])", "needs a \"name\"", ""},
    {"FieldsNotAnObject", R"([{"name": "A", "components": [{"type": "Probe", "fields": []}]}, {"name": "Other"}])", "\"fields\" must be an object", "A"},
    {"BadScale", R"([{"name": "A", "scale": "big"}, {"name": "Other"}])", "\"scale\"", "A"},
    {"EnabledOnAPlainComponent", R"([{"name": "A", "components": [{"type": "MeshFilter", "enabled": false}]}, {"name": "Other"}])", "has no enabled flag", "A"},
    {"ObjectNotAnObject", R"([7, {"name": "Other"}])", "must be a JSON object", ""},
    {"FieldsOutsideFields", R"([{"name": "A", "components": [{"type": "Probe", "count": 3}]}, {"name": "Other"}])", "fields go under", "A"},
};

// GoogleTest would number the cases by default; taking the name from the row makes a failure
// readable as "Faults/" with the row's name at the end.
INSTANTIATE_TEST_SUITE_P(Faults, SceneLoaderFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneLoaderTest, BrokenJsonAndIncludeLoopsAreErrorsNotCrashes) {
  Write("scene.json", R"({"objects": [{"include": "loop.json"}, {"include": "broken.json"}, {"name": "Other"}]})");
  // The file includes itself without end, so the depth limit has to stop it. The loop must give
  // one line in total and not one for each level it went down.
  Write("loop.json", R"({"include": "loop.json"})");
  Write("broken.json", R"({"name": )");
  auto build = Load();
  // The errors come in the order of the include entries: the loop is element 0 and the cut-off
  // JSON element 1. The second names broken.json itself, since that file was opened and the fault
  // lies inside it.
  ASSERT_EQ(build.errors.size(), 2u) << ::testing::PrintToString(build.errors);
  EXPECT_NE(build.errors[0].find("nest too deep"), std::string::npos);
  EXPECT_NE(build.errors[1].find("broken.json: is not valid JSON"), std::string::npos);
  EXPECT_NE(world_.Find("Other"), nullptr);
}

// A scene file that cannot be read gives one error line naming it. What would have come from
// it is left unset without a line each: references into the objects it would have made (at
// the top level, below the object that includes it, below a template's use), and uses of the
// materials, controllers and templates it would have defined. A bad reference into a file
// that did load still gets its own line.
struct FailedFileCase {
  const char* name;
  // Has to be one of the five names WriteScene writes beside scene.json, because the test compares
  // this text to work out what should be missing.
  const char* file;  // removed, or made not JSON
  bool unparseable;
  const char* line;  // in its one error line
};

class SceneLoaderFailedFileTest : public SceneLoaderTest, public ::testing::WithParamInterface<FailedFileCase> {
 protected:
  // Writes a set of files whose only faults are the two bad paths in "Other". Object A draws on
  // all five other files: menu.json for target and effects, part.json and box.json for items,
  // materials.json for its material and walk.json for its controller. Whichever file fails, A
  // shows the gap.
  void WriteScene() {
    Write("scene.json", R"({
      "materials": "materials.json",
      "controllers": {"walk": "walk.json"},
      "templates": {"Box": "box.json"},
      "objects": [
        {"include": "menu.json"},
        {"name": "Holder", "children": [{"include": "part.json"}, {"use": "Box", "name": "Crate"}]},
        {"name": "Spare", "children": [{"include": "part.json"}]},
        {"name": "A", "components": [
          {"type": "Probe", "fields": {"target": "Menu/Button", "effects": {"childrenOf": "Menu"},
                                       "items": ["Holder/Part", "Spare/Part/Tip", "Holder/Crate/Lid", "Other"]}},
          {"type": "MeshRenderer", "fields": {"material": "red"}},
          {"type": "Animator", "fields": {"controller": "walk"}}]},
        {"name": "Other", "components": [{"type": "Probe", "fields": {"target": "./Typo", "items": ["A/Nope"]}}]}
      ]})");
    Write("materials.json", R"({"red": {"color": "#ff0000ff"}})");
    Write("walk.json", R"({"name": "walk", "entry": "Walk", "states": [{"name": "Walk", "length": 1}]})");
    Write("box.json", R"({"name": "Box", "children": [{"name": "Lid"}]})");
    Write("menu.json", R"({"name": "Menu", "children": [
        {"name": "Button", "components": [{"type": "ParticleSystem"}]},
        {"name": "Glow", "components": [{"type": "ParticleSystem"}]}]})");
    Write("part.json", R"({"name": "Part", "children": [{"name": "Tip"}]})");
  }
};

TEST_P(SceneLoaderFailedFileTest, GivesOneLineAndLeavesWhatItWouldHaveMadeUnsetQuietly) {
  const FailedFileCase& c = GetParam();
  WriteScene();
  // Either overwrites the file with JSON that breaks off after a key, or removes it. The rest of
  // the set stays as WriteScene left it.
  if (c.unparseable) Write(c.file, R"({"name": )");
  else fs::remove(dir_ / c.file);
  engine::LogCapture log;
  auto build = Load();

  // The file's line, then the two typos of "Other", each on its own line (fields in key order).
  ASSERT_EQ(build.errors.size(), 3u) << ::testing::PrintToString(build.errors);
  EXPECT_NE(build.errors[0].find(c.line), std::string::npos) << build.errors[0];
  // A comes from scene.json, which loaded, so "A/Nope" cannot be blamed on a failed file and gets
  // its line whichever file is broken.
  EXPECT_NE(build.errors[1].find("object 'Other': Probe.items: no object at 'A/Nope'"), std::string::npos)
      << build.errors[1];
  EXPECT_NE(build.errors[2].find("object 'Other': Probe.target: no object at './Typo'"), std::string::npos)
      << build.errors[2];
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 3);

  // Everything that did not come from the failed file is in place.
  const std::string failed = c.file;
  auto* probe = Get<Probe>("A");
  ASSERT_NE(probe, nullptr);
  // Both sides are truth values: the reference must be set exactly when menu.json was not the file
  // that failed.
  EXPECT_EQ(probe->target.get() != nullptr, failed != "menu.json");
  // Menu has two children with a ParticleSystem, Button and Glow. Without menu.json the list is
  // empty and does not hold null entries.
  EXPECT_EQ(probe->effects.size(), failed == "menu.json" ? 0u : 2u);
  std::vector<std::string> items;
  // Turning entries into paths makes a mismatch readable, and an entry left in place but unset
  // would show up as "null" and fail the comparison.
  for (const auto& item : probe->items) items.push_back(item ? item->path() : "null");
  std::vector<std::string> expected;
  // References into a failed file are dropped and the others keep their order. With box.json gone,
  // the list is Holder/Part, Spare/Part/Tip, Other; with part.json gone, it is Holder/Crate/Lid,
  // Other.
  if (failed != "part.json") expected.insert(expected.end(), {"Holder/Part", "Spare/Part/Tip"});
  if (failed != "box.json") expected.push_back("Holder/Crate/Lid");
  expected.push_back("Other");
  EXPECT_EQ(items, expected);
  // Using a template whose file failed creates no object at all, and does so without a further
  // error line.
  EXPECT_EQ(world_.Find("Holder/Crate") != nullptr, failed != "box.json");
  EXPECT_EQ(Get<engine::MeshRenderer>("A")->sharedMaterial() != nullptr, failed != "materials.json");
  EXPECT_EQ(Get<engine::Animator>("A")->controller() != nullptr, failed != "walk.json");
  EXPECT_NE(world_.Find("Other"), nullptr);
}

// Each file appears twice, once removed and once broken. A removed file is reported by the file
// that asked for it, while broken JSON is reported under the broken file's own name. part.json is
// asked for by Holder and by Spare, but its one line names Holder, which comes first.
const FailedFileCase kFailedFiles[] = {
    {"TopLevelInclude", "menu.json", false, "scene.json: cannot open 'menu.json'"},
    {"IncludedTwice", "part.json", false, "scene.json: object 'Holder': cannot open 'part.json'"},
    {"TemplateFile", "box.json", false, "scene.json: cannot open 'box.json'"},
    {"MaterialsSection", "materials.json", false, "scene.json: cannot open 'materials.json'"},
    {"ControllerFile", "walk.json", false, "scene.json: cannot open 'walk.json'"},
    {"TopLevelIncludeNotJson", "menu.json", true, "menu.json: is not valid JSON"},
    {"IncludedTwiceNotJson", "part.json", true, "part.json: is not valid JSON"},
    {"TemplateFileNotJson", "box.json", true, "box.json: is not valid JSON"},
    {"MaterialsSectionNotJson", "materials.json", true, "materials.json: is not valid JSON"},
    {"ControllerFileNotJson", "walk.json", true, "walk.json: is not valid JSON"},
};

INSTANTIATE_TEST_SUITE_P(Files, SceneLoaderFailedFileTest, ::testing::ValuesIn(kFailedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneLoaderTest, AMissingObjectsFileLeavesTopLevelReferencesQuietButNotTheOthers) {
  // The objects section comes from a file that is missing: every path at the top level may
  // have been one of its objects; a path below an object of the scene file itself may not.
  Write("scene.json", R"({"templates": {"Holder": {"name": "Holder", "components": [
      {"type": "Probe", "fields": {"target": "Anything", "items": ["./Missing"]}}]}},
      "objects": "objects.json"})");
  auto build = Load();
  // Holder is a template that nothing has placed, so its bad path "./Missing" gives no error
  // during the load. It comes up when a copy is made below.
  ASSERT_EQ(build.errors.size(), 1u) << ::testing::PrintToString(build.errors);
  EXPECT_NE(build.errors[0].find("cannot open 'objects.json'"), std::string::npos) << build.errors[0];
  // Created after Load, so the missing objects.json is not counted and the checks below see just
  // the lines that Instantiate causes.
  engine::LogCapture log;
  GameObject* holder = world_.Instantiate("Holder", engine::Vec3(0), engine::QuatIdentity());
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->GetComponent<Probe>()->target.get(), nullptr);
  EXPECT_EQ(log.CountContaining("no object at 'Anything'"), 0);
  // A path starting with "./" lies below Holder, whose definition was read in full, so the missing
  // file cannot explain it and the line is logged.
  EXPECT_EQ(log.CountContaining("no object at './Missing'"), 1);
}

TEST_F(SceneLoaderTest, ARefusedDefinitionGivesOneLineAndItsUsesStayQuiet) {
  // Two renderers use the bad material, two children use the bad template and B refers to both of
  // those children. If uses were reported as well, the count would go well above the four expected
  // lines.
  Write("scene.json", R"({
    "materials": {"bad": {"color": "not a colour"}},
    "controllers": {"broken": 5},
    "templates": {"Flat": 5},
    "objects": [
      {"name": "A", "components": [{"type": "MeshRenderer", "fields": {"material": "bad"}},
                                   {"type": "Animator", "fields": {"controller": "broken"}}],
       "children": [{"use": "Flat", "name": "One"}, {"use": "Flat", "name": "Two"}]},
      {"name": "B", "components": [{"type": "MeshRenderer", "fields": {"material": "bad"}},
                                   {"type": "Probe", "fields": {"items": ["A/One", "A/Two"]}}]},
      {"name": "C", "components": [{"type": "MeshRenderer", "fields": {"material": "gold"}}]}
    ]})");
  auto build = Load();
  // One line per refused definition, and one for the material that is not defined at all.
  ASSERT_EQ(build.errors.size(), 4u) << ::testing::PrintToString(build.errors);
  // Definitions are reported before objects: the material is element 0 and the template element 2,
  // while the fault inside the objects section comes last.
  EXPECT_NE(build.errors[0].find("material 'bad'"), std::string::npos) << build.errors[0];
  EXPECT_NE(build.errors[2].find("template 'Flat' must be one object"), std::string::npos) << build.errors[2];
  EXPECT_NE(build.errors[3].find("object 'C': no material named 'gold'"), std::string::npos) << build.errors[3];
  EXPECT_EQ(Get<engine::MeshRenderer>("B")->sharedMaterial(), nullptr);
  EXPECT_EQ(Get<engine::Animator>("A")->controller(), nullptr);
  // A/One and A/Two were never made, because their template was refused. Both entries are dropped
  // quietly, which leaves an empty list and not two nulls.
  EXPECT_TRUE(Get<Probe>("B")->items.empty());
}

TEST_F(SceneLoaderTest, LayerMaskValues) {
  Write("scene.json", R"({"layers": {"Target": 8, "Obstacle": 10}, "objects": [
      {"name": "A", "components": [{"type": "Probe", "fields": {"count": {"layers": ["Target", "Obstacle"]}}}]}]})");
  auto build = Load();
  ASSERT_TRUE(build.ok()) << ::testing::PrintToString(build.errors);
  // A whole-number field also accepts an object with "layers", and each name sets the bit of its
  // layer number: Target at 8 gives 256, Obstacle at 10 gives 1024, and together they make 1280.
  EXPECT_EQ(Get<Probe>("A")->count, (1 << 8) | (1 << 10));
}

}  // namespace
