#pragma once
// DebugGui: the immediate-mode debug text box. Behaviours draw boxes in OnGUI; the window app
// paints them over the game, and the headless runner prints them when a script says `dump`.
#include <string>
#include <vector>

namespace engine {

class DebugGui {
 public:
  void Box(std::string text) { boxes_.push_back(std::move(text)); }
  const std::vector<std::string>& boxes() const { return boxes_; }

 private:
  std::vector<std::string> boxes_;
};

}  // namespace engine
