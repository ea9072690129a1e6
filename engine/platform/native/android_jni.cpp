// The native side of an Android build: the running activity reached through JNI, and the
// entry through which the Java side queues its messages for the game. Compiled only when
// targeting Android; the desktop build has no JNI.
#ifdef __ANDROID__

#include <jni.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/native/native_bridge.h"

namespace engine::native {
namespace {

// Set by JNI_OnLoad; Env throws while it is null.
JavaVM* javaVm = nullptr;

// A JNIEnv is valid only on its own thread, so it is looked up for each call instead of being
// stored. A thread the VM does not know yet is attached first.
JNIEnv* Env() {
  JNIEnv* env = nullptr;
  if (!javaVm) throw NativeError("no Java VM");
  if (javaVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK &&
      javaVm->AttachCurrentThread(&env, nullptr) != JNI_OK)
    throw NativeError("cannot attach this thread to the Java VM");
  return env;
}

// A null Java string, or one whose characters cannot be obtained, becomes an empty string. The
// characters are copied before they are released.
std::string FromJava(JNIEnv* env, jstring text) {
  if (!text) return {};
  const char* chars = env->GetStringUTFChars(text, nullptr);
  std::string result = chars ? chars : "";
  if (chars) env->ReleaseStringUTFChars(text, chars);
  return result;
}

// Takes a pending Java exception away and throws it as a NativeError naming `what`.
void ThrowIfPending(JNIEnv* env, std::string_view what) {
  if (!env->ExceptionCheck()) return;
  jthrowable thrown = env->ExceptionOccurred();
  // Most JNI functions must not be called while an exception is pending, so it is cleared before
  // toString is looked up.
  env->ExceptionClear();
  std::string text = "exception";
  if (thrown) {
    jclass type = env->GetObjectClass(thrown);
    jmethodID toString = env->GetMethodID(type, "toString", "()Ljava/lang/String;");
    if (toString) text = FromJava(env, static_cast<jstring>(env->CallObjectMethod(thrown, toString)));
    // Looking up or running toString can raise an exception of its own, which must not stay
    // pending either.
    env->ExceptionClear();
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(thrown);
  }
  throw NativeError(std::string(what) + ": " + text);
}

// Owns one global reference, which keeps the Java object alive until the destructor deletes it.
class JniObject final : public ObjectRef {
 public:
  explicit JniObject(jobject global) : object_(global) {}
  ~JniObject() override {
    // Env can throw, and an exception leaving a destructor would end the program.
    try {
      Env()->DeleteGlobalRef(object_);
    } catch (const NativeError&) {
    }
  }

  // Derives the JNI signature from the argument types, so the Java method must match them exactly
  // and return void. An integer followed by a string gives "(ILjava/lang/String;)V".
  void Call(std::string_view method, const std::vector<Arg>& args) override {
    JNIEnv* env = Env();
    std::string signature = "(";
    std::vector<jvalue> values(args.size());
    std::vector<jstring> strings;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (const auto* number = std::get_if<std::int32_t>(&args[i])) {
        signature += "I";
        values[i].i = *number;
      } else {
        signature += "Ljava/lang/String;";
        jstring text = env->NewStringUTF(std::get<std::string>(args[i]).c_str());
        ThrowIfPending(env, method);
        strings.push_back(text);
        values[i].l = text;
      }
    }
    signature += ")V";
    const auto release = [&] {
      // Local references are otherwise freed only when control returns to Java or the thread
      // detaches, so a long-running native thread would pile them up.
      for (jstring s : strings) env->DeleteLocalRef(s);
    };
    try {
      jmethodID id = Method(env, method, signature);
      env->CallVoidMethodA(object_, id, values.data());
      ThrowIfPending(env, method);
    } catch (...) {
      release();
      throw;
    }
    release();
  }

  bool CallBool(std::string_view method) override {
    JNIEnv* env = Env();
    const jboolean answer = env->CallBooleanMethod(object_, Method(env, method, "()Z"));
    // After a Java exception the answer is meaningless, so this check comes before it is used.
    ThrowIfPending(env, method);
    return answer == JNI_TRUE;
  }

  std::int32_t CallInt(std::string_view method) override {
    JNIEnv* env = Env();
    const jint answer = env->CallIntMethod(object_, Method(env, method, "()I"));
    ThrowIfPending(env, method);
    return answer;
  }

 private:
  // Looks the method up by name and signature on the object's own class. A failed lookup leaves a
  // Java exception pending, which ThrowIfPending turns into a NativeError.
  jmethodID Method(JNIEnv* env, std::string_view method, const std::string& signature) {
    jclass type = env->GetObjectClass(object_);
    jmethodID id = env->GetMethodID(type, std::string(method).c_str(), signature.c_str());
    env->DeleteLocalRef(type);
    ThrowIfPending(env, method);
    if (!id) throw NativeError("no method " + std::string(method) + signature);
    return id;
  }

  jobject object_;
};

class JniSide final : public Side {
 public:
  std::shared_ptr<ObjectRef> StaticObject(std::string_view className, std::string_view field) override {
    JNIEnv* env = Env();
    jclass type = env->FindClass(std::string(className).c_str());
    ThrowIfPending(env, className);
    if (!type) return nullptr;
    // The lookup matches the declared type too: only a field declared as android.app.Activity is
    // found.
    jfieldID id = env->GetStaticFieldID(type, std::string(field).c_str(), "Landroid/app/Activity;");
    // The next line throws if an exception is pending, so the class reference is released
    // beforehand.
    if (env->ExceptionCheck()) env->DeleteLocalRef(type);
    ThrowIfPending(env, field);
    jobject local = id ? env->GetStaticObjectField(type, id) : nullptr;
    env->DeleteLocalRef(type);  // the class reference is not kept
    ThrowIfPending(env, field);
    if (!local) return nullptr;
    // A local reference is tied to this thread and native call; the global one can be kept and
    // used from other threads.
    jobject global = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    return global ? std::make_shared<JniObject>(global) : nullptr;
  }
};

// Install stores a bare pointer, so this object has static lifetime.
JniSide jniSide;

}  // namespace
}  // namespace engine::native

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  // Stored before the side is installed, so that whoever obtains the side finds a VM to work with.
  engine::native::javaVm = vm;
  engine::native::Install(&engine::native::jniSide);
  return JNI_VERSION_1_6;
}

// org.hideseek.engine.Player.sendMessage(String object, String method, String text): queues a
// message for a scene object; the game reads it on its main thread.
extern "C" JNIEXPORT void JNICALL Java_org_hideseek_engine_Player_sendMessage(JNIEnv* env, jclass, jstring object,
                                                                             jstring method, jstring text) {
  using engine::native::FromJava;
  // The result is not used: a message arriving while no target is set is dropped.
  engine::native::PostToGame({FromJava(env, object), FromJava(env, method), FromJava(env, text)});
}

#endif  // __ANDROID__
