/*
 * Packs the game into callbacks that the runner and window app call: build the scene, read one
 * progress field, print the game's state, make the bot. The callbacks take the world as an
 * argument and look the progress record up afresh, so a binding holds no game state, only the
 * assets path. The dump combines that record with the live game manager and still prints what it
 * can when either is absent.
 */
#include "apps/hideseek/game_binding.h"

#include <cstdio>
#include <ostream>

#include "apps/hideseek/autoplay.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"
#include "levels/match_tool.h"
#include "progress/progress_record.h"
#include "scene/scene.h"

namespace hideseek {
namespace {

// The pointer leads into the component itself, so use it at once and don't keep it across frames.
const GameData* RecordOf(engine::World& world) {
  auto* progress = world.FindObjectOfType<ProgressRecord>(true);
  return progress ? &progress->record : nullptr;
}

void ActiveLine(std::ostream& out, const char* name, const engine::Ref<engine::GameObject>& object) {
  if (object && object->activeInHierarchy()) out << " " << name;
}

// A dash marks a missing text object; one that is present but blank prints as empty quotes.
std::string TextOf(const engine::Ref<engine::Text>& text) { return text ? text->text : std::string("-"); }

// "Name (x, z)" of an active character on the ground plane, to one decimal.
void PositionLine(std::ostream& out, const engine::Ref<engine::GameObject>& object) {
  if (!object || !object->activeInHierarchy()) return;
  const engine::Vec3 p = object->transform().position();
  char text[64];
  std::snprintf(text, sizeof text, " (%.1f, %.1f)", p.x, p.z);
  out << " " << object->name() << text;
}

void DumpGame(engine::World& world, std::ostream& out) {
  GameManagerH* gm = GameManagerH::instanc;
  const GameData* record = RecordOf(world);
  out << "game:";
  if (!gm) {
    out << " no game manager\n";
  } else {
    // Main level 0 can also mean that there is no record. Any mode other than 2 prints as hide.
    out << " level slot " << gm->LevelNo << ", main level " << (record ? record->LevelNoMain : 0) << ", mode "
        << (MatchTool::GameMode == 2 ? "seek" : "hide") << (gm->GamePlay ? ", match running" : "")
        << (gm->win ? ", win screen" : "") << "\n";
    out << "scores: coins " << (record ? record->Money : 0) << ", keys " << gm->Key << ", hiders left "
        << gm->EnemyScore << ", match coins " << gm->wincoin << ", caught " << gm->DieScoreDis << "\n";
    // What the player reads, which may differ from the record: the balance text shows the
    // stored coins, read before the save file.
    out << "texts: level \"" << TextOf(gm->LevelText) << "\", coins \"" << TextOf(gm->coinText) << "\", keys \""
        << TextOf(gm->KeyText) << "\"\n";
    out << "screens:";
    ActiveLine(out, "loading", gm->LodingScreen_Panel);
    // Being active is not enough here: a start canvas with alpha 0 is left out of the list.
    if (gm->StartCanvas && gm->StartCanvas->gameObject().activeInHierarchy() && gm->StartCanvas->alpha() > 0.f)
      out << " start";
    ActiveLine(out, "hud", gm->TargetPenal);
    ActiveLine(out, "win", gm->WinBg);
    ActiveLine(out, "game over", gm->OverBg);
    out << "\n";
    out << "characters:";
    PositionLine(out, gm->Player_Main);
    PositionLine(out, gm->Enemy_Player);
    PositionLine(out, gm->Enemy_2);
    for (const auto& hider : gm->AiPlayer) PositionLine(out, hider);
    out << "\n";
  }
  // Outside the branch above, so the record is printed even without a game manager.
  if (record) out << "record: " << GameDataToJson(*record) << "\n";
}

}  // namespace

runner::GameBinding GameBinding(const std::string& assetsDir) {
  runner::GameBinding game;
  // Resolved once and captured by value, since the callback outlives this function's locals.
  const std::string assets = scene::AssetsDirectory(assetsDir);
  game.buildScene = [assets](engine::World& world) { scene::BuildGameScene(world, assets); };
  game.readData = [](engine::World& world, std::string_view name) -> std::optional<std::string> {
    const GameData* record = RecordOf(world);
    if (!record) return std::nullopt;
    return GameDataField(*record, name);
  };
  game.dumpGame = DumpGame;
  game.makeAutoplay = MakeAutoplay;
  return game;
}

}  // namespace hideseek
