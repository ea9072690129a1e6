// The save file reader: record stream, then JSON applied over a live record.
// Properties beyond "never crashes":
// - the stream reader accepts exactly the streams the writer makes;
// - a refused file changes nothing;
// - an accepted file leaves a record the game can index, and reads back to itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "progress/game_data.h"

namespace {

GameData Base() {
  GameData r;
  r.LevelNoMain = 1;
  r.skinData.Skin.assign(kMinSkins, {false, 100, 1, 0.f});
  r.skinData.Item.assign(6, {false, 100, 1, 0.f});
  r.newCharcter.Enemy_New.assign(kMinSeekers, {false, false, 5000, 1});
  r.skinno = 1;
  r.props_no = 1;
  return r;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const GameData base = Base();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  engine::StringStreamRead stream = engine::ReadStringStream(bytes);
  Check(stream.ok() == stream.error.empty());
  if (stream.ok()) {
    Check(engine::WriteStringStream(*stream.text) == bytes);
    Check(engine::IsValidUtf8(*stream.text));
  }

  GameData record = base;
  auto error = ApplySaveFile(bytes, record);
  if (error) {
    Check(record == base);
    return 0;
  }
  Check(!CheckLoadedGameData(record, base));
  ApplyResetValues(record);  // the reset indexes seekers 1 and 2
  GameData again = base;
  Check(!ApplySaveFile(EncodeSaveFile(record), again));
  Check(again == record);
  return 0;
}
