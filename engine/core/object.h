#pragma once
// Object and Ref<T>: the base of everything the world owns, and the weak handle that other
// objects keep instead of pointers. A Ref reads as null once its object has been deleted
// (for a destroyed object: at the end of the frame in which Destroy was called), so
// "is it still there" is always a safe question.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { *token_ = nullptr; }

  // Shared with every Ref to this object; cleared when the object is deleted.
  const std::shared_ptr<Object*>& lifeToken() const { return token_; }

 protected:
  Object() : token_(std::make_shared<Object*>(this)) {}

 private:
  std::shared_ptr<Object*> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : token_(target ? target->lifeToken() : nullptr) {}
  Ref(T& target) : token_(target.lifeToken()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    // The token only ever holds the object it was made from, and Ref<T> is only made from a T.
    return token_ && *token_ ? static_cast<T*>(static_cast<Object*>(*token_)) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  std::shared_ptr<Object*> token_;
};

}  // namespace engine
