#pragma once
// RecordFields<T>: the JSON form of a plain record, described once as a table of its fields.
//
// Writing gives one compact object with the keys in the order the fields were added. Reading
// applies an object over an existing record:
// - a present key overwrites its field (a nested record is applied over the nested record);
// - an absent key leaves its field as it was;
// - a key the record does not have is ignored;
// - an array replaces the whole list: the list takes exactly the array's elements, each read
//   over a default-constructed element;
// - a value of the wrong type (or out of the field's range) is an error.
// ApplyJsonText is all or nothing: on any error the record is left exactly as it was.
// Floats are written in their shortest form that reads back to the same float.
// A text nested deeper than kMaxJsonDepth or holding more than kMaxJsonValues values is no
// record: it is refused by a first pass that builds nothing, so reading any text costs memory
// in proportion to its length (a text of nested brackets would otherwise cost gigabytes).
//
// Kept apart from storage.h so that only the few files that speak JSON pay for the library.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

using OrderedJson = nlohmann::ordered_json;

// A record is a few levels deep and a few hundred values long; these leave room for far more.
inline constexpr std::size_t kMaxJsonDepth = 64;
inline constexpr std::size_t kMaxJsonValues = 1 << 16;

namespace record_json_detail {

// The shortest decimal that reads back to this float ("0.35", not the double nearest 0.35f);
// a whole number keeps a ".0" so it reads as what it is. JSON has no NaN or infinity: they are
// written as 0 and the largest float, so the text always reads back.
inline void AppendFloat(std::string& out, float value) {
  if (std::isnan(value)) value = 0;
  if (value > std::numeric_limits<float>::max()) value = std::numeric_limits<float>::max();
  if (value < -std::numeric_limits<float>::max()) value = -std::numeric_limits<float>::max();
  char buffer[64];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

inline void AppendInt(std::string& out, std::int32_t value) {
  char buffer[16];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, written.ptr);
}

inline std::optional<std::string> ReadInt(const OrderedJson& v, std::int32_t& out) {
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > std::uint64_t(std::numeric_limits<std::int32_t>::max())) return "int32 out of range";
    out = static_cast<std::int32_t>(u);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<std::int32_t>::min() ||
        i > std::numeric_limits<std::int32_t>::max()) {
      return "int32 out of range";
    }
    out = static_cast<std::int32_t>(i);
    return std::nullopt;
  }
  return "expected an integer";
}

inline std::optional<std::string> ReadFloat(const OrderedJson& v, float& out) {
  if (!v.is_number()) return "expected a number";
  double d = v.get<double>();
  constexpr double kMax = std::numeric_limits<float>::max();
  // Halfway between the largest float and the next power of two: the first double that no
  // longer rounds to a finite float.
  constexpr double kOverflow = kMax + kMax / (double(1 << 24) - 1) / 2;
  double magnitude = d < 0 ? -d : d;
  if (!(magnitude < kOverflow)) return "number out of float range";
  out = magnitude > kMax ? static_cast<float>(d < 0 ? -kMax : kMax) : static_cast<float>(d);
  return std::nullopt;
}

inline std::optional<std::string> ReadBool(const OrderedJson& v, bool& out) {
  if (!v.is_boolean()) return "expected true or false";
  out = v.get<bool>();
  return std::nullopt;
}

// Checks the bounds without building anything; stops at the first value past them.
class BoundedJsonCheck : public nlohmann::json_sax<OrderedJson> {
 public:
  std::optional<std::string> error;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool key(string_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(); }
  bool start_array(std::size_t) override { return Open(); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    error = "not valid JSON";
    return false;
  }

 private:
  bool Value() {
    if (++values_ <= kMaxJsonValues) return true;
    error = "JSON holds more than " + std::to_string(kMaxJsonValues) + " values";
    return false;
  }
  bool Open() {
    if (!Value()) return false;
    if (++depth_ <= kMaxJsonDepth) return true;
    error = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  bool Close() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  std::size_t values_ = 0;
};

}  // namespace record_json_detail

template <class T>
class RecordFields {
 public:
  using Error = std::optional<std::string>;

  RecordFields& Int(std::string name, std::int32_t T::*member) {
    return Add(std::move(name),
               [member](std::string& out, const T& r) { record_json_detail::AppendInt(out, r.*member); },
               [member](const OrderedJson& v, T& r) {
                 return record_json_detail::ReadInt(v, r.*member);
               });
  }
  RecordFields& Bool(std::string name, bool T::*member) {
    return Add(std::move(name),
               [member](std::string& out, const T& r) { out += r.*member ? "true" : "false"; },
               [member](const OrderedJson& v, T& r) {
                 return record_json_detail::ReadBool(v, r.*member);
               });
  }
  RecordFields& Float(std::string name, float T::*member) {
    return Add(std::move(name),
               [member](std::string& out, const T& r) { record_json_detail::AppendFloat(out, r.*member); },
               [member](const OrderedJson& v, T& r) {
                 return record_json_detail::ReadFloat(v, r.*member);
               });
  }
  template <class R>
  RecordFields& Record(std::string name, R T::*member, RecordFields<R> fields) {
    return Add(std::move(name),
               [member, fields](std::string& out, const T& r) { fields.Write(out, r.*member); },
               [member, fields](const OrderedJson& v, T& r) { return fields.Apply(v, r.*member); });
  }
  template <class E>
  RecordFields& List(std::string name, std::vector<E> T::*member, RecordFields<E> fields) {
    return Add(
        std::move(name),
        [member, fields](std::string& out, const T& r) {
          out += '[';
          bool first = true;
          for (const E& e : r.*member) {
            if (!first) out += ',';
            first = false;
            fields.Write(out, e);
          }
          out += ']';
        },
        [member, fields](const OrderedJson& v, T& r) -> Error {
          if (!v.is_array()) return "expected an array";
          std::vector<E> list;
          list.reserve(v.size());
          for (std::size_t i = 0; i < v.size(); ++i) {
            E element{};
            if (Error e = fields.Apply(v[i], element)) return "[" + std::to_string(i) + "]" + *e;
            list.push_back(std::move(element));
          }
          r.*member = std::move(list);
          return std::nullopt;
        });
  }

  // Appends the record as one compact object, keys in the order the fields were added.
  void Write(std::string& out, const T& record) const {
    out += '{';
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (i) out += ',';
      out += fields_[i].quotedKey;
      fields_[i].write(out, record);
    }
    out += '}';
  }

  // Applies in place; on error the record may be partly changed (ApplyJsonText is not).
  // The error reads as a path and a reason: ".skinData.Skin[2].prize: expected an integer".
  Error Apply(const OrderedJson& object, T& record) const {
    if (!object.is_object()) return std::string(": expected an object");
    for (const Field& f : fields_) {
      auto it = object.find(f.name);
      if (it == object.end()) continue;
      if (Error e = f.read(*it, record)) {
        // Nested errors already start with their path (".x", "[i]") or ": reason".
        bool nested = !e->empty() && (e->front() == '.' || e->front() == '[' || e->front() == ':');
        return "." + f.name + (nested ? "" : ": ") + *e;
      }
    }
    return std::nullopt;
  }

 private:
  struct Field {
    std::string name;
    std::string quotedKey;  // "name": as written
    std::function<void(std::string&, const T&)> write;
    std::function<Error(const OrderedJson&, T&)> read;
  };

  // Field names are identifiers: they need no escaping in the written text.
  template <class W, class R>
  RecordFields& Add(std::string name, W write, R read) {
    std::string quoted = "\"" + name + "\":";
    fields_.push_back(Field{std::move(name), std::move(quoted), std::move(write), std::move(read)});
    return *this;
  }

  std::vector<Field> fields_;
};

// Compact text: no spaces, no line breaks.
template <class T>
std::string ToJsonText(const RecordFields<T>& fields, const T& record) {
  std::string out;
  out.reserve(1024);
  fields.Write(out, record);
  return out;
}

// Parses text and applies it over record, all or nothing. Returns the reason on failure.
template <class T>
std::optional<std::string> ApplyJsonText(const RecordFields<T>& fields, std::string_view text,
                                         T& record) {
  record_json_detail::BoundedJsonCheck check;
  if (!OrderedJson::sax_parse(text.begin(), text.end(), &check)) {
    return check.error ? *check.error : std::string("not valid JSON");
  }
  OrderedJson parsed = OrderedJson::parse(text.begin(), text.end(), nullptr,
                                          /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::string("not valid JSON");
  if (!parsed.is_object()) return std::string("JSON is not an object");
  T updated = record;
  if (auto error = fields.Apply(parsed, updated)) return "JSON field " + error->substr(1);
  record = std::move(updated);
  return std::nullopt;
}

}  // namespace engine
