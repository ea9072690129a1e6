#pragma once
// The native side of the platform, as the game's bridges see it. Static fields of native
// classes hold object references; methods are called on a reference with 32-bit integers and
// strings, returning nothing, a boolean or an int32. A failure raised on the native side comes
// back as NativeError. Results travel the other way as text messages for a named scene
// object's method: the native side queues them with Application::PostNativeMessage (any
// thread) and the world delivers them on the main thread at frame step 1.
//
// An Android build reaches the running activity through JNI (android_jni.cpp, compiled only
// there), which installs itself when the library loads. Elsewhere there is no native side
// until one is installed: the stand-in (stand_in_activity.h) plays it on desktop and in tests.
//
// Header of a small library (engine_native) that needs neither a window nor a device, so
// sdk/ and the tests can use it.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/app/application.h"

namespace engine::native {

// The engine's player class on Android; its static field "currentActivity" holds the
// running activity.
inline constexpr std::string_view kPlayerClass = "org/hideseek/engine/Player";
inline constexpr std::string_view kCurrentActivity = "currentActivity";

using Arg = std::variant<std::int32_t, std::string>;

struct NativeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A reference to a native object; dropping the last copy releases it. Every call may throw
// NativeError.
class ObjectRef {
 public:
  virtual ~ObjectRef() = default;
  virtual void Call(std::string_view method, const std::vector<Arg>& args) = 0;
  virtual bool CallBool(std::string_view method) = 0;
  virtual std::int32_t CallInt(std::string_view method) = 0;
};

class Side {
 public:
  virtual ~Side() = default;
  // The object a static field of a native class holds; null when the class, the field or
  // the object is not there. May throw NativeError.
  virtual std::shared_ptr<ObjectRef> StaticObject(std::string_view className, std::string_view field) = 0;
};

// The native side of this process (not owned), or null. Install(null) removes it.
Side* Current();
void Install(Side* side);

// Where the Android build's receiving end queues native messages: the running app's
// Application, set by the app at start (null before, and after the app ends).
void SetMessageTarget(Application* app);
// Queues `message` to the message target; false when there is none.
bool PostToGame(NativeMessage message);

}  // namespace engine::native
