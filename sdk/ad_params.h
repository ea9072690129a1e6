#pragma once
// AdParams: one advert status report from the native side: which kind of advert (adType)
// reached which step (adStatus). The facade turns these into the caller's status actions.
#include <cstdint>
#include <string>

struct AdParams {
  std::string platform;  // "android" when it comes from the Android bridge
  std::string adCode;    // the network's placement code
  std::int32_t adSource = 0;
  std::int32_t adType = 0;
  std::int32_t adStatus = 0;
  std::string msg;  // the error text

  static constexpr std::int32_t AD_TYPE_UNKNOW = 0;
  static constexpr std::int32_t AD_TYPE_SPLASH = 1;
  static constexpr std::int32_t AD_TYPE_BANNER = 2;
  static constexpr std::int32_t AD_TYPE_INTERSTITIAL = 3;
  static constexpr std::int32_t AD_TYPE_VIDEO = 4;
  static constexpr std::int32_t AD_TYPE_NATIVE = 5;
  static constexpr std::int32_t AD_TYPE_FLOAT_ICON = 6;

  static constexpr std::int32_t AD_LOAD = 500;
  static constexpr std::int32_t AD_LOAD_S = 501;
  static constexpr std::int32_t AD_LOAD_F = 502;
  static constexpr std::int32_t AD_SHOW = 503;
  static constexpr std::int32_t AD_SHOW_S = 504;
  static constexpr std::int32_t AD_SHOW_F = 505;
  static constexpr std::int32_t AD_CLICK = 506;
  static constexpr std::int32_t AD_CLOSE = 507;
  static constexpr std::int32_t AD_HIDE = 508;
  static constexpr std::int32_t AD_REWARD = 509;
  static constexpr std::int32_t AD_SKIP = 510;
};
