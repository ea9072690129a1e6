/*
 * Plays the activity in plain C++: requests from the game are checked, recorded and answered from
 * public fields that the driving code sets. Results travel separately, through Send or SendRaw,
 * into the Application's message queue. Unknown method names are refused before anything is
 * recorded.
 */
#include "engine/platform/native/stand_in_activity.h"

#include <utility>

#include <nlohmann/json.hpp>

namespace engine::native {

StandInActivity::StandInActivity(Application& app, std::string receiverObject, std::string receiverMethod)
    : flags{{"getHiddenVideoFlag", false}, {"getBigNativeFlag", false}, {"getIntersFlag", false},
            {"getVideoFlag", false},       {"isSupportExit", false},    {"getNativeIntersFlag", false}},
      app_(app),
      receiverObject_(std::move(receiverObject)),
      receiverMethod_(std::move(receiverMethod)) {}

void StandInActivity::Send(std::int32_t type, std::string_view msg) {
  // The ordered variant keeps insertion order, so "type" is written before "msg".
  nlohmann::ordered_json envelope;
  envelope["type"] = type;
  envelope["msg"] = std::string(msg);
  SendRaw(envelope.dump());
}

void StandInActivity::SendRaw(std::string text) {
  app_.PostNativeMessage({receiverObject_, receiverMethod_, std::move(text)});
}

std::shared_ptr<ObjectRef> StandInActivity::StaticObject(std::string_view className, std::string_view field) {
  if (className != kPlayerClass || field != kCurrentActivity) return nullptr;
  // Shares ownership with an empty pointer: the result points here but has no count and never
  // deletes the object.
  return std::shared_ptr<ObjectRef>(std::shared_ptr<void>(), this);  // not owned
}

void StandInActivity::FailIfAsked(std::string_view method) const {
  if (failing.contains(method)) throw NativeError("the activity failed in " + std::string(method));
}

void StandInActivity::Call(std::string_view method, const std::vector<Arg>& args) {
  if (method != "ReciveMessageFromGame") throw NativeError("no method " + std::string(method) + " returning nothing");
  if (args.size() != 2 || !std::holds_alternative<std::int32_t>(args[0]) || !std::holds_alternative<std::string>(args[1]))
    throw NativeError("ReciveMessageFromGame takes an int and a string");
  // A request that is made to fail leaves no entry in messages and does not reach onMessage.
  FailIfAsked(method);
  messages.push_back({std::get<std::int32_t>(args[0]), std::get<std::string>(args[1])});
  if (onMessage) onMessage(messages.back());
}

bool StandInActivity::CallBool(std::string_view method) {
  auto flag = flags.find(method);
  if (flag == flags.end()) throw NativeError("no method " + std::string(method) + " returning a boolean");
  // Recorded before the failure check, unlike requests in Call, so a query that fails still shows
  // up in queries.
  queries.emplace_back(method);
  FailIfAsked(method);
  return flag->second;
}

std::int32_t StandInActivity::CallInt(std::string_view method) {
  if (method != "requestChannelValue") throw NativeError("no method " + std::string(method) + " returning an int");
  queries.emplace_back(method);
  FailIfAsked(method);
  return channelValue;
}

}  // namespace engine::native
