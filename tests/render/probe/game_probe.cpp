// render_game_probe: the window app playing the game's scene (the scene the game will play
// once the executable switches to it), for the window test and the README's screenshots.
#include <iostream>
#include <string>
#include <vector>

#include "apps/window/window_app.h"
#include "engine/core/world.h"
#include "scene/scene.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return window::RunWindowApp(
      args, [](engine::World& world) { scene::BuildGameScene(world, scene::AssetsDirectory()); }, std::cout,
      std::cerr);
}
