/*
 * Encodes one string as a small binary record stream and decodes it again. Both directions rely on
 * the same fixed layout: a 17-byte header, a string record with a variable-length size prefix, the
 * text and a one-byte end record. The reader walks these in order and stops at the first mismatch
 * with a reason, testing the size before each fixed field, so every later step can count on the
 * bytes before it. The text is returned only after the UTF-8 check at the end has passed.
 */
#include <cassert>
#include <cstdint>
#include <limits>

#include "engine/storage/storage.h"

namespace engine {
namespace {

// Record types and fixed header values of the one stream shape we write.
constexpr std::uint8_t kSerializedStreamHeader = 0x00;
constexpr std::uint8_t kBinaryObjectString = 0x06;
constexpr std::uint8_t kMessageEnd = 0x0B;
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kHeaderId = -1;
constexpr std::int32_t kMajorVersion = 1;
constexpr std::int32_t kMinorVersion = 0;
// One record type byte and four 4-byte integers: 1 + 4 * 4 = 17.
constexpr std::size_t kHeaderSize = 17;
// The string record adds its type byte and a 4-byte object id before the length: 17 + 1 + 4 = 22.
constexpr std::size_t kLengthOffset = 22;
// Five groups of 7 bits give 35 bits, enough for any 32-bit length; four would give only 28.
constexpr int kMaxLengthBytes = 5;

// Lowest byte first, whatever the byte order of the machine. Shifting the unsigned copy gives -1
// as FF FF FF FF.
void PutInt32(std::string& out, std::int32_t value) {
  auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// The caller must have checked that at + 4 bytes exist. The cast through uint8_t stops a byte such
// as 0xFF from being sign-extended over the other bytes.
std::int32_t GetInt32(std::string_view bytes, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= std::uint32_t(std::uint8_t(bytes[at + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

std::string Hex(std::uint8_t b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[b >> 4] + kHex[b & 15];
}

}  // namespace

// The text must be valid UTF-8 for ReadStringStream to accept the result; that is not checked
// here.
std::string WriteStringStream(std::string_view utf8) {
  assert(utf8.size() <= std::size_t(std::numeric_limits<std::int32_t>::max()));
  std::string out;
  out.reserve(kLengthOffset + kMaxLengthBytes + utf8.size() + 1);
  out += static_cast<char>(kSerializedStreamHeader);
  PutInt32(out, kRootId);
  PutInt32(out, kHeaderId);
  PutInt32(out, kMajorVersion);
  PutInt32(out, kMinorVersion);
  out += static_cast<char>(kBinaryObjectString);
  PutInt32(out, kRootId);
  // Length: 7 bits per byte, lowest group first, high bit on every byte but the last.
  auto length = static_cast<std::uint32_t>(utf8.size());
  // A length of 300 gives 300 & 0x7F = 0x2C with the high bit set, then 300 >> 7 = 2: bytes AC 02.
  // The test comes last so that an empty string still gets its single 00 byte.
  do {
    std::uint8_t group = length & 0x7F;
    length >>= 7;
    out += static_cast<char>(length ? group | 0x80 : group);
  } while (length);
  out += utf8;
  out += static_cast<char>(kMessageEnd);
  return out;
}

StringStreamRead ReadStringStream(std::string_view bytes) {
  StringStreamRead result;
  auto fail = [&](std::string why) {
    result.error = std::move(why);
    return result;
  };
  auto byteAt = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); };

  if (bytes.empty()) return fail("empty");
  if (byteAt(0) != kSerializedStreamHeader) {
    return fail("not a record stream (first record type " + Hex(byteAt(0)) + ")");
  }
  if (bytes.size() < kHeaderSize) return fail("stream header cut off");
  if (GetInt32(bytes, 1) != kRootId) return fail("unexpected root id");
  if (GetInt32(bytes, 5) != kHeaderId) return fail("unexpected header id");
  if (GetInt32(bytes, 9) != kMajorVersion || GetInt32(bytes, 13) != kMinorVersion) {
    return fail("unsupported stream version");
  }
  if (bytes.size() == kHeaderSize) return fail("no root record");
  if (byteAt(kHeaderSize) != kBinaryObjectString) {
    return fail("root is not a string (record type " + Hex(byteAt(kHeaderSize)) + ")");
  }
  if (bytes.size() < kLengthOffset) return fail("string record cut off");
  if (GetInt32(bytes, kHeaderSize + 1) != kRootId) return fail("string is not the root object");

  // 64 bits wide, so that five full groups (35 bits) are held without loss and the range test
  // after the loop sees the true value.
  std::uint64_t length = 0;
  std::size_t at = kLengthOffset;
  for (int i = 0;; ++i) {
    if (i == kMaxLengthBytes) return fail("length prefix longer than 5 bytes");
    if (at >= bytes.size()) return fail("length prefix cut off");
    std::uint8_t b = byteAt(at++);
    length |= std::uint64_t(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) {
      // A final zero group adds nothing: 80 00 would be a second spelling of length 0. A lone 00
      // is the proper form, hence i > 0.
      if (b == 0 && i > 0) return fail("length prefix not in its shortest form");
      break;
    }
  }
  if (length > std::uint64_t(std::numeric_limits<std::int32_t>::max())) {
    return fail("string length out of range");
  }
  // The loop leaves at no larger than the size, so this cannot wrap. Comparing length with what is
  // left avoids adding an unchecked length to at.
  std::size_t remaining = bytes.size() - at;
  if (length > remaining) {
    return fail("string of " + std::to_string(length) + " bytes runs past the end of the stream");
  }
  std::size_t end = at + static_cast<std::size_t>(length);
  if (end == bytes.size()) return fail("end record missing");
  if (byteAt(end) != kMessageEnd) {
    return fail("unexpected record after the string (type " + Hex(byteAt(end)) + ")");
  }
  if (end + 1 != bytes.size()) return fail("bytes after the end record");
  std::string_view text = bytes.substr(at, static_cast<std::size_t>(length));
  if (!IsValidUtf8(text)) return fail("string is not valid UTF-8");
  result.text = std::string(text);
  return result;
}

// Decodes each sequence to its code point, because correct lead and continuation bits alone do not
// make it valid. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    std::uint32_t min, cp;
    if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, cp = c & 0x07;
    } else {
      return false;
    }
    // The lead byte and its extra bytes must all be present: a lone C3 at the end leaves 1 byte
    // with extra = 1 and is refused before p[1] is read.
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Refuses longer spellings than needed (C0 80 decodes to 0, below min 0x80), surrogates (ED A0
    // 80 decodes to 0xD800) and values past the Unicode range.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += extra + 1;
  }
  return true;
}

}  // namespace engine
