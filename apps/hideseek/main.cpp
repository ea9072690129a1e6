// hideseek: the game's executable. `--headless` runs go to the headless runner; every other
// run opens the window app.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "apps/hideseek/game_binding.h"
#include "apps/runner/runner.h"
#include "apps/window/window_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const runner::GameBinding game = hideseek::GameBinding();
  if (std::find(args.begin(), args.end(), "--headless") != args.end())
    return runner::RunApp(args, game, std::cout, std::cerr);
  return window::RunWindowApp(args, game.buildScene, std::cout, std::cerr);
}
