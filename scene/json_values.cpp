/*
 * Turns JSON values from scene files into floats, vectors, colours, plain field values and
 * materials. Each public reader returns an empty result on failure and puts the reason in error;
 * on success error is left untouched, so test the result and not the text. Floats, vector parts
 * and colour arrays go through Number, and MakeMaterial builds on ReadColor and ReadFloat. Nothing
 * is kept between calls.
 */
#include "scene/json_values.h"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/effects/effects.h"

namespace scene {

using nlohmann::json;

namespace {

// Gives no message of its own, so each caller can say which shape it wanted.
std::optional<float> Number(const json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return static_cast<float>(d);
}

// Takes either case, so 'f' and 'F' both give 5 + 10 = 15; -1 marks a character that is not a hex
// digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<float> ReadFloat(const json& value, std::string& error) {
  if (auto n = Number(value)) return n;
  error = "wants a number, got " + value.dump();
  return std::nullopt;
}

std::optional<engine::Vec3> ReadVec3(const json& value, std::string& error) {
  if (value.is_array() && value.size() == 3) {
    auto x = Number(value[0]), y = Number(value[1]), z = Number(value[2]);
    if (x && y && z) return engine::Vec3(*x, *y, *z);
  }
  error = "wants [x, y, z], got " + value.dump();
  return std::nullopt;
}

std::optional<engine::Vec2> ReadVec2(const json& value, std::string& error) {
  if (value.is_array() && value.size() == 2) {
    auto x = Number(value[0]), y = Number(value[1]);
    if (x && y) return engine::Vec2(*x, *y);
  }
  error = "wants [x, y], got " + value.dump();
  return std::nullopt;
}

std::optional<glm::vec4> ReadColor(const json& value, std::string& error) {
  if (value.is_string()) {
    const std::string s = value.get<std::string>();
    // Seven characters are # and three pairs, nine add an alpha pair. These lengths also keep s[2
    // + 2 * i] inside the string: with nine, the last pass reads s[7] and s[8].
    if (s.size() == 7 || s.size() == 9) {
      if (s[0] == '#') {
        // Alpha starts at 1, so a colour given without it is opaque.
        float c[4] = {1, 1, 1, 1};
        bool ok = true;
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
          const int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
          // A pair maps 0..255 onto 0..1: "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about
          // 0.502.
          if (hi < 0 || lo < 0) ok = false;
          else c[i] = static_cast<float>(hi * 16 + lo) / 255.f;
        }
        if (ok) return glm::vec4(c[0], c[1], c[2], c[3]);
      }
    }
  } else if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    float c[4] = {1, 1, 1, 1};
    bool ok = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
      auto n = Number(value[i]);
      // Out-of-range parts are refused, not clamped, so [255, 0, 0] is an error and not red.
      if (!n || *n < 0.f || *n > 1.f) ok = false;
      else c[i] = *n;
    }
    if (ok) return glm::vec4(c[0], c[1], c[2], c[3]);
  }
  error = "wants a colour ([r, g, b, a] in 0..1 or \"#rrggbbaa\"), got " + value.dump();
  return std::nullopt;
}

std::optional<engine::FieldValue> ReadPlainValue(engine::FieldKind kind, const json& value,
                                                 const engine::Layers& layers, std::string& error) {
  switch (kind) {
    case engine::FieldKind::Bool:
      if (value.is_boolean()) return engine::FieldValue(value.get<bool>());
      error = "wants true or false, got " + value.dump();
      return std::nullopt;
    case engine::FieldKind::Int:
      if (value.is_number_integer()) return engine::FieldValue(value.get<std::int64_t>());
      if (value.is_number_float()) {
        const double d = value.get<double>();
        // Accepts a whole number written as a float: 3.0 becomes 3, 3.5 is refused. The bound lies
        // just under 2^53, below which a double holds whole numbers exactly.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9e15)
          return engine::FieldValue(static_cast<std::int64_t>(d));
      }
      // A layer mask must have "layers" as its sole key.
      if (value.is_object() && value.size() == 1 && value.contains("layers") && value["layers"].is_array()) {
        std::int64_t mask = 0;
        for (const json& name : value["layers"]) {
          const int index = name.is_string() ? layers.NameToLayer(name.get<std::string>()) : -1;
          if (index < 0) {
            error = "unknown layer " + name.dump() + " in a layer mask";
            return std::nullopt;
          }
          // Layers 0 and 3 give 1 | 8 = 9. A repeated name changes nothing, and an empty array
          // gives 0.
          mask |= std::int64_t{1} << index;
        }
        return engine::FieldValue(mask);
      }
      error = "wants a whole number, got " + value.dump();
      return std::nullopt;
    case engine::FieldKind::Float:
      // The value passes through float first, so 0.1 is stored as the nearest float widened back
      // to double.
      if (auto n = Number(value)) return engine::FieldValue(static_cast<double>(*n));
      error = "wants a number, got " + value.dump();
      return std::nullopt;
    case engine::FieldKind::String:
      if (value.is_string()) return engine::FieldValue(value.get<std::string>());
      error = "wants a string, got " + value.dump();
      return std::nullopt;
    case engine::FieldKind::Vec3:
      if (auto v = ReadVec3(value, error)) return engine::FieldValue(*v);
      return std::nullopt;
    default:
      error = "is a reference, not a plain value";
      return std::nullopt;
  }
}

std::shared_ptr<engine::Material> MakeMaterial(const std::string& name, const json& value, std::string& error) {
  if (!value.is_object()) {
    error = "wants { \"color\": ..., \"shader\": ... }, got " + value.dump();
    return nullptr;
  }
  auto material = std::make_shared<engine::Material>(name, "lit");
  for (auto& [key, v] : value.items()) {
    if (key == "color") {
      auto c = ReadColor(v, error);
      if (!c) return nullptr;
      // "color" is shorthand for the "_Color" parameter. Keys are visited in sorted order, so a
      // "_Color" under "colors" is set after this one.
      material->SetColor("_Color", *c);
    } else if (key == "shader") {
      if (!v.is_string()) {
        error = "\"shader\" wants a name";
        return nullptr;
      }
      material->shader = v.get<std::string>();
    } else if (key == "floats" && v.is_object()) {
      for (auto& [param, n] : v.items()) {
        auto f = ReadFloat(n, error);
        if (!f) return nullptr;
        material->SetFloat(param, *f);
      }
    } else if (key == "colors" && v.is_object()) {
      for (auto& [param, c] : v.items()) {
        auto colour = ReadColor(c, error);
        if (!colour) return nullptr;
        material->SetColor(param, *colour);
      }
    } else if (key.rfind("//", 0) != 0) {
      error = "unknown key '" + key + "'";
      return nullptr;
    }
  }
  return material;
}

}  // namespace scene
