/*
 * Lets code that knows only a component and a field name read and write the member behind it. A
 * builder collects one Field per name, choosing its kind at compile time and wrapping the typed
 * access in lambdas; converting the builder yields the finished table. At run time Find gives the
 * Field, whose functions cast the component back to its class and pass values through ToValue and
 * FromValue. A component handed to a Field must therefore be of the class the table was built for,
 * since that cast is unchecked.
 */
#pragma once
// FieldTable: a component's fields described once, by the names the game gives them, so that
// the scene loader can fill them from assets and scripts can read them (`Type.field`).
//
//   const FieldTable* fields() const override {
//     static const FieldTable table = FieldTable::Of<Timer>()
//         .Add("timer", &Timer::timer)
//         .Add("fillImg", &Timer::fillImg);
//     return &table;
//   }
//
// Supported members: bool, integers and enums (as Int), float/double, std::string, Vec3,
// Ref<GameObject>, Ref<SomeComponent>, and std::vector of those two handle kinds.
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;

enum class FieldKind { Bool, Int, Float, String, Vec3, Object, ComponentRef, ObjectList, ComponentList };

// Object references travel as Object* (a GameObject or a Component).
using FieldValue = std::variant<bool, std::int64_t, double, std::string, Vec3, Object*>;

// getList and setList are filled only for list members registered through Add. Elsewhere they stay
// empty, and calling an empty std::function throws std::bad_function_call, so test them first.
struct Field {
  std::string name;
  FieldKind kind;
  std::function<FieldValue(const Component&)> get;
  // False when the value does not fit the field (wrong kind, wrong component type).
  std::function<bool(Component&, const FieldValue&)> set;
  // Lists: the elements, and a setter that replaces the whole list.
  std::function<std::vector<Object*>(const Component&)> getList;
  std::function<bool(Component&, const std::vector<Object*>&)> setList;
};

std::string FormatFieldValue(const FieldValue& value);

template <class C>
class FieldTableBuilder;

class FieldTable {
 public:
  template <class C>
  static FieldTableBuilder<C> Of();

  // A linear search in the order of registration: with a duplicate name the first entry wins, and
  // an unknown name gives null. The pointer refers into the table and lives no longer than it.
  const Field* Find(std::string_view name) const {
    for (const auto& f : fields_) if (f.name == name) return &f;
    return nullptr;
  }
  const std::vector<Field>& all() const { return fields_; }

 private:
  template <class C>
  friend class FieldTableBuilder;
  std::vector<Field> fields_;
};

namespace field_detail {

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using type = T; };
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using type = T; };

template <class R>
constexpr FieldKind KindOf() {
  // bool is tested before the integers because std::is_integral_v is true for it as well.
  if constexpr (std::is_same_v<R, bool>) return FieldKind::Bool;
  else if constexpr (std::is_integral_v<R> || std::is_enum_v<R>) return FieldKind::Int;
  else if constexpr (std::is_floating_point_v<R>) return FieldKind::Float;
  else if constexpr (std::is_same_v<R, std::string>) return FieldKind::String;
  else if constexpr (std::is_same_v<R, Vec3>) return FieldKind::Vec3;
  else if constexpr (IsRef<R>::value) {
    if constexpr (std::is_same_v<typename IsRef<R>::type, GameObject>) return FieldKind::Object;
    else return FieldKind::ComponentRef;
  } else if constexpr (IsVector<R>::value && IsRef<typename IsVector<R>::type>::value) {
    if constexpr (std::is_same_v<typename IsRef<typename IsVector<R>::type>::type, GameObject>)
      return FieldKind::ObjectList;
    else return FieldKind::ComponentList;
  } else {
    // The condition depends on R so that it fails only when an unsupported type reaches this
    // branch; a plain false could be rejected without any such use.
    static_assert(sizeof(R) == 0, "this member type cannot be listed in a FieldTable");
  }
}

template <class R>
FieldValue ToValue(const R& v) {
  if constexpr (std::is_same_v<R, bool>) return v;
  else if constexpr (std::is_enum_v<R>) return static_cast<std::int64_t>(v);
  else if constexpr (std::is_integral_v<R>) return static_cast<std::int64_t>(v);
  else if constexpr (std::is_floating_point_v<R>) return static_cast<double>(v);
  else if constexpr (std::is_same_v<R, std::string> || std::is_same_v<R, Vec3>) return v;
  else if constexpr (IsRef<R>::value) return static_cast<Object*>(v.get());
  else return static_cast<std::int64_t>(v.size());  // a list reads as its length
}

// Null is a valid value and clears the reference. An object of another type returns false and
// leaves out as it was.
template <class T>
bool RefFrom(Ref<T>& out, Object* o) {
  if (!o) { out = nullptr; return true; }
  T* t = dynamic_cast<T*>(o);
  if (!t) return false;
  out = t;
  return true;
}

// Converts only where the kinds agree, with one exception: a floating-point field also takes an
// integer, so 2 fills a float with 2.0. The reverse is refused, as 2.5 would lose its fraction. On
// false, out is unchanged.
template <class R>
bool FromValue(R& out, const FieldValue& v) {
  if constexpr (std::is_same_v<R, bool>) {
    if (auto* b = std::get_if<bool>(&v)) { out = *b; return true; }
    return false;
  } else if constexpr (std::is_integral_v<R> || std::is_enum_v<R>) {
    if (auto* i = std::get_if<std::int64_t>(&v)) { out = static_cast<R>(*i); return true; }
    return false;
  } else if constexpr (std::is_floating_point_v<R>) {
    if (auto* d = std::get_if<double>(&v)) { out = static_cast<R>(*d); return true; }
    if (auto* i = std::get_if<std::int64_t>(&v)) { out = static_cast<R>(*i); return true; }
    return false;
  } else if constexpr (std::is_same_v<R, std::string> || std::is_same_v<R, Vec3>) {
    if (auto* s = std::get_if<R>(&v)) { out = *s; return true; }
    return false;
  } else if constexpr (IsRef<R>::value) {
    auto* o = std::get_if<Object*>(&v);
    return o && RefFrom(out, *o);
  } else {
    // Lists have no alternative in FieldValue, so they cannot be set from a single value.
    return false;
  }
}

}  // namespace field_detail

// The methods work on a temporary and return a reference to it, so the whole chain, up to the
// conversion to FieldTable, belongs in one expression; a reference kept from Add would dangle
// after it.
template <class C>
class FieldTableBuilder {
 public:
  template <class M>
  FieldTableBuilder&& Add(std::string name, M C::*member) && {
    table_.fields_.push_back(MakeField<M>(std::move(name), member));
    return std::move(*this);
  }
  // A read-only value computed from the component.
  template <class F>
  FieldTableBuilder&& AddGetter(std::string name, F getter) && {
    using R = std::decay_t<decltype(getter(std::declval<const C&>()))>;
    Field f;
    f.name = std::move(name);
    f.kind = field_detail::KindOf<R>();
    f.get = [getter](const Component& c) { return field_detail::ToValue(getter(static_cast<const C&>(c))); };
    f.set = [](Component&, const FieldValue&) { return false; };
    table_.fields_.push_back(std::move(f));
    return std::move(*this);
  }
  // A value read and written through the component's own accessors (which may clamp).
  template <class G, class S>
  FieldTableBuilder&& AddProperty(std::string name, G getter, S setter) && {
    using R = std::decay_t<decltype(getter(std::declval<const C&>()))>;
    Field f;
    f.name = std::move(name);
    f.kind = field_detail::KindOf<R>();
    f.get = [getter](const Component& c) { return field_detail::ToValue(getter(static_cast<const C&>(c))); };
    f.set = [setter](Component& c, const FieldValue& v) {
      // The value is converted into a local first, so the setter runs only with a value of the
      // right kind, and the component is untouched otherwise.
      R value{};
      if (!field_detail::FromValue(value, v)) return false;
      setter(static_cast<C&>(c), value);
      return true;
    };
    table_.fields_.push_back(std::move(f));
    return std::move(*this);
  }
  // Moves the table out, which is why it needs an expiring builder: the fields are gone from it
  // afterwards.
  operator FieldTable() && { return std::move(table_); }

 private:
  template <class M>
  static Field MakeField(std::string name, M C::*member) {
    using namespace field_detail;
    Field f;
    f.name = std::move(name);
    f.kind = KindOf<M>();
    f.get = [member](const Component& c) { return ToValue(static_cast<const C&>(c).*member); };
    if constexpr (IsVector<M>::value) {
      using Elem = typename IsVector<M>::type;
      // A list is written through setList instead; reading it through get gives just its length,
      // so three references read as 3.
      f.set = [](Component&, const FieldValue&) { return false; };
      f.getList = [member](const Component& c) {
        std::vector<Object*> out;
        for (const auto& r : static_cast<const C&>(c).*member) out.push_back(r.get());
        return out;
      };
      f.setList = [member](Component& c, const std::vector<Object*>& items) {
        // Filled aside and moved in at the end, so the change is all or nothing: if the second of
        // three objects has the wrong type, the member keeps its old list. Null items are accepted
        // and stay as empty references.
        M list;
        for (Object* o : items) {
          Elem r;
          if (!RefFrom(r, o)) return false;
          list.push_back(r);
        }
        static_cast<C&>(c).*member = std::move(list);
        return true;
      };
    } else {
      f.set = [member](Component& c, const FieldValue& v) { return FromValue(static_cast<C&>(c).*member, v); };
    }
    return f;
  }

  FieldTable table_;
};

// Defined down here because the builder holds a FieldTable by value: the table must be complete
// before the builder, and the builder before this body can create one.
template <class C>
FieldTableBuilder<C> FieldTable::Of() { return FieldTableBuilder<C>{}; }

}  // namespace engine
