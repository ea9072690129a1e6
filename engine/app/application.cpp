/*
 * Finds the device identifier on first request and keeps it, and passes work and messages from
 * posting threads to the main thread through two queues guarded by one mutex.
 */
#include "engine/app/application.h"

#include <utility>

#include "engine/storage/storage.h"

namespace engine {

const std::string& Application::deviceUniqueIdentifier() const {
  if (deviceId_.empty()) {
    FileRead read = ReadWholeFile("/etc/machine-id", 256);
    std::string id = read.ok() ? read.bytes : std::string();
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
    deviceId_ = id.empty() ? "n/a" : id;
  }
  return deviceId_;
}

void Application::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(work));
}

void Application::PostNativeMessage(NativeMessage message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(message));
}

std::vector<std::function<void()>> Application::TakePosted() {
  std::lock_guard lock(mutex_);
  // Leaves an empty queue behind and releases the lock on return, so work that posts more work
  // while running lands in the next take.
  return std::exchange(posted_, {});
}

std::vector<NativeMessage> Application::TakeNativeMessages() {
  std::lock_guard lock(mutex_);
  return std::exchange(messages_, {});
}

}  // namespace engine
