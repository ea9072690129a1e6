#pragma once
// Reading the plain values of scene files: vectors, colours, field values by their kind, and
// materials. Internal to scene/.
#include <memory>
#include <optional>
#include <string>

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/fields.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"

namespace engine {
class Material;
}

namespace scene {

// [x, y, z] of finite numbers.
std::optional<engine::Vec3> ReadVec3(const nlohmann::json& value, std::string& error);
// [x, y] of finite numbers.
std::optional<engine::Vec2> ReadVec2(const nlohmann::json& value, std::string& error);
// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
std::optional<glm::vec4> ReadColor(const nlohmann::json& value, std::string& error);
// A finite number.
std::optional<float> ReadFloat(const nlohmann::json& value, std::string& error);

// A value for a field of a plain kind (bool, int, float, string, Vec3). An int also takes a
// layer mask { "layers": [names] }.
std::optional<engine::FieldValue> ReadPlainValue(engine::FieldKind kind, const nlohmann::json& value,
                                                 const engine::Layers& layers, std::string& error);

// { "color": colour, "shader": name, "floats": {name: number}, "colors": {name: colour} };
// "color" is the "_Color" parameter.
std::shared_ptr<engine::Material> MakeMaterial(const std::string& name, const nlohmann::json& value,
                                               std::string& error);

}  // namespace scene
