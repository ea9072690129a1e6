/*
 * Checks how a GameData record becomes JSON text, how that text is framed into save bytes, and how
 * such bytes are applied over a record already in memory. Most tests start from Authored() or
 * Played(), work on a copy and compare whole records, so a field changed by accident fails as
 * surely as one that was lost. Three table-driven suites sort save contents by outcome: applied as
 * given, refused with the record untouched, or applied with some values brought into range and
 * reported as text. The tables lean on Played() and on the list sizes of the authored asset, so a
 * change to either has to be carried into the expected values here.
 */
#include <gtest/gtest.h>

#include "engine/storage/storage.h"
#include "progress/game_data.h"
#include "tests/progress/progress_test_support.h"

namespace {

// The exact text is compared, so a moved key, an added space or another float format fails. The
// float 0.35f has to print as 0.35, not with the digits it shows when widened to double
// (0.34999999...).
TEST(GameDataJson, KeysInDeclarationOrderCompact) {
  GameData r;
  r.Money = 30;
  r.Complete_No = 2;
  r.LevelNoMain = 3;
  r.skinData.Skin = {{true, 0, 0, 0.35f}};
  r.skinData.Item = {{false, 150, 1, 0.5f}};
  r.skinno = 1;
  r.newCharcter.Enemy_New = {{true, false, 5000, 2}};
  r.PushNo = 4;
  EXPECT_EQ(GameDataToJson(r),
            R"({"Money":30,"Complete_No":2,"is_SkinDemo":false,"LevelNoMain":3,)"
            R"("skinData":{"Skin":[{"isUnlock":true,"prize":0,"adCount":0,"fillAmount":0.35}],)"
            R"("Item":[{"isUnlock":false,"prize":150,"adCount":1,"fillAmount":0.5}]},)"
            R"("mat":0,"propsno":0,"skinno":1,"props_no":0,"Is_Props":false,)"
            R"("newCharcter":{"Enemy_New":[{"IsOpen":true,"isUnlock":false,"prize":5000,"adCount":2}]},)"
            R"("Enemy_No":0,"PushNo":4})");
}

// The text is applied over Authored(), not over another Played(): a key that the writer drops or
// the reader skips would leave the authored value standing and break the comparison.
TEST(GameDataJson, FullRecordRoundTrips) {
  GameData back = Authored();
  ASSERT_FALSE(ApplyGameDataJson(GameDataToJson(Played()), back));
  EXPECT_EQ(back, Played());
}

// Played() writes to fixed indices, up to Skin[4], Item[3] and Enemy_New[1], so it needs these
// sizes too. The skin check accepts more than ten, but FitCases counts on exactly ten: with an
// eleventh skin, "mat 10" would be a valid index there.
TEST(AuthoredGameData, HasTheListsTheGameNeeds) {
  GameData r = Authored();
  EXPECT_GE(r.skinData.Skin.size(), 10u);
  EXPECT_EQ(r.skinData.Item.size(), 6u);
  EXPECT_EQ(r.newCharcter.Enemy_New.size(), 3u);
  EXPECT_TRUE(r.skinData.Skin[0].isUnlock);
  EXPECT_TRUE(r.skinData.Item[0].isUnlock);
  EXPECT_TRUE(r.newCharcter.Enemy_New[0].isUnlock);
  EXPECT_EQ(r.LevelNoMain, 1);
  // The first skins are priced for a few matches (a match brings roughly 50 to 150 coins).
  EXPECT_LE(r.skinData.Skin[1].prize, 300);
  EXPECT_LE(r.skinData.Item[1].prize, 300);
}

// Resetting the authored record must change nothing, so a starting value edited in the asset needs
// the same edit in ApplyResetValues, and the other way round.
TEST(AuthoredGameData, AgreesWithAReset) {
  GameData reset = Authored();
  ApplyResetValues(reset);
  EXPECT_EQ(reset, Authored());
}

// Stricter than reading a save, where missing keys keep their values: here an object without the
// lists is an error. A refused text also leaves the record that was passed in as it was.
TEST(AuthoredGameData, BrokenTextIsRefused) {
  GameData r = Played();
  EXPECT_TRUE(ReadAuthoredGameData("{}", r));  // no lists: the game would index past them
  EXPECT_TRUE(ReadAuthoredGameData("[", r));
  EXPECT_EQ(r, Played());
  EXPECT_EQ(LoadAuthoredGameData("/no/such/file.json", r), "missing");
}

// Each scalar field in Played() differs from its reset value, so a field that the reset skips is
// noticed.
TEST(ResetValues, FollowTheResetTable) {
  const GameData before = Played();
  GameData r = before;
  ApplyResetValues(r);

  EXPECT_EQ(r.Money, 0);
  EXPECT_EQ(r.Complete_No, 1);
  EXPECT_FALSE(r.is_SkinDemo);
  EXPECT_EQ(r.LevelNoMain, 1);
  EXPECT_EQ(r.mat, 0);
  EXPECT_EQ(r.propsno, 0);
  EXPECT_EQ(r.skinno, 1);  // 1, not 0
  EXPECT_EQ(r.props_no, 1);
  EXPECT_FALSE(r.Is_Props);
  EXPECT_EQ(r.Enemy_No, 0);
  EXPECT_EQ(r.PushNo, 0);

  // Entry 0 of every list is left alone.
  EXPECT_EQ(r.skinData.Skin[0], before.skinData.Skin[0]);
  EXPECT_EQ(r.skinData.Item[0], before.skinData.Item[0]);
  EXPECT_EQ(r.newCharcter.Enemy_New[0], before.newCharcter.Enemy_New[0]);

  // Neither seeker is for sale: each goes on sale once its level (15, 30) is passed.
  EXPECT_EQ(r.newCharcter.Enemy_New[1], (NewCharcter::Data{false, false, 5000, 1}));
  EXPECT_EQ(r.newCharcter.Enemy_New[2], (NewCharcter::Data{false, false, 50000, 2}));

  // Only the price survives for a skin: entry 3 goes from {true, 400, 0, 1.05} to {false, 400, 1,
  // 0}.
  for (std::size_t i = 1; i < r.skinData.Skin.size(); ++i) {
    EXPECT_EQ(r.skinData.Skin[i],
              (SkinData::Data{false, before.skinData.Skin[i].prize, 1, 0.0f}))
        << "skin " << i;
  }
  // Props keep their fill amounts.
  for (std::size_t i = 1; i < r.skinData.Item.size(); ++i) {
    EXPECT_EQ(r.skinData.Item[i], (SkinData::Data{false, before.skinData.Item[i].prize, 1,
                                                  before.skinData.Item[i].fillAmount}))
        << "prop " << i;
  }
  // A literal check beside the loop, which only compares with the earlier record: Played() set
  // this fill to 0.8.
  EXPECT_FLOAT_EQ(r.skinData.Item[3].fillAmount, 0.8f);
}

// The folder name runs straight into the file name, so the save lies beside the "files" folder and
// not inside it. Adding a slash would make the game look elsewhere and miss existing saves.
TEST(SaveFile, PathAppendsTheNameWithoutASeparator) {
  EXPECT_EQ(SaveFilePath("/home/u/.local/share/hideseek/files"),
            "/home/u/.local/share/hideseek/filesNookery.txt");
}

TEST(SaveFile, BytesAreTheStreamOfTheJsonText) {
  const GameData r = Played();
  std::string json = GameDataToJson(r);
  std::string bytes = EncodeSaveFile(r);
  // The length prefix carries seven bits per byte, so two bytes cover 128 to 16383. Within these
  // bounds the file is 22 header bytes, 2 length bytes, the text and 1 end byte, hence the 25
  // below. The offsets 22 and 24 in DamagedCases need the same two-byte prefix.
  ASSERT_GE(json.size(), 128u);
  ASSERT_LE(json.size(), 16383u);
  EXPECT_EQ(bytes.size(), 25 + json.size());  // a 2-byte length
  EXPECT_EQ(bytes, engine::WriteStringStream(json));
  auto stream = engine::ReadStringStream(bytes);
  ASSERT_TRUE(stream.ok());
  EXPECT_EQ(*stream.text, json);
}

TEST(SaveFile, RoundTripsOverAFreshRecord) {
  GameData r = Authored();
  ASSERT_FALSE(ApplySaveFile(EncodeSaveFile(Played()), r));
  EXPECT_EQ(r, Played());
}

// The expectation is a plain function pointer, so the lambdas in the table cannot capture
// anything. The name becomes part of the gtest name and must be unique and made of letters, digits
// and underscores.
struct ApplyCase {
  const char* name;
  std::string json;
  void (*expect)(const GameData& before, const GameData& after);
};

std::vector<ApplyCase> ApplyCases() {
  return {
      {"missing_keys_keep_their_values", R"({"Money":5})",
       [](const GameData& b, const GameData& a) {
         GameData e = b;
         e.Money = 5;
         EXPECT_EQ(a, e);
       }},
      {"unknown_keys_are_ignored", R"({"Coins":5,"skinData":{"Hats":[]},"PushNo":2})",
       [](const GameData& b, const GameData& a) {
         // PushNo stands after both unknown keys, so reading has to go on past them, including the
         // one nested in skinData.
         GameData e = b;
         e.PushNo = 2;
         EXPECT_EQ(a, e);
       }},
      {"nested_record_without_lists_keeps_them", R"({"skinData":{},"newCharcter":{}})",
       [](const GameData& b, const GameData& a) { EXPECT_EQ(a, b); }},
      {"array_replaces_the_whole_list",
       R"({"newCharcter":{"Enemy_New":[{"prize":1},{"IsOpen":true},{},{"adCount":9}]}})",
       [](const GameData& b, const GameData& a) {
         // New elements start from defaults, not from the old entry at the same index:
         // {"IsOpen":true} gives price 0, although entry 1 had 5000 before. The list may also
         // grow, here from three entries to four.
         GameData e = b;
         e.newCharcter.Enemy_New = {{false, false, 1, 0}, {true, false, 0, 0}, {}, {false, false, 0, 9}};
         EXPECT_EQ(a, e);
       }},
  };
}

class SaveFileApply : public testing::TestWithParam<ApplyCase> {};

TEST_P(SaveFileApply, AppliesOverTheLiveRecord) {
  const GameData before = Played();
  GameData r = before;
  auto error = ApplySaveFile(engine::WriteStringStream(GetParam().json), r);
  // gtest evaluates the streamed message only when the assertion fails, so the empty optional is
  // not dereferenced on success.
  ASSERT_FALSE(error) << *error;
  GetParam().expect(before, r);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveFileApply, testing::ValuesIn(ApplyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The unnamed namespace keeps this type apart from the DamagedCase in save_and_load_test.cpp.
struct DamagedCase {
  const char* name;
  std::string bytes;
};

// Gives bad text a correct frame, so that a case fails on its content and not on the framing.
std::string Stream(const std::string& json) { return engine::WriteStringStream(json); }

std::vector<DamagedCase> DamagedCases() {
  std::string good = EncodeSaveFile(Played());
  std::string rootNotString = good;
  // The byte lies inside the header, and length and text stay intact, so only the check of the
  // record type can refuse this one.
  rootNotString[17] = 0x05;
  // Swaps the two length bytes for six, the first five of which say that another follows. A 32-bit
  // length never needs more than five groups of seven bits.
  std::string longPrefix = good.substr(0, 22) + "\x80\x80\x80\x80\x80\x01" + good.substr(24);
  return {
      {"empty", ""},
      {"cut_in_header", good.substr(0, 9)},
      {"cut_in_prefix", good.substr(0, 23)},
      {"cut_in_text", good.substr(0, good.size() / 2)},
      {"cut_before_end_byte", good.substr(0, good.size() - 1)},
      {"root_not_a_string", rootNotString},
      {"length_prefix_too_long", longPrefix},
      {"trailing_bytes", good + "x"},
      {"plain_json_file", GameDataToJson(Played())},
      {"invalid_utf8", Stream("{\"Money\":1,\"x\":\"\xC3\x28\"}")},
      {"not_json", Stream("{\"Money\":")},
      {"json_array", Stream("[1,2,3]")},
      {"json_string", Stream("\"text\"")},
      {"money_is_text", Stream(R"({"Complete_No":3,"Money":"5"})")},
      {"flag_is_number", Stream(R"({"Money":5,"Is_Props":1})")},
      {"money_beyond_int32", Stream(R"({"Money":4294967296})")},
      {"fill_is_bool", Stream(R"({"Money":5,"skinData":{"Skin":[{"fillAmount":true}]}})")},
      {"list_is_object", Stream(R"({"Money":5,"newCharcter":{"Enemy_New":{}}})")},
      {"nested_brackets", Stream(R"({"Money":5,"x":)" + std::string(100000, '['))},
  };
}

class SaveFileDamaged : public testing::TestWithParam<DamagedCase> {};

// Several texts put a good value before the bad one, such as Complete_No 3 ahead of a Money that
// is text. A reader that stored fields as it went would leave 3 where Played() has 7.
TEST_P(SaveFileDamaged, ChangesNothingAndSaysWhy) {
  GameData r = Played();
  auto error = ApplySaveFile(GetParam().bytes, r);
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->empty());
  EXPECT_EQ(r, Played());
}

INSTANTIATE_TEST_SUITE_P(Table, SaveFileDamaged, testing::ValuesIn(DamagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A player who owns every skin and prop has no further target: both progress indices stand one
// past the end of their lists. That is what the game saves, and it loads as it is.
TEST(SaveFile, ProgressOnePastTheEndLoadsAsNoFurtherTarget) {
  GameData owner = Played();
  for (auto* list : {&owner.skinData.Skin, &owner.skinData.Item})
    for (SkinData::Data& item : *list) item.isUnlock = true;
  // A target index may equal the list size, here 10, meaning nothing is left to unlock. A worn
  // index may not: FitCases turns mat 10 into 0.
  owner.skinno = static_cast<std::int32_t>(owner.skinData.Skin.size());
  owner.props_no = static_cast<std::int32_t>(owner.skinData.Item.size());
  GameData r = Authored();
  // Starts non-empty to prove that a load with nothing to fit clears the text.
  std::string fitted = "left over";
  auto error = ApplySaveFile(EncodeSaveFile(owner), r, &fitted);
  ASSERT_FALSE(error) << *error;
  EXPECT_EQ(r, owner);
  EXPECT_EQ(fitted, "");
  EXPECT_FALSE(CheckLoadedGameData(r, Authored()));
}

struct FitCase {
  const char* name;
  std::string json;
  void (*change)(GameData& expected);  // over the record as it was, with the text's Money
  const char* fitted;
};

// Values the game never writes: the record is read whole, those values are brought into range,
// and one line says what changed. Money stands for everything else that is kept.
std::vector<FitCase> FitCases() {
  return {
      {"worn_skin_far_out", R"({"Money":5,"mat":99})", [](GameData& e) { e.mat = 0; }, "mat 99 -> 0"},
      {"worn_skin_one_past_the_end", R"({"Money":5,"mat":10})", [](GameData& e) { e.mat = 0; },
       "mat 10 -> 0"},
      {"worn_prop_negative", R"({"Money":5,"propsno":-1})", [](GameData& e) { e.propsno = 0; },
       "propsno -1 -> 0"},
      {"seeker_out_of_range", R"({"Money":5,"Enemy_No":3})", [](GameData& e) { e.Enemy_No = 0; },
       "Enemy_No 3 -> 0"},
      // Played() owns skins 0 and 3 and props 0 and 2: the target becomes the first not owned.
      {"skin_target_far_out", R"({"Money":5,"skinno":99})", [](GameData& e) { e.skinno = 1; },
       "skinno 99 -> 1"},
      {"prop_target_negative", R"({"Money":5,"props_no":-1})", [](GameData& e) { e.props_no = 1; },
       "props_no -1 -> 1"},
      {"two_at_once", R"({"Money":5,"mat":-7,"skinno":11})",
       [](GameData& e) {
         // For skinno, 10 would still be legal, so 11 is the first value out of range. Both
         // repairs are reported on one line.
         e.mat = 0;
         e.skinno = 1;
       },
       "mat -7 -> 0, skinno 11 -> 1"},
      {"seekers_too_few", R"({"Money":5,"newCharcter":{"Enemy_New":[{"prize":7},{}]}})",
       [](GameData& e) {
         // The text replaces entries 0 and 1, and the missing third is filled from the record as
         // it was.
         e.newCharcter.Enemy_New[0] = {false, false, 7, 0};
         e.newCharcter.Enemy_New[1] = {};
       },
       "newCharcter.Enemy_New 2 entries -> 3"},
      {"skins_fewer_than_the_game_has",
       R"({"Money":5,"skinData":{"Skin":[{"isUnlock":true},{},{},{},{},{},{},{},{}]}})",
       [](GameData& e) {
         // The nine given entries become defaults, yet mat stays 3 although skin 3 is now locked:
         // fitting looks at the range, not at ownership.
         for (std::size_t i = 0; i < 9; ++i) e.skinData.Skin[i] = {};
         e.skinData.Skin[0].isUnlock = true;  // skin 9 is the game's own, as it was
       },
       "skinData.Skin 9 entries -> 10"},
  };
}

class SaveFileFit : public testing::TestWithParam<FitCase> {};

// The repaired record must also pass CheckLoadedGameData, so that no repair leaves another value
// out of range.
TEST_P(SaveFileFit, KeepsTheRecordAndBringsTheValueIntoRange) {
  GameData r = Played();
  std::string fitted;
  auto error = ApplySaveFile(Stream(GetParam().json), r, &fitted);
  ASSERT_FALSE(error) << *error;
  GameData expected = Played();
  expected.Money = 5;
  GetParam().change(expected);
  EXPECT_EQ(r, expected);
  EXPECT_EQ(fitted, GetParam().fitted);
  EXPECT_FALSE(CheckLoadedGameData(r, Played()));
}

INSTANTIATE_TEST_SUITE_P(Table, SaveFileFit, testing::ValuesIn(FitCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers each cut from 0 bytes to one short of the whole, where the damaged table only samples a
// few. The target is Authored(), so any part of Played() that leaked in would show.
TEST(SaveFile, EveryTruncationChangesNothing) {
  std::string good = EncodeSaveFile(Played());
  for (std::size_t n = 0; n < good.size(); ++n) {
    GameData r = Authored();
    ASSERT_TRUE(ApplySaveFile(good.substr(0, n), r)) << "cut at " << n;
    ASSERT_EQ(r, Authored());
  }
}

TEST(GameDataField, ReadsValuesByPath) {
  GameData r = Played();
  EXPECT_EQ(GameDataField(r, "Money"), "1234");
  EXPECT_EQ(GameDataField(r, "Is_Props"), "true");
  EXPECT_EQ(GameDataField(r, "skinData.Skin[3].fillAmount"), "1.05");
  EXPECT_EQ(GameDataField(r, "skinData.Item[2].prize"), "250");
  EXPECT_EQ(GameDataField(r, "newCharcter.Enemy_New[1].IsOpen"), "true");
  // Paths that lead nowhere give no value: an unknown name, an index past the end, an index that
  // is not a number, and a step into a plain number.
  EXPECT_FALSE(GameDataField(r, "Coins"));
  EXPECT_FALSE(GameDataField(r, "skinData.Skin[99].prize"));
  EXPECT_FALSE(GameDataField(r, "skinData.Skin[x]"));
  EXPECT_FALSE(GameDataField(r, "Money.value"));
}

}  // namespace
