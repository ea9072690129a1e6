// The game's scene: the assets folder, the root scene file, the layout meshes and the
// authored progress record, in the build order scene.h gives.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "progress/game_data.h"
#include "progress/progress_record.h"
#include "scene/layout_navigation.h"
#include "scene/scene.h"

#ifndef HIDESEEK_DEFAULT_ASSETS_DIR
#define HIDESEEK_DEFAULT_ASSETS_DIR "assets"
#endif

namespace scene {

namespace {

std::string WithoutTrailingSeparator(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string AssetsDirectory(std::string_view override) {
  if (!override.empty()) return WithoutTrailingSeparator(std::string(override));
  if (const char* env = std::getenv("HIDESEEK_ASSETS_DIR"); env && *env) return WithoutTrailingSeparator(env);
  const std::string source = WithoutTrailingSeparator(HIDESEEK_DEFAULT_ASSETS_DIR);
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(fs::path(source) / "scene" / "scene.json", ec)) return source;
  // An installed game keeps its assets in <prefix>/share/hideseek/assets beside <prefix>/bin.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path installed = exe.parent_path().parent_path() / "share" / "hideseek" / "assets";
    if (fs::exists(installed / "scene" / "scene.json", ec)) return installed.string();
  }
  return source;
}

SceneBuild BuildGameScene(engine::World& world, const std::string& assetsDir, const GameSceneOptions& options) {
  LoadOptions load;
  load.beforeActivation = [&](engine::World& w, SceneBuild& report) {
    BuildLayoutMeshes(w, report, options.useNavCache);
    // The fresh-install record, before SaveAndLoad wakes and reads the save file over it.
    const std::string recordFile = AuthoredGameDataPath(assetsDir);
    for (ProgressRecord* progress : w.FindObjectsOfType<ProgressRecord>(true))
      if (auto error = LoadAuthoredGameData(recordFile, progress->record)) {
        const std::string line = "progress/game_data.json: object '" + progress->gameObject().path() + "': " + *error;
        engine::Log::Error(line);
        report.errors.push_back(line);
      }
  };
  return LoadScene(world, assetsDir + "/scene/scene.json", load);
}

}  // namespace scene
