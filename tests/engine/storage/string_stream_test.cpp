/*
 * Checks the writer and reader of a small binary stream that wraps one string. Its layout is a
 * fixed 22-byte prefix, a length of variable size, the text, and the end byte 0x0B. Tests build
 * the expected bytes by hand, compare them with the writer's output and pass streams back through
 * the reader. Damaged streams are made by changing, cutting or extending a valid one, and each
 * must be refused with a fitting reason. The UTF-8 check is also tested by itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/storage.h"

using engine::ReadStringStream;
using engine::WriteStringStream;

namespace {

// Appends one byte at a time, so zeros stay in the string, where a C string literal would end at
// the first one.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// Header (17 bytes) and the string record's type byte and ObjectId, common to every stream.
const std::string kPrefix = Bytes({0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0,
                                   0, 0x06, 1, 0, 0, 0});

TEST(StringStreamWrite, ShortTextIsByteExact) {
  std::string expected = kPrefix + Bytes({0x02}) + "hi" + Bytes({0x0B});
  EXPECT_EQ(WriteStringStream("hi"), expected);
}

TEST(StringStreamWrite, EmptyTextHasAZeroLength) {
  EXPECT_EQ(WriteStringStream(""), kPrefix + Bytes({0x00, 0x0B}));
}

struct PrefixCase {
  std::size_t length;
  std::string prefix;
};

class StringStreamPrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(StringStreamPrefix, LengthPrefixAndFileSize) {
  const PrefixCase& c = GetParam();
  std::string text(c.length, 'x');
  std::string stream = WriteStringStream(text);
  EXPECT_EQ(stream, kPrefix + c.prefix + text + Bytes({0x0B}));
  // 23 is the 22-byte prefix plus the end byte. A text of 127 bytes gives 23 + 1 + 127 = 151, and
  // one of 128 gives 23 + 2 + 128 = 153.
  EXPECT_EQ(stream.size(), 23 + c.prefix.size() + c.length);
  auto read = ReadStringStream(stream);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(*read.text, text);
}

// Each length byte carries seven bits, lowest group first, and its top bit says that another byte
// follows. For 300 that is 0xAC, 0x02: 0x2C is 44, and 2 * 128 adds 256.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, StringStreamPrefix,
    testing::Values(PrefixCase{127, Bytes({0x7F})},              // last 1-byte length
                    PrefixCase{128, Bytes({0x80, 0x01})},        // first 2-byte length: 25 + L
                    PrefixCase{300, Bytes({0xAC, 0x02})},
                    PrefixCase{16383, Bytes({0xFF, 0x7F})},      // last 2-byte length: 25 + L
                    PrefixCase{16384, Bytes({0x80, 0x80, 0x01})}));  // first 3-byte length

TEST(StringStreamRead, ChineseTextRoundTripsAndCountsBytes) {
  std::string text = "关卡 2：选择逃生者";
  std::string stream = WriteStringStream(text);
  // Index 22 is the first byte after the prefix. The text has 10 characters but 26 bytes, eight of
  // three bytes and two of one, which still fits a one-byte length.
  EXPECT_EQ(static_cast<unsigned char>(stream[22]), text.size());  // bytes, not characters
  auto read = ReadStringStream(stream);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(*read.text, text);
}

struct DamagedCase {
  const char* name;
  std::string bytes;
  const char* reasonFragment;
};

// The text is 7 bytes long, so the length byte is 0x07 and the whole stream has 31 bytes.
std::string Valid() { return WriteStringStream("{\"a\":1}"); }

// Overwrites one byte and leaves the size alone; at must lie inside the stream. The offsets used
// below are 0 for the first record type, 1 and 5 for the two ids, 9 and 13 for the versions, 17
// for the string record and 18 for its object id.
std::string With(std::size_t at, int value) {
  std::string s = Valid();
  s[at] = static_cast<char>(value);
  return s;
}

std::vector<DamagedCase> DamagedCases() {
  // The same text as in Valid, here paired with wrong lengths. A length of 6 leaves the closing
  // brace where the end byte belongs, 0x40 claims 64 bytes where 8 remain, and 0x87, 0x00 means 7
  // but spends two bytes on it.
  std::string text = "{\"a\":1}";
  return {
      {"empty", "", "empty"},
      {"wrong first record type", With(0, 0x01), "not a record stream"},
      {"header cut off", Valid().substr(0, 10), "header cut off"},
      {"root id 2", With(1, 2), "root id"},
      {"header id 0", With(5, 0), "header id"},
      {"major version 2", With(9, 2), "version"},
      {"minor version 1", With(13, 1), "version"},
      {"header only", Valid().substr(0, 17), "no root record"},
      {"root is a class record", With(17, 0x05), "root is not a string"},
      {"root is a message end", With(17, 0x0B), "root is not a string"},
      {"object id 2", With(18, 2), "not the root object"},
      {"string record cut off", Valid().substr(0, 20), "string record cut off"},
      {"no length byte", Valid().substr(0, 22), "length prefix cut off"},
      {"length prefix of 6 bytes",
       kPrefix + Bytes({0x81, 0x80, 0x80, 0x80, 0x80, 0x00}) + "x" + Bytes({0x0B}),
       "longer than 5 bytes"},
      {"length prefix cut off", kPrefix + Bytes({0x80, 0x80}), "length prefix cut off"},
      {"length above int32", kPrefix + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}) + "x",
       "out of range"},
      {"int32 max length with few bytes",  // must not allocate 2 GiB
       kPrefix + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07}) + "x" + Bytes({0x0B}),
       "runs past the end"},
      {"length past end", kPrefix + Bytes({0x40}) + text + Bytes({0x0B}), "runs past the end"},
      {"length prefix not shortest", kPrefix + Bytes({0x87, 0x00}) + text + Bytes({0x0B}),
       "shortest form"},
      {"end byte missing", Valid().substr(0, Valid().size() - 1), "end record missing"},
      {"wrong end byte", With(Valid().size() - 1, 0x0C), "unexpected record"},
      {"length one short", kPrefix + Bytes({0x06}) + text + Bytes({0x0B}), "unexpected record"},
      {"trailing byte", Valid() + Bytes({0x0B}), "bytes after the end"},
      {"two streams", Valid() + Valid(), "bytes after the end"},
      {"invalid UTF-8", kPrefix + Bytes({0x02, 0xC3, 0x28, 0x0B}), "UTF-8"},
  };
}

class StringStreamDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(StringStreamDamaged, IsUnreadableWithAReason) {
  auto read = ReadStringStream(GetParam().bytes);
  EXPECT_FALSE(read.ok());
  EXPECT_NE(read.error.find(GetParam().reasonFragment), std::string::npos) << read.error;
}

INSTANTIATE_TEST_SUITE_P(Table, StringStreamDamaged, testing::ValuesIn(DamagedCases()),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, while these
                           // have spaces and a hyphen. The replaced names must stay distinct, or
                           // registering the tests fails.
                           std::string n = info.param.name;
                           for (char& c : n) {
                             // The cast matters because isalnum is undefined for negative values
                             // other than EOF, and char may be signed.
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });

TEST(StringStreamRead, EveryTruncationIsUnreadable) {
  // 200 is above 127, so its length is stored as 0xC8, 0x01 and one of the cuts falls between
  // these two bytes.
  std::string stream = WriteStringStream(std::string(200, 'a'));  // 2-byte prefix
  for (std::size_t n = 0; n < stream.size(); ++n) {
    EXPECT_FALSE(ReadStringStream(stream.substr(0, n)).ok()) << "cut at " << n;
  }
}

struct Utf8Case {
  // A std::string rather than a C string, so the last row can carry a zero byte, which is valid
  // UTF-8.
  std::string text;
  bool valid;
};

class Utf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, Validates) { EXPECT_EQ(engine::IsValidUtf8(GetParam().text), GetParam().valid); }

// Accepted and refused sequences sit close together: F4 8F BF BF is the last code point and F4 90
// 80 80 the first one past it. ED A0 80 would be U+D800, a surrogate, and C0 AF spends two bytes
// on a character that needs one.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8,
    testing::Values(Utf8Case{"", true}, Utf8Case{"plain", true}, Utf8Case{"关卡", true},
                    Utf8Case{Bytes({0xF0, 0x9F, 0x98, 0x80}), true},  // 4-byte character
                    Utf8Case{Bytes({0xF4, 0x8F, 0xBF, 0xBF}), true},  // U+10FFFF
                    Utf8Case{Bytes({0xF4, 0x90, 0x80, 0x80}), false},  // above U+10FFFF
                    Utf8Case{Bytes({0xC0, 0xAF}), false},              // overlong '/'
                    Utf8Case{Bytes({0xE0, 0x80, 0xAF}), false},        // overlong
                    Utf8Case{Bytes({0xED, 0xA0, 0x80}), false},        // surrogate
                    Utf8Case{Bytes({0x80}), false},                    // lone continuation
                    Utf8Case{Bytes({0xFF}), false},
                    Utf8Case{Bytes({0xE5, 0x85}), false},              // cut off
                    Utf8Case{std::string("a\0b", 3), true}));

}  // namespace
