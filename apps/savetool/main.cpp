// hideseek-save: reads and writes the game's save file, for testers and designers.
//
//   hideseek-save show FILE          prints the record's JSON text
//   hideseek-save write FILE JSON    writes a save holding the fresh-install record with the
//                                    JSON applied over it (keys as in the save file)
//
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1], path = argv[2];
  GameData record;
  if (auto why = LoadAuthoredGameData(AuthoredGameDataPath(scene::AssetsDirectory()), record)) {
    std::cerr << "hideseek-save: the fresh-install record: " << *why << "\n";
    return 1;
  }
  if (command == "show" && argc == 3) {
    engine::FileRead read = engine::ReadWholeFile(path);
    if (!read.ok()) {
      std::cerr << "hideseek-save: cannot read " << path << "\n";
      return 1;
    }
    if (auto why = ApplySaveFile(read.bytes, record)) {
      std::cerr << "hideseek-save: " << path << " is unreadable: " << *why << "\n";
      return 1;
    }
    std::cout << GameDataToJson(record) << "\n";
    return 0;
  }
  if (command == "write" && argc == 4) {
    if (auto why = ApplyGameDataJson(argv[3], record)) {
      std::cerr << "hideseek-save: the JSON: " << *why << "\n";
      return 1;
    }
    return engine::WriteFileAtomic(path, EncodeSaveFile(record)) ? 0 : 1;
  }
  return Usage();
}
