#pragma once
// Client events: the event types of the process-wide bus (EventManager), the argument list a
// sender passes, and the listener interface.
//
// - ClientEventType is stored as a 32-bit signed integer; 0-10 belong to the advert
//   simulation and are never sent by the game, 11-23 are the game's own events.
// - The argument list holds only 32-bit integers and floats. A sender always passes a list;
//   with nothing to pass it passes the one shared empty list, EmptyClientEventArgs().
// - A listener gets every type it registered for through OnClientEventHandler and ignores
//   the types it does not handle.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

enum class ClientEventType : std::int32_t {
  HiddenIcon = 0,
  OpenIcon = 1,
  OpenSettingPanel = 2,
  OpenRewardVideo = 3,
  OpenInters = 4,
  OpenBigNative = 5,
  OpenBanner = 6,
  HiddenBanner = 7,
  SelectNoVideo = 8,
  SelectVideo = 9,
  HidenBigNative = 10,
  ShowPagePanel = 11,
  OpenLevelTipPanel = 12,
  OnHidenRewad = 13,
  OnHidenRewardByAD = 14,
  SetTimer = 15,
  ShowAI = 16,
  OpenLevelTipPanel2 = 17,
  ShowProp = 18,
  HidenProp = 19,
  ShowPowerTime = 20,
  OnSeekReward = 21,
  GameOver = 22,
  ShowDoubleAI = 23,
};

// The value's name as declared ("OpenLevelTipPanel"); the number for a value outside 0-23.
std::string ClientEventTypeName(ClientEventType type);

using ClientEventArg = std::variant<std::int32_t, float>;
using ClientEventArgs = std::vector<ClientEventArg>;

// The one empty list that senders without arguments pass.
const ClientEventArgs& EmptyClientEventArgs();

// The argument at `index` when it is there and of that type.
std::optional<std::int32_t> ClientEventArgInt(const ClientEventArgs& args, std::size_t index);
std::optional<float> ClientEventArgFloat(const ClientEventArgs& args, std::size_t index);

class IClientEventListener {
 public:
  virtual ~IClientEventListener() = default;
  virtual void OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) = 0;

  // How log lines name this listener. A listener that is a scene component reads as
  // "<object name> (<type>)"; any other as its type name.
  virtual std::string ListenerDisplayText() const;
};
