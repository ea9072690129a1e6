#pragma once
// Layers: the 32 object layers and their names. A layer mask has bit n set for layer n.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  Layers() {
    names_[0] = "Default";
    names_[2] = "Ignore Raycast";
    names_[5] = "UI";
  }
  // Names a layer; an index outside 0-31 is ignored.
  void Define(int index, std::string name) {
    if (index >= 0 && index < 32) names_[index] = std::move(name);
  }
  // -1 for an unknown name.
  int NameToLayer(std::string_view name) const {
    for (int i = 0; i < 32; ++i)
      if (!names_[i].empty() && names_[i] == name) return i;
    return -1;
  }
  std::string_view LayerToName(int index) const {
    return index >= 0 && index < 32 ? std::string_view(names_[index]) : std::string_view();
  }
  // Unknown names add nothing.
  std::uint32_t GetMask(std::initializer_list<std::string_view> names) const {
    std::uint32_t mask = 0;
    for (auto n : names)
      if (int i = NameToLayer(n); i >= 0) mask |= 1u << i;
    return mask;
  }

 private:
  std::array<std::string, 32> names_;
};

}  // namespace engine
