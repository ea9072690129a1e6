#pragma once
// Application: what the running app knows about its platform. The platform it runs on,
// network reachability (settable, so tests can cut the network), the data folder, quitting,
// and the main-thread dispatcher: the one thing any thread may use. Work posted to it and
// messages queued for scene objects run at frame step 1 on the main thread.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum class Platform { LinuxDesktop, Headless, Android, IPhone };
enum class Reachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

struct NativeMessage {
  std::string objectName;  // a root object's name, e.g. the SDK's callback object
  std::string method;
  std::string argument;
};

class Application {
 public:
  Platform platform() const { return platform_; }
  void setPlatform(Platform p) { platform_ = p; }
  bool isMobilePlatform() const { return platform_ == Platform::Android || platform_ == Platform::IPhone; }

  Reachability internetReachability() const { return reachability_; }
  void setInternetReachability(Reachability r) { reachability_ = r; }

  // The device's unique identifier: the one the platform layer set, else on a desktop the
  // machine's identifier ("/etc/machine-id"), else "n/a". Read once, then kept for the run.
  const std::string& deviceUniqueIdentifier() const;
  void setDeviceUniqueIdentifier(std::string id) { deviceId_ = std::move(id); }

  const std::string& persistentDataPath() const { return dataPath_; }
  void setPersistentDataPath(std::string path) { dataPath_ = std::move(path); }

  bool isPlaying() const { return playing_; }
  void setPlaying(bool playing) { playing_ = playing; }

  // Asks the app to end; the loop that owns the world reads quitRequested().
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Thread-safe.
  void Post(std::function<void()> work);
  void PostNativeMessage(NativeMessage message);

  // Main thread, frame step 1: takes what was posted so far.
  std::vector<std::function<void()>> TakePosted();
  std::vector<NativeMessage> TakeNativeMessages();

 private:
  Platform platform_ = Platform::Headless;
  Reachability reachability_ = Reachability::ViaLocalAreaNetwork;
  std::string dataPath_;
  mutable std::string deviceId_;
  bool playing_ = true;
  bool quitRequested_ = false;
  std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<NativeMessage> messages_;
};

}  // namespace engine
