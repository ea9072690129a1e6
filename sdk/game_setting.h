#pragma once
// GameSetting: which distribution channel this build is for (authored in the scene; the
// desktop scene authors NoAd). The SDK facade reads it once, when it chooses its
// implementation: NoAd gets the no-advert SDK, every other channel the Android bridge.
// HuaweiTest also keeps banners and native adverts from being requested.
//
// A world without a GameSetting gets one made by Instance() (with its error line), holding
// the desktop build's channel, NoAd.
//
// Offline switch: the stored setting "NetworkOff" set to 1 makes the app report no network
// from this component's creation on, so a desktop run or a scenario can play what a player
// without a connection meets (reward videos refused with the network toast).
#include <cstdint>
#include <string_view>

#include "engine/core/fields.h"
#include "sdk/scene_singleton.h"

enum class ChannelType : std::int32_t {
  XiaoMi = 0,
  Oppo = 1,
  Vivo = 2,
  TikTaok = 3,
  _233 = 4,
  Ios = 5,
  Huawei = 6,
  HuaweiTest = 7,
  NoAd = 8,
};

class GameSetting : public SceneSingleton<GameSetting> {
 public:
  static constexpr std::string_view kNetworkOffKey = "NetworkOff";

  ChannelType appChannelType = ChannelType::NoAd;

  void Awake() override;

  bool IsXiaoMi() const { return appChannelType == ChannelType::XiaoMi; }
  bool IsOppo() const { return appChannelType == ChannelType::Oppo; }
  bool IsVivo() const { return appChannelType == ChannelType::Vivo; }
  bool IsTiTaok() const { return appChannelType == ChannelType::TikTaok; }
  bool Is_233() const { return appChannelType == ChannelType::_233; }
  bool IsIos() const { return appChannelType == ChannelType::Ios; }
  bool IsHuawei() const { return appChannelType == ChannelType::Huawei; }
  bool IsHuaweiTest() const { return appChannelType == ChannelType::HuaweiTest; }
  bool IsNoAd() const { return appChannelType == ChannelType::NoAd; }

  const engine::FieldTable* fields() const override;
};
