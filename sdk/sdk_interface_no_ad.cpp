/*
 * Records the requests made to the no-advert SDK and answers a reward video on the spot.
 */
#include "sdk/sdk_interface_no_ad.h"

#include <algorithm>
#include <utility>

#include "engine/core/record_limit.h"

int SDKInterfaceNoAd::Count(const std::string& operation) const {
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [&](const Entry& c) { return c.operation == operation; }));
}

void SDKInterfaceNoAd::Record(std::string operation, std::string text, int value) {
  engine::AppendToRecord(calls, Entry{std::move(operation), std::move(text), 0.f, 0.f, value});
}

void SDKInterfaceNoAd::ShowReward() {
  // Recorded first, so a handler that reads `calls` already finds the request it is answering.
  Record("ShowReward");
  Call(OnRewardVideo, std::string("1"));
}

void SDKInterfaceNoAd::ShowFloatIcon(float posx, float posy) {
  engine::AppendToRecord(calls, Entry{"ShowFloatIcon", {}, posx, posy, 0});
}
