#include "engine/platform/native/log_text.h"

namespace engine::native {

namespace {

// The length of the UTF-8 sequence that starts at `at`: 1 for ASCII and for a byte that
// does not start a well-formed sequence, so a broken text is still walked byte by byte.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if (byte >= 0xc2 && byte <= 0xdf) length = 2;
  else if (byte >= 0xe0 && byte <= 0xef) length = 3;
  else if (byte >= 0xf0 && byte <= 0xf4) length = 4;
  if (at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return 1;
  return length;
}

// How one byte below 0x80 is written; empty when it stays as it is.
std::string_view Escape(unsigned char byte, char (&buffer)[5]) {
  switch (byte) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
  }
  if (byte >= 0x20 && byte != 0x7f) return {};
  constexpr char kHex[] = "0123456789abcdef";
  buffer[0] = '\\';
  buffer[1] = 'x';
  buffer[2] = kHex[byte >> 4];
  buffer[3] = kHex[byte & 0xf];
  buffer[4] = '\0';
  return std::string_view(buffer, 4);
}

}  // namespace

std::string LogText(std::string_view text, std::size_t limit) {
  std::string out;
  out.reserve(text.size() < limit ? text.size() : limit);
  std::size_t at = 0;
  while (at < text.size()) {
    char buffer[5];
    const std::size_t length = SequenceLength(text, at);
    std::string_view piece = length == 1 ? Escape(static_cast<unsigned char>(text[at]), buffer) : std::string_view();
    if (piece.empty()) piece = text.substr(at, length);
    if (out.size() + piece.size() > limit) break;
    out += piece;
    at += length;
  }
  if (at < text.size()) out += "… (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace engine::native
