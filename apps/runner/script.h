#pragma once
// Scenario scripts: the language the headless runner plays, and the player.
//
// One command a line; `#` outside a quoted string starts a comment; "quoted strings" hold
// UTF-8 text, spaces and `#` (\" and \\ stand for a quote and a backslash). Times are
// simulated seconds on the fixed step. An object is named by its path from the scene root
// ("Canvas/WinBg") or, when no object has that path, as `Type.field`: the field of the first
// live component (scene order, inactive objects included) whose type is Type, read through
// the component's FieldTable.
//
//   seed N                     seeds the world's random source; only before the first wait
//   wait S                     runs the game for S seconds (0 to kMaxWaitSeconds)
//   click PATH | Type.Op       presses and releases the visible button bound to it
//   pointer down X Y | pointer move X Y | pointer up   (normalised, 0,0 bottom-left)
//   key NAME                   a key goes down in the next frame
//   setting set KEY N          writes a stored setting
//   expect field Type.field V  an int, float (to 1e-4), bool or string field (a vector: 3
//                              numbers; an object reference: a path or null; a list: its length)
//   expect log "TEXT"          a log line since the previous expect has exactly this text
//   expect active PATH B       the object is active in the hierarchy (true) or not (false)
//   expect setting KEY N       the stored setting holds N
//   expect text PATH "T"       the Text on the object (or the one a Type.field names) reads T
//   expect data NAME V         a field of the game's progress record ("Money",
//                              "skinData.Skin[1].prize"); numbers compare as numbers
//   dump                       prints frame, time, pointer, debug boxes, objects, settings,
//                              then the game's own part (level, role, scores, the record)
//
// Rules a reader would not guess:
// - The scene is built when the first command that needs it runs, so `seed` and
//   `setting set` lines at the top take effect before the scene starts up.
// - Injected pointer and key input is seen by the game from the next frame on. The pointer's
//   presses and releases take a frame each, so a click first runs the frames that show the
//   game the ones injected before it; the click's release is always its own last frame.
// - `expect log` looks at lines logged after the previous expect; after an `expect log` the
//   window starts just after the line it matched, so several lines can be checked in order.
// - The player ends by quitting the app (which saves the stored settings), also after a
//   failure. If the game asks to quit, time stops; the remaining commands still run.
// - SIGTERM or SIGINT (stop_signal.h) stops the script at the next frame: one line says so,
//   nothing after that command runs, and the player quits as usual; the result is 1.
// Results: 0 passed, 1 an expect or a click failed (the line, the expected and the found value are
// printed) or a stop signal came, 2 a script error (the line number and why; nothing after it runs).
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "apps/runner/autoplay.h"
#include "engine/core/math.h"

namespace engine {
class World;
class StoredSettings;
}  // namespace engine

namespace runner {

// kFolderInUse: another process holds the data folder; the run did not start.
enum ExitCode { kPassed = 0, kExpectFailed = 1, kScriptError = 2, kFolderInUse = 3 };

// Builds the scene into a fresh world.
using SceneFactory = std::function<void(engine::World&)>;
// Reads a field of the game's progress record by name ("Money", "skinData.Skin[1].prize"):
// its value as text, or nothing for an unknown name.
using DataReader = std::function<std::optional<std::string>(engine::World&, std::string_view)>;
// Writes the game's part of a dump: level, role, scores, the record.
using GameDumper = std::function<void(engine::World&, std::ostream&)>;
// Makes the bot of an autoplay run (autoplay.h), once the scene is built.
using AutoplayFactory = std::function<std::unique_ptr<AutoplayDriver>(engine::World&, const AutoplaySetup&)>;

// What the runner needs from a game: how to build its scene and, where it has them, how to
// read its progress record, describe its state and play itself.
struct GameBinding {
  GameBinding() = default;
  template <class F>
    requires std::is_invocable_v<F&, engine::World&>
  GameBinding(F build) : buildScene(std::move(build)) {}
  SceneFactory buildScene;
  DataReader readData;
  GameDumper dumpGame;
  AutoplayFactory makeAutoplay;  // null: the game has no bot
};

// ---- Parsing ---------------------------------------------------------------------------

// The longest one `wait` may run: a day of game time. Far beyond any scenario, and small
// enough that its frame count is exact at any frame rate.
inline constexpr double kMaxWaitSeconds = 24 * 60 * 60;

enum class CommandKind {
  Seed, Wait, Click, PointerDown, PointerMove, PointerUp, Key, SettingSet,
  ExpectField, ExpectLog, ExpectActive, ExpectSetting, ExpectText, ExpectData, Dump,
};

struct Token {
  std::string text;
  bool quoted = false;
  bool operator==(const Token&) const = default;
};

struct Command {
  CommandKind kind;
  int line = 0;             // 1-based
  std::string source;       // the line as written, without its comment
  std::string name;         // object path, Type.field, setting key, key name, log text
  std::vector<Token> values;  // expect field / text / data: the expected value as written
  double seconds = 0;       // wait
  engine::Vec2 point{0.f, 0.f};  // pointer down / move
  std::int64_t number = 0;  // setting set, expect setting
  std::uint64_t seed = 0;   // seed
  bool flag = false;        // expect active
};

struct ScriptError {
  int line = 0;
  std::string message;
};

struct Script {
  std::vector<Command> commands;
};

struct ScriptParse {
  std::optional<Script> script;
  ScriptError error;  // when script is empty: the first bad line
};

ScriptParse ParseScript(std::string_view source);

// ---- Playing -----------------------------------------------------------------------------

struct ScenarioSetup {
  std::string scriptName = "script";  // messages read "<scriptName>:<line>: ..."
  SceneFactory buildScene;
  DataReader readData;                // null: `expect data` is not available
  GameDumper dumpGame;                // null: dumps show the engine's view only
  std::uint64_t seed = 1;             // unless the script says `seed`
  int fps = 60;
  std::string persistentDataPath;
  engine::StoredSettings* settings = nullptr;  // null: an in-memory store for this run
  std::ostream* out = nullptr;        // dump and the summary line; null: std::cout
  std::ostream* err = nullptr;        // script errors and failed expects; null: std::cerr
};

// Plays the script in a new world and returns an ExitCode.
int RunScenario(const Script& script, const ScenarioSetup& setup);
// Parses, then plays; a bad line is reported like any script error.
int RunScenarioText(std::string_view source, const ScenarioSetup& setup);

}  // namespace runner
