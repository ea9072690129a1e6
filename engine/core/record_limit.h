#pragma once
// The records that tests and the headless runner read (voices played, haptic pulses, SDK
// requests) keep the latest entries only: past kRecordLimit entries the older half is
// dropped, so a run of thousands of matches does not grow. A test that looks at fewer than
// kRecordLimit / 2 recent entries (or clears the record first) sees every one.
#include <cstddef>
#include <vector>

namespace engine {

inline constexpr std::size_t kRecordLimit = 1024;

template <class T>
void AppendToRecord(std::vector<T>& record, T entry) {
  if (record.size() >= kRecordLimit)
    record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(record.size() - kRecordLimit / 2));
  record.push_back(std::move(entry));
}

}  // namespace engine
