#pragma once
// GameData: the player's progress, one record per app run, shared by reference by everything
// that changes it and written to the save file whole.
//
// - The fields are declared in save-file order; the JSON form lists them in this order.
// - The fresh-install record is authored data (assets/progress/game_data.json, in the same
//   JSON form as the save file); ApplyResetValues gives the values a reset writes, and the
//   authored record is made to agree with them.
// - The save file "Nookery.txt" lies at the data folder path with the name appended directly,
//   no separator: "<...>/files" gives "<...>/filesNookery.txt". Existing saves are found only
//   there.
// - Its bytes: a record stream whose only object is the record's compact JSON text.
// - Reading a save applies it over the live record (present keys overwrite, absent keys keep,
//   unknown keys are ignored, arrays replace whole lists). A file that cannot be read as a
//   record changes nothing. A record that can be read is kept whole, with the few values the
//   game could never have written brought into range (FitLoadedGameData).
// - `skinno` and `props_no` may stand one past the end of their list: every item is owned and
//   the win-screen progress has no further target. The game writes that itself.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Ownership, prices and win-screen progress of the skins and the props.
struct SkinData {
  struct Data {
    bool isUnlock = false;
    std::int32_t prize = 0;
    std::int32_t adCount = 0;  // reward videos still needed; counts down to 0
    float fillAmount = 0;      // win-screen progress towards a free unlock; 1 is full
    bool operator==(const Data&) const = default;
  };
  std::vector<Data> Skin;  // one per skin, in shop order
  std::vector<Data> Item;  // one per prop, in shop order
  bool operator==(const SkinData&) const = default;
};

// Ownership and prices of the seeker characters. Entry 0 is every player's first seeker.
struct NewCharcter {
  struct Data {
    bool IsOpen = false;  // offered for sale
    bool isUnlock = false;
    std::int32_t prize = 0;
    std::int32_t adCount = 0;
    bool operator==(const Data&) const = default;
  };
  std::vector<Data> Enemy_New;
  bool operator==(const NewCharcter&) const = default;
};

struct GameData {
  std::int32_t Money = 0;        // mirrored under "Coin"
  std::int32_t Complete_No = 0;  // levels completed in this cycle of ten; "LevelComplete"
  bool is_SkinDemo = false;
  std::int32_t LevelNoMain = 0;  // the level number the player sees; "MainLevel"
  SkinData skinData;
  std::int32_t mat = 0;       // worn skin, index in skinData.Skin
  std::int32_t propsno = 0;   // worn prop, index in skinData.Item
  std::int32_t skinno = 0;    // skin the win-screen progress fills
  std::int32_t props_no = 0;  // prop the win-screen progress fills
  bool Is_Props = false;      // the next win fills the prop (true) or the skin (false)
  NewCharcter newCharcter;
  std::int32_t Enemy_No = 0;  // selected seeker, index in newCharcter.Enemy_New
  std::int32_t PushNo = 0;    // match settlements so far
  bool operator==(const GameData&) const = default;
};

// The least the game relies on: a reset writes seekers 1 and 2, and the win screen tests
// skin 9.
inline constexpr std::size_t kMinSkins = 10;
inline constexpr std::size_t kMinProps = 1;
inline constexpr std::size_t kMinSeekers = 3;

// Compact JSON text, keys in declaration order.
std::string GameDataToJson(const GameData& record);

// Applies JSON text over record, all or nothing. Returns the reason when nothing was applied.
std::optional<std::string> ApplyGameDataJson(std::string_view text, GameData& record);

// The JSON text of one value of the record by a dotted path: "Money", "skinData.Skin[1].prize",
// "newCharcter.Enemy_New[2].IsOpen". Empty for a path the record does not have.
std::optional<std::string> GameDataField(const GameData& record, std::string_view path);

// The values a reset writes. Entry 0 of every list and every skin and prop price stay as they
// are; prop fill amounts are kept. Needs at least kMinSeekers seekers.
void ApplyResetValues(GameData& record);

// A record loaded over `before` must keep at least as many skins, props and seekers as the
// game has (and the minima above), its worn indices (`mat`, `propsno`, `Enemy_No`) must point
// into those lists and its progress indices (`skinno`, `props_no`) into them or one past the
// end; otherwise the reason. Keeps every later index of the game in range.
std::optional<std::string> CheckLoadedGameData(const GameData& loaded, const GameData& before);

// What a skin, prop or seeker of the record costs in coins. A save may hold a negative price;
// it reads as free, so that a purchase never pays coins out.
inline std::int32_t CoinPrice(std::int32_t prize) { return prize < 0 ? 0 : prize; }

// Brings what CheckLoadedGameData refuses into range, keeping everything else:
// - a list shorter than the game's is filled up with the game's own entries from `before`
//   (default entries past those, up to the minima above);
// - a worn index outside its list goes to 0, the entry every player owns from the start;
// - a progress index outside its list and one past it goes to the first item not owned (one
//   past the end when all are).
// Returns what was changed ("skinno 99 -> 3, ..."), or nothing when the record already fitted.
std::optional<std::string> FitLoadedGameData(GameData& loaded, const GameData& before);

// The authored fresh-install record from its JSON text (applied over a default record and
// checked like a load). Returns the reason on failure.
std::optional<std::string> ReadAuthoredGameData(std::string_view text, GameData& record);
// The same, from a file; the path is usually AuthoredGameDataPath(assetsFolder).
std::optional<std::string> LoadAuthoredGameData(const std::string& path, GameData& record);
inline std::string AuthoredGameDataPath(std::string_view assetsFolder) {
  return std::string(assetsFolder) + "/progress/game_data.json";
}

// ---- The save file ------------------------------------------------------------------------

inline constexpr const char* kSaveFileName = "Nookery.txt";
// No separator is inserted: that is where saves have always been.
inline std::string SaveFilePath(std::string_view persistentDataPath) {
  return std::string(persistentDataPath) + kSaveFileName;
}

// The save file's bytes for the record.
std::string EncodeSaveFile(const GameData& record);

// Applies a save's JSON text over record as the game reads it: the text is applied whole or
// not at all, and what the record then holds is fitted against the record as it was
// (FitLoadedGameData; what was changed goes to *fitted, else it is cleared). Returns the
// reason when nothing changed.
std::optional<std::string> ApplySaveJson(std::string_view text, GameData& record,
                                         std::string* fitted = nullptr);

// The same for save file bytes: the record stream, then its text.
std::optional<std::string> ApplySaveFile(std::string_view bytes, GameData& record,
                                         std::string* fitted = nullptr);
