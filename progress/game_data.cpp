/*
 * Turns the progress record into JSON and save-file bytes and back, and keeps its lists and
 * indices consistent with each other. A single field table, Fields, serves both directions. Save
 * data passes through ApplySaveFile and ApplySaveJson, which repair short lists and stray indices;
 * authored data passes through LoadAuthoredGameData and ReadAuthoredGameData, which refuse them.
 * Both routes work on a separate record and move it into the caller's only on success. An optional
 * string returned here is mostly an error text, but from FitLoadedGameData it is a report of
 * repairs and from GameDataField a value.
 */
#include "progress/game_data.h"

#include <algorithm>

#include "engine/storage/record_json.h"
#include "engine/storage/storage.h"

using engine::RecordFields;

namespace {

// Inner tables are built first because the outer ones take them as arguments. The quoted names are
// the JSON keys, so renaming one cuts it off from saves already written, and a member left out
// here is not carried through JSON at all.
const RecordFields<GameData>& Fields() {
  static const RecordFields<GameData> fields = [] {
    RecordFields<SkinData::Data> item;
    item.Bool("isUnlock", &SkinData::Data::isUnlock)
        .Int("prize", &SkinData::Data::prize)
        .Int("adCount", &SkinData::Data::adCount)
        .Float("fillAmount", &SkinData::Data::fillAmount);
    RecordFields<SkinData> skinData;
    skinData.List("Skin", &SkinData::Skin, item).List("Item", &SkinData::Item, item);

    RecordFields<NewCharcter::Data> seeker;
    seeker.Bool("IsOpen", &NewCharcter::Data::IsOpen)
        .Bool("isUnlock", &NewCharcter::Data::isUnlock)
        .Int("prize", &NewCharcter::Data::prize)
        .Int("adCount", &NewCharcter::Data::adCount);
    RecordFields<NewCharcter> newCharcter;
    newCharcter.List("Enemy_New", &NewCharcter::Enemy_New, seeker);

    RecordFields<GameData> record;
    record.Int("Money", &GameData::Money)
        .Int("Complete_No", &GameData::Complete_No)
        .Bool("is_SkinDemo", &GameData::is_SkinDemo)
        .Int("LevelNoMain", &GameData::LevelNoMain)
        .Record("skinData", &GameData::skinData, skinData)
        .Int("mat", &GameData::mat)
        .Int("propsno", &GameData::propsno)
        .Int("skinno", &GameData::skinno)
        .Int("props_no", &GameData::props_no)
        .Bool("Is_Props", &GameData::Is_Props)
        .Record("newCharcter", &GameData::newCharcter, newCharcter)
        .Int("Enemy_No", &GameData::Enemy_No)
        .Int("PushNo", &GameData::PushNo);
    return record;
  }();
  return fields;
}

bool InRange(std::int32_t index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

std::optional<std::string> CheckIndex(const char* name, std::int32_t index, std::size_t size,
                                      const char* list) {
  if (InRange(index, size)) return std::nullopt;
  return std::string(name) + " " + std::to_string(index) + " is not an index of " + list + " (" +
         std::to_string(size) + " entries)";
}

// A progress index may also stand one past the end: no further target.
std::optional<std::string> CheckTarget(const char* name, std::int32_t index, std::size_t size,
                                       const char* list) {
  // With 8 entries, 0 to 8 pass and 9 is refused; 8 means that no target is left.
  if (InRange(index, size + 1)) return std::nullopt;
  return std::string(name) + " " + std::to_string(index) + " is neither an index of " + list +
         " (" + std::to_string(size) + " entries) nor one past its end";
}

// Fills `list` up to `least` entries: the game's own from `game`, then default ones.
template <class E>
void FillUp(const char* name, std::vector<E>& list, const std::vector<E>& game, std::size_t least,
            std::string& changed) {
  // Existing entries are kept as they are and a longer list is never cut. For a list of 3, a game
  // list of 5 and a least of 6, entries 3 and 4 are copied from the game and entry 5 is a default
  // one.
  if (list.size() >= least) return;
  // The report is written before the list grows, while size() still gives the old count.
  changed += std::string(changed.empty() ? "" : ", ") + name + " " + std::to_string(list.size()) +
             " entries -> " + std::to_string(least);
  for (std::size_t i = list.size(); i < least; ++i) list.push_back(i < game.size() ? game[i] : E{});
}

void FitIndex(const char* name, std::int32_t& index, std::int32_t to, std::string& changed) {
  // The old index goes into the report first; the assignment below overwrites it.
  changed += std::string(changed.empty() ? "" : ", ") + name + " " + std::to_string(index) +
             " -> " + std::to_string(to);
  index = to;
}

std::int32_t FirstNotOwned(const std::vector<SkinData::Data>& list) {
  // Owned, owned, not owned gives 2. When all are owned the result is the list's size, which
  // CheckTarget accepts as one past the end; an empty list gives 0.
  std::size_t i = 0;
  while (i < list.size() && list[i].isUnlock) ++i;
  return static_cast<std::int32_t>(i);
}

std::optional<std::string> CheckCount(const char* list, std::size_t size, std::size_t least) {
  if (size >= least) return std::nullopt;
  return std::string(list) + " has " + std::to_string(size) + " entries, the game needs " +
         std::to_string(least);
}

}  // namespace

std::string GameDataToJson(const GameData& record) { return engine::ToJsonText(Fields(), record); }

// Both callers in this file pass a copy or a fresh record, so a failed parse cannot leave the live
// record half changed.
std::optional<std::string> ApplyGameDataJson(std::string_view text, GameData& record) {
  return engine::ApplyJsonText(Fields(), text, record);
}

// Looks up one value by a path such as "skinData.Skin[2].prize" and returns it as JSON text. The
// path is consumed from the front: key skinData, key Skin, index 2, key prize. An empty path
// returns the whole record; a name or index that does not exist returns nullopt.
std::optional<std::string> GameDataField(const GameData& record, std::string_view path) {
  const engine::OrderedJson root = engine::OrderedJson::parse(GameDataToJson(record));
  const engine::OrderedJson* at = &root;
  while (!path.empty()) {
    if (path.front() == '[') {
      auto close = path.find(']');
      if (close == std::string_view::npos || !at->is_array()) return std::nullopt;
      std::size_t index = 0;
      std::string_view digits = path.substr(1, close - 1);
      // Nine digits keep the index at 999999999 or less, so the sum below cannot overflow even a
      // 32-bit size_t.
      if (digits.empty() || digits.size() > 9) return std::nullopt;
      for (char c : digits) {
        // Signs and spaces are refused too, so "[-1]" finds nothing.
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + static_cast<std::size_t>(c - '0');
      }
      if (index >= at->size()) return std::nullopt;
      at = &(*at)[index];
      path.remove_prefix(close + 1);
    } else {
      // The dot is what remains in front of a key after the previous step; the first key of a path
      // has none.
      if (path.front() == '.') path.remove_prefix(1);
      auto end = path.find_first_of(".[");
      std::string key(path.substr(0, end));
      if (!at->is_object()) return std::nullopt;
      auto it = at->find(key);
      if (it == at->end()) return std::nullopt;
      at = &*it;
      // The separator stays in the path, because the next round needs it to tell an index from a
      // key.
      path.remove_prefix(end == std::string_view::npos ? path.size() : end);
    }
  }
  return at->dump();
}

// Puts progress back to the start while keeping the lists. Entry 0 of the seekers, skins and props
// is left alone, as are the prices of skins and props. The targets skinno and props_no restart at
// 1, the first entry that is locked again.
void ApplyResetValues(GameData& r) {
  r.Money = 0;
  r.Complete_No = 1;
  r.is_SkinDemo = false;
  r.LevelNoMain = 1;
  r.mat = 0;
  r.propsno = 0;
  r.skinno = 1;
  r.props_no = 1;
  r.Is_Props = false;
  r.Enemy_No = 0;
  r.PushNo = 0;
  auto& seekers = r.newCharcter.Enemy_New;
  if (seekers.size() < kMinSeekers) seekers.resize(kMinSeekers);  // never true for a checked record
  seekers[1] = {.IsOpen = false, .isUnlock = false, .prize = 5000, .adCount = 1};
  // Each seeker goes on sale when its level is passed (15 and 30), as its hint in the shop says.
  seekers[2] = {.IsOpen = false, .isUnlock = false, .prize = 50000, .adCount = 2};
  // Starting at 1 passes over the first skin; a list with no entries or just one runs no round.
  for (std::size_t i = 1; i < r.skinData.Skin.size(); ++i) {
    auto& skin = r.skinData.Skin[i];
    skin.isUnlock = false;
    skin.adCount = 1;
    skin.fillAmount = 0;
  }
  for (std::size_t i = 1; i < r.skinData.Item.size(); ++i) {
    auto& prop = r.skinData.Item[i];
    prop.isUnlock = false;
    prop.adCount = 1;
  }
}

// Returns the first problem found, or nullopt. A list must be at least as long as both the game's
// minimum and the one in `before`: 10 loaded skins against 12 there are refused.
std::optional<std::string> CheckLoadedGameData(const GameData& loaded, const GameData& before) {
  const auto& skins = loaded.skinData.Skin;
  const auto& props = loaded.skinData.Item;
  const auto& seekers = loaded.newCharcter.Enemy_New;
  if (auto e = CheckCount("skinData.Skin", skins.size(),
                          std::max(kMinSkins, before.skinData.Skin.size())))
    return e;
  if (auto e = CheckCount("skinData.Item", props.size(),
                          std::max(kMinProps, before.skinData.Item.size())))
    return e;
  if (auto e = CheckCount("newCharcter.Enemy_New", seekers.size(),
                          std::max(kMinSeekers, before.newCharcter.Enemy_New.size())))
    return e;
  // Indices come after the counts, since they are judged against the loaded lists. mat, propsno
  // and Enemy_No must name a real entry; skinno and props_no may also stand one past the end.
  if (auto e = CheckIndex("mat", loaded.mat, skins.size(), "skinData.Skin")) return e;
  if (auto e = CheckTarget("skinno", loaded.skinno, skins.size(), "skinData.Skin")) return e;
  if (auto e = CheckIndex("propsno", loaded.propsno, props.size(), "skinData.Item")) return e;
  if (auto e = CheckTarget("props_no", loaded.props_no, props.size(), "skinData.Item")) return e;
  if (auto e = CheckIndex("Enemy_No", loaded.Enemy_No, seekers.size(), "newCharcter.Enemy_New"))
    return e;
  return std::nullopt;
}

std::optional<std::string> FitLoadedGameData(GameData& loaded, const GameData& before) {
  std::string changed;
  auto& skins = loaded.skinData.Skin;
  auto& props = loaded.skinData.Item;
  auto& seekers = loaded.newCharcter.Enemy_New;
  // Lists are filled before any index is judged. An index of 7 in a list of 5 is out of range, but
  // once the list has grown to 8 it is valid and the player's choice is kept.
  FillUp("skinData.Skin", skins, before.skinData.Skin,
         std::max(kMinSkins, before.skinData.Skin.size()), changed);
  FillUp("skinData.Item", props, before.skinData.Item,
         std::max(kMinProps, before.skinData.Item.size()), changed);
  FillUp("newCharcter.Enemy_New", seekers, before.newCharcter.Enemy_New,
         std::max(kMinSeekers, before.newCharcter.Enemy_New.size()), changed);
  if (!InRange(loaded.mat, skins.size())) FitIndex("mat", loaded.mat, 0, changed);
  if (!InRange(loaded.propsno, props.size())) FitIndex("propsno", loaded.propsno, 0, changed);
  if (!InRange(loaded.Enemy_No, seekers.size())) FitIndex("Enemy_No", loaded.Enemy_No, 0, changed);
  // A stray target moves to the first skin not owned, counting the entries just filled in, and not
  // to 0 like the selections above.
  if (!InRange(loaded.skinno, skins.size() + 1))
    FitIndex("skinno", loaded.skinno, FirstNotOwned(skins), changed);
  if (!InRange(loaded.props_no, props.size() + 1))
    FitIndex("props_no", loaded.props_no, FirstNotOwned(props), changed);
  if (changed.empty()) return std::nullopt;
  return changed;
}

std::optional<std::string> ReadAuthoredGameData(std::string_view text, GameData& record) {
  GameData authored;
  if (auto e = ApplyGameDataJson(text, authored)) return e;
  // The empty record stands in for `before`, so authored data is measured against the built-in
  // minimums and not against the record it will replace.
  if (auto e = CheckLoadedGameData(authored, GameData{})) return e;
  record = std::move(authored);
  return std::nullopt;
}

std::optional<std::string> LoadAuthoredGameData(const std::string& path, GameData& record) {
  engine::FileRead read = engine::ReadWholeFile(path);
  // Tested ahead of ok() so that an absent file gives the fixed text "missing" and not the
  // reader's own error.
  if (read.status == engine::FileRead::Status::Missing) return "missing";
  if (!read.ok()) return read.error;
  return ReadAuthoredGameData(read.bytes, record);
}

std::string EncodeSaveFile(const GameData& record) {
  // The JSON is wrapped as a string stream, the form ApplySaveFile unwraps with ReadStringStream;
  // the two must change together.
  return engine::WriteStringStream(GameDataToJson(record));
}

std::optional<std::string> ApplySaveJson(std::string_view text, GameData& record,
                                         std::string* fitted) {
  if (fitted) fitted->clear();
  // Parsing and repair happen on this copy, so on an error the caller's record keeps its old
  // content.
  GameData updated = record;
  if (auto e = ApplyGameDataJson(text, updated)) return e;
  // `record` still holds the old data here and supplies the entries missing from a shorter save,
  // so the move has to come after this call.
  std::optional<std::string> changed = FitLoadedGameData(updated, record);
  record = std::move(updated);
  if (changed && fitted) *fitted = std::move(*changed);
  return std::nullopt;
}

std::optional<std::string> ApplySaveFile(std::string_view bytes, GameData& record,
                                         std::string* fitted) {
  // Cleared here as well, because a stream error returns before ApplySaveJson could do it, and the
  // caller would see the report of an earlier load.
  if (fitted) fitted->clear();
  engine::StringStreamRead stream = engine::ReadStringStream(bytes);
  if (!stream.ok()) return stream.error;
  return ApplySaveJson(*stream.text, record, fitted);
}
