#pragma once
// LogText: text that came from the native side, made fit for one log line. The native side
// may send anything: a line break in its text would start a line of its own (one that could
// read "error: ..."), and an archive of megabytes would become a line of megabytes.
//
// - Control characters are written as escapes: "\n", "\r", "\t", and "\xNN" (two lowercase
//   hex digits) for the other bytes below 0x20 and for 0x7f. Everything else, backslashes
//   and non-ASCII characters included, stays as it came, so ordinary texts log unchanged.
// - The result holds at most `limit` bytes of the (escaped) text; a longer text is cut at a
//   character boundary (never inside a UTF-8 sequence or an escape) and followed by
//   "… (N bytes)", N being the length of the text as it came.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::native {

inline constexpr std::size_t kLogTextLimit = 1024;

std::string LogText(std::string_view text, std::size_t limit = kLogTextLimit);

}  // namespace engine::native
