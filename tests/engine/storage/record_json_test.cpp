/*
 * Checks how a record is written as JSON text and read back, using one field table that is handed
 * to both directions. ApplyJsonText reads a text over a record that already holds values and gives
 * back an error only on failure. Cases that must succeed compare the result with a record made by
 * hand; the refused texts must also leave the record unchanged. Ordinary cases sit in two
 * parameter tables, while the texts for the depth and length limits are built in code.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "engine/storage/record_json.h"

using engine::ApplyJsonText;
using engine::RecordFields;
using engine::ToJsonText;

namespace {

struct Item {
  bool owned = false;
  std::int32_t price = 0;
  float fill = 0;
  bool operator==(const Item&) const = default;
};

struct Inner {
  std::int32_t a = 0;
  std::int32_t b = 0;
  bool operator==(const Inner&) const = default;
};

struct Sample {
  std::int32_t count = 0;
  bool flag = false;
  float ratio = 0;
  Inner inner;
  std::vector<Item> items;
  bool operator==(const Sample&) const = default;
};

const RecordFields<Sample>& Fields() {
  // Built once, on the first call, and shared by the tests. The order of the calls below is the
  // order of the keys in the text, so moving one changes what WritesCompactInDeclarationOrder must
  // expect.
  static const RecordFields<Sample> fields = [] {
    RecordFields<Item> item;
    item.Bool("owned", &Item::owned).Int("price", &Item::price).Float("fill", &Item::fill);
    RecordFields<Inner> inner;
    inner.Int("a", &Inner::a).Int("b", &Inner::b);
    RecordFields<Sample> s;
    s.Int("count", &Sample::count)
        .Bool("flag", &Sample::flag)
        .Float("ratio", &Sample::ratio)
        .Record("inner", &Sample::inner, inner)
        .List("items", &Sample::items, item);
    return s;
  }();
  return fields;
}

Sample Existing() {
  // Each top-level field differs from its default, so a kept value can be told from a reset one.
  // The braces fill members by position: a field added in the middle of Sample shifts the values
  // after it.
  return Sample{5, true, 0.25f, {1, 2}, {{true, 10, 0.5f}, {false, 20, 0.0f}}};
}

TEST(RecordJson, WritesCompactInDeclarationOrder) {
  EXPECT_EQ(ToJsonText(Fields(), Existing()),
            R"({"count":5,"flag":true,"ratio":0.25,"inner":{"a":1,"b":2},)"
            R"("items":[{"owned":true,"price":10,"fill":0.5},{"owned":false,"price":20,"fill":0.0}]})");
}

TEST(RecordJson, FloatsAreWrittenInTheirShortestForm) {
  Sample s;
  // 0.35f is really about 0.34999999404, and printing it as a double would show those digits. The
  // comma in the searched text pins the end of the number, so 0.3500001 would not match.
  s.ratio = 0.35f;
  EXPECT_NE(ToJsonText(Fields(), s).find(R"("ratio":0.35,)"), std::string::npos)
      << ToJsonText(Fields(), s);
}

TEST(RecordJson, EveryFloatReadsBackToItself) {
  std::mt19937 rng(7);
  std::vector<float> values = {0.35f, 0.7f, 1.05f, 1.0f, 0.0f, -0.0f, 1e-45f, 3.4028235e38f,
                               0.1f + 0.2f};
  for (int i = 0; i < 20000; ++i) {
    // Any 32-bit pattern is a float, so this spreads the values over signs and exponents.
    // Infinities and NaN are left to the next test. The fixed seed draws the same values on each
    // run.
    float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (std::isfinite(f)) values.push_back(f);
  }
  for (float f : values) {
    Sample s;
    s.ratio = f;
    Sample back;
    ASSERT_FALSE(ApplyJsonText(Fields(), ToJsonText(Fields(), s), back));
    // Bits are compared because 0.0f == -0.0f holds and would hide a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back.ratio), std::bit_cast<std::uint32_t>(f)) << f;
  }
}

TEST(RecordJson, NonFiniteFloatsStillReadBack) {
  // JSON has no number for these, so what comes back is finite: 0 for NaN, and the largest float
  // of the same sign for an infinity.
  const float cases[][2] = {{std::numeric_limits<float>::quiet_NaN(), 0.f},
                            {std::numeric_limits<float>::infinity(), 3.4028235e38f},
                            {-std::numeric_limits<float>::infinity(), -3.4028235e38f}};
  for (const auto& [written, read] : cases) {
    Sample s;
    s.ratio = written;
    Sample back;
    auto error = ApplyJsonText(Fields(), ToJsonText(Fields(), s), back);
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(back.ratio, read);
  }
}

TEST(RecordJson, RoundTrip) {
  Sample back;
  ASSERT_FALSE(ApplyJsonText(Fields(), ToJsonText(Fields(), Existing()), back));
  EXPECT_EQ(back, Existing());
}

struct ApplyCase {
  const char* name;
  const char* json;
  Sample expected;
};

std::vector<ApplyCase> ApplyCases() {
  Sample e = Existing();
  // Changes a copy of the existing record, so a case's expected value also pins the fields its
  // text leaves alone.
  auto with = [&](auto change) {
    Sample s = e;
    change(s);
    return s;
  };
  // Records merge key by key, but an array replaces the list with fresh elements: over a first
  // item of {true, 10, 0.5}, a price of 3 gives {false, 3, 0}, not {true, 3, 0.5}.
  return {
      {"empty_object_keeps_everything", "{}", e},
      {"present_key_overwrites", R"({"count":9})", with([](Sample& s) { s.count = 9; })},
      {"unknown_keys_are_ignored", R"({"nope":1,"count":9,"inner":{"zz":[1]}})",
       with([](Sample& s) { s.count = 9; })},
      {"nested_record_applies_over", R"({"inner":{"b":7}})",
       with([](Sample& s) { s.inner.b = 7; })},
      {"shorter_array_replaces_list", R"({"items":[{"price":3}]})",
       with([](Sample& s) { s.items = {Item{false, 3, 0}}; })},
      {"longer_array_replaces_list", R"({"items":[{},{},{"owned":true}]})",
       with([](Sample& s) { s.items = {Item{}, Item{}, Item{true, 0, 0}}; })},
      {"empty_array_empties_list", R"({"items":[]})", with([](Sample& s) { s.items.clear(); })},
      {"integer_for_float", R"({"ratio":1})", with([](Sample& s) { s.ratio = 1; })},
      {"int32_limits", R"({"count":-2147483648,"inner":{"a":2147483647}})",
       with([](Sample& s) {
         s.count = std::numeric_limits<std::int32_t>::min();
         s.inner.a = std::numeric_limits<std::int32_t>::max();
       })},
  };
}

class RecordJsonApply : public testing::TestWithParam<ApplyCase> {};

TEST_P(RecordJsonApply, AppliesOverExisting) {
  Sample s = Existing();
  auto error = ApplyJsonText(Fields(), GetParam().json, s);
  ASSERT_FALSE(error) << *error;
  EXPECT_EQ(s, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordJsonApply, testing::ValuesIn(ApplyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  const char* json;
  const char* reasonFragment;
};

class RecordJsonBad : public testing::TestWithParam<BadCase> {};

// A valid change comes first in each text, so a partial apply would show.
TEST_P(RecordJsonBad, IsRefusedAndChangesNothing) {
  Sample s = Existing();
  auto error = ApplyJsonText(Fields(), GetParam().json, s);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find(GetParam().reasonFragment), std::string::npos) << *error;
  EXPECT_EQ(s, Existing());
}

// A float field takes 1, but an integer field refuses 3.0 although its value is whole. 2147483648
// and -2147483649 lie one past the int32 ends, and 1e39 is above the float maximum of about
// 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordJsonBad,
    testing::Values(
        BadCase{"not_json", R"({"count":1)", "not valid JSON"},
        BadCase{"array_root", "[1,2]", "not an object"},
        BadCase{"number_root", "3", "not an object"},
        BadCase{"string_for_int", R"({"flag":false,"count":"3"})", "count: expected an integer"},
        BadCase{"float_for_int", R"({"flag":false,"count":3.0})", "count: expected an integer"},
        BadCase{"int_too_large", R"({"flag":false,"count":2147483648})", "out of range"},
        BadCase{"int_too_small", R"({"flag":false,"count":-2147483649})", "out of range"},
        BadCase{"number_for_bool", R"({"count":1,"flag":1})", "flag: expected true or false"},
        BadCase{"null_for_float", R"({"count":1,"ratio":null})", "ratio: expected a number"},
        BadCase{"float_out_of_range", R"({"count":1,"ratio":1e39})", "out of float range"},
        BadCase{"array_for_record", R"({"count":1,"inner":[]})", "inner: expected an object"},
        BadCase{"bad_nested_field", R"({"count":1,"inner":{"a":true}})", "inner.a:"},
        BadCase{"object_for_list", R"({"count":1,"items":{}})", "items: expected an array"},
        BadCase{"bad_element", R"({"count":1,"items":[{},3]})", "items[1]: expected an object"},
        BadCase{"bad_element_field", R"({"count":1,"items":[{"price":"x"}]})",
                "items[0].price: expected an integer"}),
    [](const auto& info) { return std::string(info.param.name); });

// No record is this deep or this long. Both are refused with their reason before any tree is
// built, however long the text (the bracket text here is short; a file of them is not).
TEST(RecordJsonBounds, DeepOrLongTextsAreRefused) {
  // The fragments below spell out 64 and 65536, so a change to either limit has to change them
  // too.
  const std::size_t depth = engine::kMaxJsonDepth;
  std::string longList = R"({"count":1,"unknown":[)";
  // The loop writes as many zeros as the limit allows and the closing text adds one more, so the
  // array alone goes over.
  for (std::size_t i = 0; i < engine::kMaxJsonValues; ++i) longList += "0,";
  longList += "0]}";
  // The outer object counts as a level, so 64 brackets inside it make 65. The million open
  // brackets are also unfinished JSON, yet depth must be the reason given.
  const struct {
    const char* name;
    std::string json;
    const char* reasonFragment;
  } cases[] = {
      {"nested_past_the_limit", R"({"count":1,"unknown":)" + std::string(depth, '[') + std::string(depth, ']') + "}",
       "nested deeper than 64 levels"},
      {"open_brackets_only", std::string(1 << 20, '['), "nested deeper than 64 levels"},
      {"too_many_values", longList, "more than 65536 values"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sample s = Existing();
    auto error = ApplyJsonText(Fields(), c.json, s);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(c.reasonFragment), std::string::npos) << *error;
    EXPECT_EQ(s, Existing());
  }
  // Just inside the limits is read (the unknown key is ignored).
  Sample s = Existing();
  // 63 brackets plus the object make exactly 64 levels.
  const std::string deepest =
      R"({"count":9,"unknown":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  auto error = ApplyJsonText(Fields(), deepest, s);
  ASSERT_FALSE(error) << *error;
  EXPECT_EQ(s.count, 9);
}

}  // namespace
