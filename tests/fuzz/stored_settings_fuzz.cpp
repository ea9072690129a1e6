// The stored settings file reader. Beyond "never crashes": whatever it accepts is written back
// in a form it reads to the same values.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/storage/storage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  engine::SettingsParse parsed = engine::ParseSettingsFile(bytes);
  if (!parsed.values) {
    if (parsed.error.empty()) std::abort();
    return 0;
  }
  engine::SettingsParse again = engine::ParseSettingsFile(engine::FormatSettingsFile(*parsed.values));
  if (!again.values || *again.values != *parsed.values) std::abort();
  return 0;
}
