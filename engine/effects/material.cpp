/*
 * Stores material parameters in one table per value kind and decides when a renderer gets its own
 * material. Names are hashed to ids, and both the named and the id calls end in the same linear
 * search by id. A renderer tracks with one flag whether its material may be changed without
 * affecting other holders.
 */
#include <algorithm>

#include "engine/effects/effects.h"
#include "engine/log/log.h"

namespace engine {

Texture::Texture(std::string name, int width, int height)
    : name_(std::move(name)), width_(std::max(width, 1)), height_(std::max(height, 1)) {}

namespace {

// Rounds down between sizes, so 31 gives 24, but a request from 1 to 23 gives 16, so a small one
// still gets a depth buffer.
int SupportedDepth(int requested) {
  if (requested <= 0) return 0;
  if (requested < 24) return 16;
  if (requested < 32) return 24;
  return 32;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format, std::string name)
    : Texture(std::move(name), width, height),
      requestedDepth_(depthBits),
      depth_(SupportedDepth(depthBits)),
      format_(format) {}

int ShaderProperty::ToId(std::string_view name) {
  // 32-bit FNV-1a.
  std::uint32_t h = 2166136261u;
  // Reading bytes as unsigned keeps values above 127 from sign-extending into the upper bits of
  // the hash, which would change the ids of non-ASCII names.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  // Ids with the top bit set come out negative, so a negative id is valid and cannot serve as a
  // "not found" mark.
  return static_cast<int>(h);
}

Material::Material(std::string name, std::string shader) : name(std::move(name)), shader(std::move(shader)) {}

template <class T>
const Material::Param<T>* Material::Find(const std::vector<Param<T>>& table, int id) {
  for (const auto& p : table)
    if (p.id == id) return &p;
  return nullptr;
}

// Overwrites the entry with this id or appends a new one, so a table holds an id at most once.
// Clashes are looked for within this table only: a float and a colour may share a name.
template <class T>
void Material::Set(std::vector<Param<T>>& table, int id, std::string_view paramName, T value) {
  for (auto& p : table)
    if (p.id == id) {
      // Only two known, different names count as a clash; a call by id passes an empty name and
      // overwrites the value unchecked.
      if (!paramName.empty() && !p.name.empty() && p.name != paramName) {
        Log::Error("material '" + name + "': parameter '" + std::string(paramName) + "' has the id of '" + p.name +
                   "'; not set");
        return;
      }
      // An entry first set by id takes its name from the first call that gives one.
      if (p.name.empty()) p.name = std::string(paramName);
      p.value = std::move(value);
      return;
    }
  table.push_back({id, std::string(paramName), std::move(value)});
}

void Material::SetFloat(std::string_view param, float value) { Set(floats_, ShaderProperty::ToId(param), param, value); }
void Material::SetFloat(int id, float value) { Set(floats_, id, {}, value); }
float Material::GetFloat(std::string_view param) const { return GetFloat(ShaderProperty::ToId(param)); }
float Material::GetFloat(int id) const {
  const auto* p = Find(floats_, id);
  return p ? p->value : 0.f;
}
// Tells a float set to 0 from one never set, which GetFloat cannot.
bool Material::HasFloat(std::string_view param) const { return Find(floats_, ShaderProperty::ToId(param)) != nullptr; }

void Material::SetColor(std::string_view param, Vec4 value) { Set(colors_, ShaderProperty::ToId(param), param, value); }
void Material::SetColor(int id, Vec4 value) { Set(colors_, id, {}, value); }
Vec4 Material::GetColor(std::string_view param) const { return GetColor(ShaderProperty::ToId(param)); }
Vec4 Material::GetColor(int id) const {
  const auto* p = Find(colors_, id);
  return p ? p->value : Vec4(0.f);
}

// A null texture is stored like any other value: the entry stays and ParameterNames still lists
// it.
void Material::SetTexture(std::string_view param, std::shared_ptr<Texture> texture) {
  Set(textures_, ShaderProperty::ToId(param), param, std::move(texture));
}
void Material::SetTexture(int id, std::shared_ptr<Texture> texture) { Set(textures_, id, {}, std::move(texture)); }
std::shared_ptr<Texture> Material::GetTexture(std::string_view param) const {
  return GetTexture(ShaderProperty::ToId(param));
}
std::shared_ptr<Texture> Material::GetTexture(int id) const {
  const auto* p = Find(textures_, id);
  return p ? p->value : nullptr;
}
std::string Material::GetTextureName(std::string_view param) const {
  auto t = GetTexture(param);
  return t ? t->name() : std::string();
}

void Material::SetMatrix(std::string_view param, const Mat4& value) {
  Set(matrices_, ShaderProperty::ToId(param), param, value);
}
void Material::SetMatrix(int id, const Mat4& value) { Set(matrices_, id, {}, value); }
Mat4 Material::GetMatrix(std::string_view param) const { return GetMatrix(ShaderProperty::ToId(param)); }
Mat4 Material::GetMatrix(int id) const {
  const auto* p = Find(matrices_, id);
  return p ? p->value : Mat4(1.f);
}

// Lists floats, colours, textures, then matrices, each in the order first set. A name used in two
// tables appears twice, and an entry without a name shows as "#" and its id.
std::vector<std::string> Material::ParameterNames() const {
  std::vector<std::string> out;
  auto add = [&](const auto& table) {
    for (const auto& p : table) out.push_back(p.name.empty() ? "#" + std::to_string(p.id) : p.name);
  };
  add(floats_);
  add(colors_);
  add(textures_);
  add(matrices_);
  return out;
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  // Clearing the flag makes the next material() call copy again, even if the same material is set
  // back.
  ownsCopy_ = false;
}

void Renderer::setMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  ownsCopy_ = material_ != nullptr;
}

std::shared_ptr<Material> Renderer::material() {
  if (material_ && !ownsCopy_) {
    // The copy has its own parameter tables but points to the same textures. It replaces
    // material_, so later calls return it and sharedMaterial() gives it too.
    auto copy = std::make_shared<Material>(*material_);
    copy->name += " (Instance)";
    material_ = std::move(copy);
    ownsCopy_ = true;
  }
  return material_;
}

}  // namespace engine
