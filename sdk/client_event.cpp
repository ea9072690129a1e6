/*
 * Turns event types and listeners into readable log text, and reads typed values out of a sender's
 * argument list. Bad input is answered rather than thrown: an unknown type becomes its number, and
 * an absent or differently typed argument becomes nullopt.
 */
#include "sdk/client_event.h"

#include <typeinfo>

#include "engine/core/component.h"
#include "sdk/scene_singleton.h"

namespace {

// A name's position is its enum value, so the order must follow ClientEventType exactly. The
// array's length is also the upper bound for the lookup below.
constexpr const char* kNames[] = {
    "HiddenIcon",  // 0
    "OpenIcon",  // 1
    "OpenSettingPanel",  // 2
    "OpenRewardVideo",  // 3
    "OpenInters",  // 4
    "OpenBigNative",  // 5
    "OpenBanner",  // 6
    "HiddenBanner",  // 7
    "SelectNoVideo",  // 8
    "SelectVideo",  // 9
    "HidenBigNative",  // 10
    "ShowPagePanel",  // 11
    "OpenLevelTipPanel",  // 12
    "OnHidenRewad",  // 13
    "OnHidenRewardByAD",  // 14
    "SetTimer",  // 15
    "ShowAI",  // 16
    "OpenLevelTipPanel2",  // 17
    "ShowProp",  // 18
    "HidenProp",  // 19
    "ShowPowerTime",  // 20
    "OnSeekReward",  // 21
    "GameOver",  // 22
    "ShowDoubleAI",  // 23
};

}  // namespace

// For example, 12 gives "OpenLevelTipPanel", while 24 and -1 fail the range test and give "24" and
// "-1".
std::string ClientEventTypeName(ClientEventType type) {
  const auto value = static_cast<std::int32_t>(type);
  constexpr auto count = static_cast<std::int32_t>(std::size(kNames));
  return value >= 0 && value < count ? kNames[value] : std::to_string(value);
}

const ClientEventArgs& EmptyClientEventArgs() {
  static const ClientEventArgs empty;
  return empty;
}

// Nothing is converted: a float 3.0 at this index gives nullopt, not 3.
std::optional<std::int32_t> ClientEventArgInt(const ClientEventArgs& args, std::size_t index) {
  if (index >= args.size()) return std::nullopt;
  if (const auto* v = std::get_if<std::int32_t>(&args[index])) return *v;
  return std::nullopt;
}

std::optional<float> ClientEventArgFloat(const ClientEventArgs& args, std::size_t index) {
  if (index >= args.size()) return std::nullopt;
  if (const auto* v = std::get_if<float>(&args[index])) return *v;
  return std::nullopt;
}

std::string IClientEventListener::ListenerDisplayText() const {
  if (const auto* component = dynamic_cast<const engine::Component*>(this))
    return component->name() + " (" + component->typeName() + ")";
  return PlainTypeName(typeid(*this));
}
