// Playing a parsed scenario against a world on the fixed step.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <variant>

#include "apps/runner/script.h"
#include "apps/runner/stop_signal.h"
#include "apps/runner/ui_press.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "engine/ui/ui.h"

namespace runner {
namespace {

using engine::Component;
using engine::Field;
using engine::FieldKind;
using engine::FieldValue;
using engine::GameObject;
using engine::World;

constexpr double kFloatTolerance = 1e-4;

// How one command ended: fine, a script error, or a failed expectation.
struct Outcome {
  // Error fills only message; Failed fills only expected and found. Run prints the two in
  // different forms and gives them different exit codes.
  enum Kind { Ok, Error, Failed } kind = Ok;
  std::string message;  // Error: why
  std::string expected, found;
  static Outcome Fine() { return {}; }
  static Outcome ScriptError(std::string why) { return {Error, std::move(why), {}, {}}; }
  static Outcome Mismatch(std::string expected, std::string found) {
    return {Failed, {}, std::move(expected), std::move(found)};
  }
};

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string FormatReal(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

std::string FormatSeconds(double v) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(3);
  s << v;
  return s.str();
}

GameObject* ObjectOf(engine::Object* o) {
  if (!o) return nullptr;
  if (auto* go = dynamic_cast<GameObject*>(o)) return go;
  if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
  return nullptr;
}

// Gives the text shown as the found side of a mismatch. For references CompareField also compares
// it: it is the object's path or the word null, so a script can write null to expect an empty
// reference.
std::string Describe(const Field& field, const FieldValue& value) {
  return std::visit(
      [&](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>) return v ? "true" : "false";
        else if constexpr (std::is_same_v<V, std::int64_t>) return std::to_string(v);
        else if constexpr (std::is_same_v<V, double>) return FormatReal(v);
        else if constexpr (std::is_same_v<V, std::string>) return Quote(v);
        else if constexpr (std::is_same_v<V, engine::Vec3>)
          return FormatReal(v.x) + " " + FormatReal(v.y) + " " + FormatReal(v.z);
        else {
          GameObject* go = ObjectOf(v);
          return go ? go->path() : std::string("null");
        }
      },
      value);
}

// from_chars does not take a leading plus, so it is stepped over: "+7" gives 7. A lone plus,
// trailing text or a number too large for Int is refused.
template <class Int>
bool ParseInt(const std::string& text, Int& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, out);
  return first != last && ec == std::errc() && ptr == last;
}

// Like ParseInt, for decimals and exponents such as 1e-3. The isfinite test is needed because
// from_chars also reads inf and nan, and a nan would match nothing.
bool ParseReal(const std::string& text, double& out) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, out, std::chars_format::general);
  return first != last && ec == std::errc() && ptr == last && std::isfinite(out);
}

struct FieldTarget {
  Component* component = nullptr;
  const Field* field = nullptr;
};

// "Type.field": the first live component of that type in scene order, inactive included.
std::variant<FieldTarget, std::string> ResolveField(World& world, std::string_view name) {
  auto dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
    return "\"" + std::string(name) + "\" is neither an object path nor Type.field";
  std::string_view type = name.substr(0, dot), fieldName = name.substr(dot + 1);
  for (Component* c : world.FindObjectsOfType<Component>(true)) {
    if (c->typeName() != type) continue;
    const engine::FieldTable* table = c->fields();
    const Field* field = table ? table->Find(fieldName) : nullptr;
    // Only the first component of the type is looked at: if it lacks the field, the search ends
    // here and later components are not tried. The message lists the known fields.
    if (!field) {
      std::string known;
      if (table)
        for (const Field& f : table->all()) known += (known.empty() ? "" : ", ") + f.name;
      return std::string(type) + " has no field \"" + std::string(fieldName) + "\"" +
             (known.empty() ? " (it lists no fields)" : " (its fields: " + known + ")");
    }
    return FieldTarget{c, field};
  }
  return "no live component of type " + std::string(type) + " for \"" + std::string(name) + "\"";
}

// Compares a field's value with what a script wrote for it.
Outcome CompareField(const Field& field, const FieldValue& value, const std::vector<Token>& expected) {
  const std::string found = Describe(field, value);
  auto needOne = [&]() -> std::optional<Outcome> {
    if (expected.size() != 1)
      return Outcome::ScriptError("field \"" + field.name + "\" takes one expected value, not " +
                                  std::to_string(expected.size()));
    return std::nullopt;
  };
  // Each std::get below relies on the field's getter returning the alternative that belongs to its
  // kind; another one would throw bad_variant_access. List fields arrive as a whole number and
  // share the Int case.
  switch (field.kind) {
    case FieldKind::Bool: {
      if (auto e = needOne()) return *e;
      const std::string& t = expected[0].text;
      if (t != "true" && t != "false")
        return Outcome::ScriptError("bad value \"" + t + "\" for bool field \"" + field.name + "\": expected true or false");
      bool want = t == "true";
      return std::get<bool>(value) == want ? Outcome::Fine() : Outcome::Mismatch(t, found);
    }
    case FieldKind::Int:
    case FieldKind::ObjectList:
    case FieldKind::ComponentList: {
      if (auto e = needOne()) return *e;
      std::int64_t want = 0;
      if (!ParseInt(expected[0].text, want))
        return Outcome::ScriptError("bad number \"" + expected[0].text + "\" for whole-number field \"" + field.name + "\"");
      return std::get<std::int64_t>(value) == want ? Outcome::Fine() : Outcome::Mismatch(std::to_string(want), found);
    }
    case FieldKind::Float: {
      if (auto e = needOne()) return *e;
      double want = 0;
      if (!ParseReal(expected[0].text, want))
        return Outcome::ScriptError("bad number \"" + expected[0].text + "\" for number field \"" + field.name + "\"");
      return std::fabs(std::get<double>(value) - want) <= kFloatTolerance
                 ? Outcome::Fine()
                 : Outcome::Mismatch(expected[0].text + " (within 0.0001)", found);
    }
    case FieldKind::String: {
      if (auto e = needOne()) return *e;
      return std::get<std::string>(value) == expected[0].text ? Outcome::Fine()
                                                              : Outcome::Mismatch(Quote(expected[0].text), found);
    }
    case FieldKind::Vec3: {
      if (expected.size() != 3)
        return Outcome::ScriptError("vector field \"" + field.name + "\" takes three numbers");
      engine::Vec3 got = std::get<engine::Vec3>(value);
      bool same = true;
      for (int i = 0; i < 3; ++i) {
        double want = 0;
        if (!ParseReal(expected[i].text, want))
          return Outcome::ScriptError("bad number \"" + expected[i].text + "\" for vector field \"" + field.name + "\"");
        // A mismatch does not end the loop, so a bad number in a later place is still reported as
        // a script error and not as a failed expect.
        same = same && std::fabs(got[i] - want) <= kFloatTolerance;
      }
      return same ? Outcome::Fine()
                  : Outcome::Mismatch(expected[0].text + " " + expected[1].text + " " + expected[2].text, found);
    }
    case FieldKind::Object:
    case FieldKind::ComponentRef: {
      if (auto e = needOne()) return *e;
      return found == expected[0].text ? Outcome::Fine() : Outcome::Mismatch(expected[0].text, found);
    }
  }
  return Outcome::ScriptError("field \"" + field.name + "\" cannot be compared");
}

// Where a click lands: the screen centre, in pixels, of the visible button that the target
// names (an object path, or Type.Operation for the button bound to that operation). Naming
// no button is a script error; a button that is there but cannot be pressed now (hidden,
// covered, letting presses through) fails the step like an expect. A button that is not
// interactable is pressed all the same: the press goes through and nothing clicks.
std::variant<engine::Vec2, Outcome> FindClickPoint(World& world, const std::string& target) {
  std::vector<engine::Button*> candidates;
  std::string wanted;
  if (GameObject* object = world.Find(target)) {
    engine::Button* button = object->GetComponent<engine::Button>();
    if (!button) return Outcome::ScriptError("\"" + target + "\" has no button");
    candidates.push_back(button);
    wanted = "a visible button at " + target;
  } else {
    // Inactive buttons are included so that a hidden one is reported as not pressable, a failed
    // step, and not as a missing binding, a script error.
    for (engine::Button* b : world.FindObjectsOfType<engine::Button>(true))
      if (b->HasBinding(target)) candidates.push_back(b);
    if (candidates.empty()) {
      if (target.find('.') == std::string::npos) return Outcome::ScriptError("unknown object \"" + target + "\"");
      return Outcome::ScriptError("no button is bound to " + target + " and no object has that path");
    }
    wanted = "a visible button bound to " + target;
  }
  // Keeps the reason of the first candidate only; the others are just counted. With three
  // candidates the message ends in "(and 2 more, none pressable)".
  std::string why;
  for (engine::Button* b : candidates) {
    engine::Vec2 centre(0.f);
    std::string reason = WhyNotPressable(world, *b, centre);
    if (reason.empty()) return centre;
    if (why.empty()) why = b->gameObject().path() + " " + reason;
  }
  if (candidates.size() > 1) why += " (and " + std::to_string(candidates.size() - 1) + " more, none pressable)";
  return Outcome::Mismatch(wanted, why);
}

// Plays one script. Run takes the commands in order and stops at the first one that does not end
// well. The world is built by the first command that needs it, so seed and setting commands
// written before that shape the scene from its start. Game time moves only in Frame, which Wait
// and Click call; the other commands act or look between two frames. A Player serves one Run: Quit
// drops the world, and the counters are not reset.
class Player {
 public:
  // Keeps setup by reference, so setup must outlive the player. Missing streams fall back to the
  // standard ones and missing settings to the player's own. An fps of zero or less becomes 60,
  // which keeps the step finite and positive.
  Player(const ScenarioSetup& setup)
      : setup_(setup),
        out_(setup.out ? *setup.out : std::cout),
        err_(setup.err ? *setup.err : std::cerr),
        settings_(setup.settings ? setup.settings : &ownSettings_),
        seed_(setup.seed),
        step_(1.0 / (setup.fps > 0 ? setup.fps : 60)) {}

  // The first command that fails settles the exit code; Quit still runs after it, so the settings
  // are saved then too.
  int Run(const Script& script) {
    int code = kPassed;
    for (const Command& command : script.commands) {
      Outcome o = Execute(command);
      if (o.kind == Outcome::Error) {
        err_ << setup_.scriptName << ":" << command.line << ": " << o.message << "\n";
        code = kScriptError;
        break;
      }
      if (o.kind == Outcome::Failed) {
        err_ << setup_.scriptName << ":" << command.line
             << (command.kind == CommandKind::Click ? ": click failed: " : ": expect failed: ") << command.source << "\n"
             << "  expected: " << o.expected << "\n"
             << "  found:    " << o.found << "\n";
        code = kExpectFailed;
        break;
      }
      // Looked at after the outcome, because Wait returns Fine even when a signal cut it short.
      // Only Frame notices signals, so a command that runs no frame does not see one arrive.
      if (stopSignal_) {
        err_ << setup_.scriptName << ":" << command.line << ": stopped by " << StopSignalName(stopSignal_)
             << " at frame " << frames_ << "; the game quits and the rest of the script does not run\n";
        code = kExpectFailed;
        break;
      }
    }
    Quit();
    if (code == kPassed)
      out_ << setup_.scriptName << ": passed (" << script.commands.size() << " commands, " << frames_
           << " frames, " << FormatSeconds(static_cast<double>(frames_) * step_) << " s)\n";
    return code;
  }

 private:
  // Works in two switches. The first serves the commands that need only the seed or the settings
  // and returns without building a world; the others go on to EnsureWorld. A new command kind
  // belongs in one of the two, or it ends in "command not handled".
  Outcome Execute(const Command& c) {
    switch (c.kind) {
      case CommandKind::Seed:
        seed_ = c.seed;
        // Before the world exists the seed only waits in seed_ for EnsureWorld. Later the running
        // random source is reseeded, which does not undo numbers already drawn while the scene was
        // built.
        if (world_) world_->random().Seed(c.seed);
        return Outcome::Fine();
      case CommandKind::SettingSet:
        settings_->SetInt(c.name, static_cast<std::int32_t>(c.number));
        return Outcome::Fine();
      case CommandKind::ExpectSetting: {
        MarkLogWindow();
        std::string want = std::to_string(c.number);
        if (!settings_->HasKey(c.name)) return Outcome::Mismatch(want, "(not set)");
        std::int32_t got = settings_->GetInt(c.name);
        return got == c.number ? Outcome::Fine() : Outcome::Mismatch(want, std::to_string(got));
      }
      default:
        break;
    }
    if (auto failed = EnsureWorld()) return *failed;
    World& world = *world_;
    engine::Input& input = engine::Input::Of(world);
    switch (c.kind) {
      case CommandKind::Wait:
        Wait(c.seconds);
        return Outcome::Fine();
      case CommandKind::Click: {
        auto point = FindClickPoint(world, c.name);
        if (auto* refused = std::get_if<Outcome>(&point)) return *refused;
        // A press or release the script injected just before would hold the click's own press
        // back a frame, and its release past the end of the click: the game sees those first.
        while (frames_ < pointerSettledAt_ && !quitNoted_) Frame();
        // Press and release each get a frame of their own, so that the game can see both states.
        input.InjectPointerDown(std::get<engine::Vec2>(point));
        Frame();
        input.InjectPointerUp();
        Frame();
        // The click's frames count towards the script's clock, so later waits stay in step.
        scriptTime_ = std::max(scriptTime_, static_cast<double>(frames_) * step_);
        return Outcome::Fine();
      }
      case CommandKind::PointerDown:
        input.InjectPointerDown(input.ToPixels(c.point));
        // Injecting runs no frame: the game sees the press when a later Wait or Click moves time
        // on.
        PointerChanges();
        return Outcome::Fine();
      case CommandKind::PointerMove:
        input.InjectPointerMove(input.ToPixels(c.point));
        return Outcome::Fine();
      case CommandKind::PointerUp:
        input.InjectPointerUp();
        // A press and a release both written at frame 10 give 11 and then 12, so a click that
        // follows first runs two frames.
        PointerChanges();
        return Outcome::Fine();
      case CommandKind::Key:
        input.InjectKeyDown(c.name);
        return Outcome::Fine();
      case CommandKind::ExpectField: {
        auto target = ResolveField(world, c.name);
        if (auto* why = std::get_if<std::string>(&target)) return Outcome::ScriptError(*why);
        MarkLogWindow();
        auto [component, field] = std::get<FieldTarget>(target);
        return CompareField(*field, field->get(*component), c.values);
      }
      case CommandKind::ExpectLog:
        return ExpectLog(c.name);
      case CommandKind::ExpectActive: {
        GameObject* object = world.Find(c.name);
        if (!object) {
          auto target = ResolveField(world, c.name);
          if (auto* why = std::get_if<std::string>(&target))
            return Outcome::ScriptError("unknown object \"" + c.name + "\": " + *why);
          auto [component, field] = std::get<FieldTarget>(target);
          if (field->kind != FieldKind::Object && field->kind != FieldKind::ComponentRef)
            return Outcome::ScriptError(c.name + " is not an object reference");
          object = ObjectOf(std::get<engine::Object*>(field->get(*component)));
          if (!object) {
            MarkLogWindow();
            return Outcome::Mismatch(c.flag ? "active" : "inactive", "a null reference");
          }
        }
        MarkLogWindow();
        // The expect is about the whole chain of parents. An object that is on itself but sits
        // under an inactive parent counts as inactive, and the message says so.
        bool active = object->activeInHierarchy();
        if (active == c.flag) return Outcome::Fine();
        return Outcome::Mismatch(c.flag ? "active" : "inactive",
                                 active ? "active"
                                        : (object->activeSelf() ? "inactive (a parent is inactive)" : "inactive"));
      }
      case CommandKind::ExpectText:
        return ExpectText(c);
      case CommandKind::ExpectData:
        return ExpectData(c);
      case CommandKind::Dump:
        Dump(c.line);
        return Outcome::Fine();
      default:
        return Outcome::ScriptError("command not handled");
    }
  }

  // Returns nothing when the world is ready and an error when buildScene throws. In that case
  // world_ stays set, so the Quit at the end of Run still shuts the world down. Without a
  // buildScene the script plays on an empty world.
  std::optional<Outcome> EnsureWorld() {
    if (world_) return std::nullopt;
    engine::WorldOptions options;
    options.seed = seed_;
    options.platform = engine::Platform::Headless;
    options.persistentDataPath = setup_.persistentDataPath;
    options.settings = settings_;
    world_ = std::make_unique<World>(std::move(options));
    engine::Input::Of(*world_);  // exists before the first frame, so the first frame samples it
    if (!setup_.buildScene) return std::nullopt;
    try {
      setup_.buildScene(*world_);
    } catch (const std::exception& e) {
      return Outcome::ScriptError(std::string("building the scene failed: ") + e.what());
    }
    return std::nullopt;
  }

  // The only place where game time advances. After a stop signal or a quit request it returns
  // without a tick and frames_ stands still, which is why the loop in Wait also watches the two
  // flags set here.
  void Frame() {
    if (stopSignal_ || (stopSignal_ = StopSignalled())) return;
    if (world_->app().quitRequested()) {
      if (!quitNoted_) out_ << setup_.scriptName << ": the game asked to quit at frame " << frames_ << "; time stops\n";
      quitNoted_ = true;
      return;
    }
    world_->Tick(static_cast<float>(step_));
    ++frames_;
  }

  // The pointer's held state changes at most once a frame, so each press or release injected
  // is seen one frame after the one before it.
  void PointerChanges() { pointerSettledAt_ = std::max(pointerSettledAt_, frames_) + 1; }

  // Adds to the script's clock and runs frames up to that time, instead of rounding each wait by
  // itself, so rounding does not pile up. At 60 fps three waits of 0.01 s reach 0.6, 1.2 and 1.8
  // frames, which round up to totals of 1, 2 and 2, not 3.
  void Wait(double seconds) {
    scriptTime_ += seconds;
    // Rounds up, but first takes off a millionth of a frame, or a quotient of 6.0000000001 left by
    // the division would cost a seventh frame.
    auto target = static_cast<std::int64_t>(std::ceil(scriptTime_ / step_ - 1e-6));
    while (frames_ < target && !quitNoted_ && !stopSignal_) Frame();
  }

  // Every expect ends the window that the next `expect log` looks at.
  void MarkLogWindow() { logMark_ = capture_.entries().size(); }

  // Looks for a line equal to the text, from logMark_ on. A hit moves the mark just past that
  // line, so expects in a row must follow the order of the log: with lines A, B, C, finding B
  // leaves only C, and a later expect for A fails.
  Outcome ExpectLog(const std::string& text) {
    std::vector<engine::LogEntry> entries = capture_.entries();
    for (std::size_t i = logMark_; i < entries.size(); ++i) {
      if (entries[i].text == text) {
        logMark_ = i + 1;
        return Outcome::Fine();
      }
    }
    std::string found;
    std::size_t count = entries.size() - std::min(logMark_, entries.size());
    if (count == 0) {
      found = "no log lines since the previous expect";
    } else {
      constexpr std::size_t kShown = 8;
      found = std::to_string(count) + " line(s) since the previous expect, none equal";
      // Shows at most the last eight lines. With the mark at 10 and 30 lines logged, count is 20
      // and from is 22, past the mark, so the message says it was shortened; with 15 lines from is
      // 10 and all five are shown.
      std::size_t from = entries.size() - std::min(count, kShown);
      if (from > logMark_) found += "; the last " + std::to_string(kShown) + ":";
      for (std::size_t i = from; i < entries.size(); ++i) found += "\n    " + Quote(entries[i].text);
    }
    logMark_ = entries.size();
    return Outcome::Mismatch(Quote(text), found);
  }

  // The text of the Text component on the object at a path (or named by Type.field).
  Outcome ExpectText(const Command& c) {
    World& world = *world_;
    GameObject* object = world.Find(c.name);
    engine::Text* text = object ? object->GetComponent<engine::Text>() : nullptr;
    if (!object) {
      auto target = ResolveField(world, c.name);
      if (auto* why = std::get_if<std::string>(&target))
        return Outcome::ScriptError("unknown object \"" + c.name + "\": " + *why);
      auto [component, field] = std::get<FieldTarget>(target);
      // A field that holds no object pointer becomes null here and so ends in "has no text", where
      // a plain std::get would throw.
      engine::Object* ref = std::holds_alternative<engine::Object*>(field->get(*component))
                                ? std::get<engine::Object*>(field->get(*component))
                                : nullptr;
      // The reference may be the Text component itself, so the cast comes first; the object it
      // leads to is searched only when the cast fails.
      text = dynamic_cast<engine::Text*>(ref);
      if (!text)
        if (GameObject* go = ObjectOf(ref)) text = go->GetComponent<engine::Text>();
    }
    MarkLogWindow();
    if (!text) return Outcome::ScriptError(c.name + " has no text");
    const std::string& expected = c.values.front().text;
    if (text->text == expected) return Outcome::Fine();
    return Outcome::Mismatch("\"" + expected + "\"", "\"" + text->text + "\"");
  }

  // A field of the progress record; numbers compare as numbers (floats to 1e-4).
  Outcome ExpectData(const Command& c) {
    if (!setup_.readData) return Outcome::ScriptError("expect data is not available: this scene has no progress record");
    std::optional<std::string> found = setup_.readData(*world_, c.name);
    MarkLogWindow();
    if (!found) return Outcome::ScriptError("unknown field of the progress record \"" + c.name + "\"");
    const std::string& expected = c.values.front().text;
    auto number = [](const std::string& t) -> std::optional<double> {
      double v = 0;
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
      if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
      return v;
    };
    auto e = number(expected), f = number(*found);
    // Compares as numbers only when both sides are numbers, so 1.0 matches 1; otherwise the texts
    // must be equal, so 12a matches only 12a.
    if (e && f ? std::fabs(*e - *f) <= 1e-4 : expected == *found) return Outcome::Fine();
    return Outcome::Mismatch(expected, *found);
  }

  void Dump(int line) {
    World& w = *world_;
    const engine::Time& t = w.time();
    engine::Input& input = engine::Input::Of(w);
    out_ << "== dump at " << setup_.scriptName << ":" << line << ": frame " << t.frameCount() << ", time "
         << FormatSeconds(t.timeExact()) << " s, unscaled " << FormatSeconds(t.unscaledTimeExact())
         << " s, timeScale " << FormatReal(t.timeScale()) << "\n";
    engine::Vec2 p = input.pointerPosition();
    out_ << "pointer: " << (input.pointerHeld() ? "held" : "up") << " at " << FormatReal(p.x) << " "
         << FormatReal(p.y) << " px (screen " << input.screenWidth() << "x" << input.screenHeight() << ")\n";
    std::vector<std::string> boxes = w.DrawDebugGui();
    out_ << "debug boxes (" << boxes.size() << "):\n";
    for (const std::string& box : boxes) out_ << "  " << box << "\n";
    out_ << "root objects (" << w.roots().size() << "):\n";
    for (GameObject* root : w.roots()) {
      if (root->isDestroying()) continue;
      out_ << "  " << root->name() << (root->activeSelf() ? "" : " (inactive)");
      std::string types;
      for (const auto& c : root->components())
        if (!c->isDestroying()) types += (types.empty() ? "" : ", ") + c->typeName();
      if (!types.empty()) out_ << " [" << types << "]";
      if (!root->transform().children().empty()) out_ << ", " << root->transform().children().size() << " children";
      out_ << "\n";
    }
    out_ << "stored settings (" << settings_->values().size() << "):\n";
    for (const auto& [key, value] : settings_->values()) out_ << "  " << key << " = " << value << "\n";
    if (setup_.dumpGame) setup_.dumpGame(w, out_);
  }

  // Quitting the app is what saves the settings in a run with a world. A script of only seed and
  // setting commands never built one, so the settings are saved directly. The world is destroyed
  // here, while the settings it points to still exist.
  void Quit() {
    if (world_) {
      world_->ApplicationQuit();
      world_.reset();
    } else {
      settings_->Save();
    }
  }

  const ScenarioSetup& setup_;
  std::ostream& out_;
  std::ostream& err_;
  engine::StoredSettings ownSettings_;
  engine::StoredSettings* settings_;
  engine::LogCapture capture_;  // from before the scene is built, so start-up lines count
  std::size_t logMark_ = 0;
  // Empty until EnsureWorld and again after Quit. Declared after the settings and the capture, so
  // it is destroyed before them if an exception leaves Run.
  std::unique_ptr<World> world_;
  std::uint64_t seed_;
  double step_;
  std::int64_t frames_ = 0;
  std::int64_t pointerSettledAt_ = 0;  // the frame by which the game has seen every injected press and release
  // Game time the script has asked for so far: the sum of its waits, raised by Click to the frames
  // already run.
  double scriptTime_ = 0;
  // Unlike a stop signal, a quit asked for by the game ends only the passing of time: the
  // remaining commands still run against the halted world.
  bool quitNoted_ = false;
  int stopSignal_ = 0;  // SIGTERM or SIGINT came: no more frames, no more commands
};

}  // namespace

int RunScenario(const Script& script, const ScenarioSetup& setup) { return Player(setup).Run(script); }

// Parses the whole text before any command runs, so a syntax error near the end still means that
// nothing was played, no world was built and no setting was changed.
int RunScenarioText(std::string_view source, const ScenarioSetup& setup) {
  ScriptParse parsed = ParseScript(source);
  if (!parsed.script) {
    (setup.err ? *setup.err : std::cerr) << setup.scriptName << ":" << parsed.error.line << ": "
                                         << parsed.error.message << "\n";
    return kScriptError;
  }
  return RunScenario(*parsed.script, setup);
}

}  // namespace runner
