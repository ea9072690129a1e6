/*
 * Keeps one vector of listeners per event type, in registration order, and walks it backwards to
 * dispatch. Registration creates a type's vector when first needed, and removal shortens it but
 * leaves it in the map.
 */
#include "sdk/event_manager.h"

#include "engine/log/log.h"

void EventManager::RegisterClientEventListener(ClientEventType type, IClientEventListener* listener) {
  if (!listener) return;
  auto it = _clientEventListener.find(type);
  if (it == _clientEventListener.end()) {
    _clientEventListener.emplace(type, std::vector<IClientEventListener*>{listener});
    return;
  }
  for (IClientEventListener* entry : it->second) {
    if (entry == listener) {
      engine::Log::Info("The listener(" + listener->ListenerDisplayText() + ") has been registered for Client Event(" +
                        ClientEventTypeName(type) + ").");
      return;
    }
  }
  it->second.push_back(listener);
}

void EventManager::UnRegisterClientEventListener(ClientEventType type, IClientEventListener* listener) {
  auto it = _clientEventListener.find(type);
  if (it == _clientEventListener.end()) return;
  auto& list = it->second;
  for (auto entry = list.begin(); entry != list.end(); ++entry) {
    if (*entry == listener) {
      // Dispatch relies on the emptied list staying in the map, because its repeated lookup is
      // dereferenced without an end() test.
      list.erase(entry);
      return;
    }
  }
}

void EventManager::DispatchClientEvent(ClientEventType type, const ClientEventArgs& param) {
  auto it = _clientEventListener.find(type);
  if (it == _clientEventListener.end()) return;
  for (std::size_t i = it->second.size(); i-- > 0;) {
    // Looked up again at every step: a listener may register, unregister or dispatch.
    const auto& list = _clientEventListener.find(type)->second;
    // With three entries, if the one at 2 removes itself and the one at 1, step 1 finds size 1 and
    // is passed over, then step 0 calls the remaining listener.
    if (i >= list.size()) continue;
    list[i]->OnClientEventHandler(type, param);
  }
}

std::vector<IClientEventListener*> EventManager::Listeners(ClientEventType type) const {
  auto it = _clientEventListener.find(type);
  return it == _clientEventListener.end() ? std::vector<IClientEventListener*>{} : it->second;
}
