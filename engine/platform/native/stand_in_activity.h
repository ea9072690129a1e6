#pragma once
// StandInActivity: the native side on desktop and in tests, playing the running activity of
// an Android build. It is a peer, not a mock: it answers the player class's static field
// "currentActivity" with itself, accepts the calls a real activity offers and refuses the
// rest with NativeError, records every request, and sends results back the way the native
// side does, as text messages queued on the Application for the receiver object's method.
//
// The activity offers:
// - ReciveMessageFromGame(int32 type, string text): a numbered request, recorded in `messages`;
// - the boolean queries named in `flags` (answering the stored value, false until set) and
//   the int32 query "requestChannelValue" (answering `channelValue`), recorded in `queries`.
// A method named in `failing` raises a native error instead. `onMessage`, when set, runs for
// each request after it is recorded (a scripted native side answering at once).
//
// The stand-in must outlive every reference it handed out. Sending is thread-safe; everything
// else belongs to the thread that drives the game.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/application.h"
#include "engine/platform/native/native_bridge.h"

namespace engine::native {

class StandInActivity final : public Side, public ObjectRef {
 public:
  struct Message {
    std::int32_t type = 0;
    std::string text;
    bool operator==(const Message&) const = default;
  };

  // Results go to `receiverObject`'s method `receiverMethod` through `app`.
  StandInActivity(Application& app, std::string receiverObject, std::string receiverMethod);

  std::vector<Message> messages;
  std::vector<std::string> queries;
  std::map<std::string, bool, std::less<>> flags;
  std::int32_t channelValue = 0;
  std::set<std::string, std::less<>> failing;
  std::function<void(const Message&)> onMessage;

  // Sends a result in the envelope {"type": type, "msg": msg}.
  void Send(std::int32_t type, std::string_view msg);
  // Sends any text as it is (a broken native side, or an envelope written by hand).
  void SendRaw(std::string text);

  std::shared_ptr<ObjectRef> StaticObject(std::string_view className, std::string_view field) override;
  void Call(std::string_view method, const std::vector<Arg>& args) override;
  bool CallBool(std::string_view method) override;
  std::int32_t CallInt(std::string_view method) override;

 private:
  void FailIfAsked(std::string_view method) const;

  Application& app_;
  std::string receiverObject_, receiverMethod_;
};

}  // namespace engine::native
