/*
 * Answers SDK requests without an advert: each one recorded goes into a list of calls and a total
 * per operation, and a reward video is answered at once with a fixed result.
 */
#include "sdk/sdk_interface_no_ad.h"

#include <algorithm>
#include <utility>

#include "engine/core/record_limit.h"

int SDKInterfaceNoAd::Count(const std::string& operation) const {
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [&](const Entry& c) { return c.operation == operation; }));
}

std::int64_t SDKInterfaceNoAd::Total(std::string_view operation) const {
  auto total = totals_.find(operation);
  return total == totals_.end() ? 0 : total->second;
}

void SDKInterfaceNoAd::Record(std::string operation, std::string text, int value, float x, float y) {
  // Counted first because the next line moves operation away, and the key has to be read before
  // that.
  ++totals_[operation];
  engine::AppendToRecord(calls, Entry{std::move(operation), std::move(text), x, y, value});
}

bool SDKInterfaceNoAd::ShowReward() {
  Record("ShowReward");
  Call(OnRewardVideo, std::string("1"));
  return true;
}

void SDKInterfaceNoAd::ShowFloatIcon(float posx, float posy) {
  Record("ShowFloatIcon", {}, 0, posx, posy);
}
