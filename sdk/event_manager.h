#pragma once
// EventManager: the process-wide client event bus, reached through EventManager::Instance().
//
// - A listener is registered at most once per type (identity); a second registration is
//   refused with the info line "The listener(<display text>) has been registered for Client
//   Event(<type name>).". The same listener may be registered for several types.
// - A dispatch calls the listeners of its type synchronously, from the most recently
//   registered to the first: it reads the list's length n once, then for i = n-1 down to 0
//   looks the list up again and calls the entry standing at i at that moment. So a listener
//   added during a dispatch is not called by it, one that removes itself does not disturb
//   it, and one that removes an entry below i makes a later step call whoever moved down
//   into that index. When removals leave i past the end of the list, that index is passed
//   over and the walk goes on downwards, so no listener still registered is skipped.
// - Nothing is caught: a throwing listener ends the dispatch, and listeners at lower indexes
//   are not called for that event.
// - The bus holds plain pointers and owns nothing; a listener unregisters itself before it
//   is destroyed. Lists are never removed from the map, only emptied.
// - Dispatches may nest: a listener may dispatch, and the inner dispatch ends first.
#include <map>
#include <vector>

#include "sdk/client_event.h"
#include "sdk/global_object.h"

class EventManager : public GlobalObject<EventManager> {
 public:
  void RegisterClientEventListener(ClientEventType type, IClientEventListener* listener);
  void UnRegisterClientEventListener(ClientEventType type, IClientEventListener* listener);
  void DispatchClientEvent(ClientEventType type, const ClientEventArgs& param);
  // For senders without arguments: passes the shared empty list.
  void DispatchClientEvent(ClientEventType type) { DispatchClientEvent(type, EmptyClientEventArgs()); }

  // The listeners of `type` in registration order; empty when it has no list.
  std::vector<IClientEventListener*> Listeners(ClientEventType type) const;
  // Whether a list exists for `type` (it may be empty).
  bool HasList(ClientEventType type) const { return _clientEventListener.count(type) != 0; }

 private:
  friend class GlobalObject<EventManager>;
  EventManager() = default;

  std::map<ClientEventType, std::vector<IClientEventListener*>> _clientEventListener;
};
