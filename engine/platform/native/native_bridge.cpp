/*
 * Holds the process-wide native side and message target, neither of them owned.
 */
#include "engine/platform/native/native_bridge.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace engine::native {

namespace {
std::atomic<Side*> current{nullptr};
std::mutex targetMutex;
Application* target = nullptr;
}  // namespace

Side* Current() { return current.load(); }
void Install(Side* side) { current.store(side); }

void SetMessageTarget(Application* app) {
  std::lock_guard lock(targetMutex);
  target = app;
}

bool PostToGame(NativeMessage message) {
  // Held through the post, so once SetMessageTarget returns, no thread is still posting to the
  // previous target.
  std::lock_guard lock(targetMutex);
  if (!target) return false;
  target->PostNativeMessage(std::move(message));
  return true;
}

}  // namespace engine::native
