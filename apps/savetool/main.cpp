// hideseek-save: reads and writes the game's save file, for testers and designers.
//
//   hideseek-save show FILE          prints the record's JSON text
//   hideseek-save write FILE JSON    writes a save holding the fresh-install record with the
//                                    JSON applied over it (keys as in the save file)
//
// Both read as the game reads a save (ApplySaveJson): what show prints and what write writes is
// the record the game would play with. Values the game never writes are brought into range as
// the game does it, with one line on stderr saying which.
// Exit codes: 0 done, 1 the file or the JSON could not be used (one line says why), 2 bad usage.
#include <iostream>
#include <string>

#include "engine/storage/storage.h"
#include "progress/game_data.h"
#include "scene/scene.h"

namespace {

int Usage() {
  std::cerr << "usage: hideseek-save show FILE | hideseek-save write FILE JSON\n";
  return 2;
}

void ReportFitted(const std::string& what, const std::string& fitted) {
  if (!fitted.empty())
    std::cerr << "hideseek-save: " << what << " holds values the game cannot use; brought "
              << "into range as the game reads it (" << fitted << ")\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1], path = argv[2];
  GameData record;
  if (auto why = LoadAuthoredGameData(AuthoredGameDataPath(scene::AssetsDirectory()), record)) {
    std::cerr << "hideseek-save: the fresh-install record: " << *why << "\n";
    return 1;
  }
  std::string fitted;
  if (command == "show" && argc == 3) {
    engine::FileRead read = engine::ReadWholeFile(path);
    if (!read.ok()) {
      const bool missing = read.status == engine::FileRead::Status::Missing;
      const std::string why = missing ? "no such file" : read.error;
      std::cerr << "hideseek-save: cannot read " << path << ": " << why << "\n";
      return 1;
    }
    if (auto why = ApplySaveFile(read.bytes, record, &fitted)) {
      std::cerr << "hideseek-save: " << path << " is unreadable: " << *why << "\n";
      return 1;
    }
    ReportFitted(path, fitted);
    std::cout << GameDataToJson(record) << "\n";
    return 0;
  }
  if (command == "write" && argc == 4) {
    if (auto why = ApplySaveJson(argv[3], record, &fitted)) {
      std::cerr << "hideseek-save: the JSON: " << *why << "\n";
      return 1;
    }
    ReportFitted("the JSON", fitted);
    return engine::WriteFileAtomic(path, EncodeSaveFile(record)) ? 0 : 1;
  }
  return Usage();
}
