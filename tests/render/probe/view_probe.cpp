// render_view_probe: the window app playing the view-area test scene. Takes the window app's
// arguments.
#include <iostream>
#include <string>
#include <vector>

#include "apps/window/window_app.h"
#include "tests/render/probe/view_scene.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return window::RunWindowApp(args, viewdemo::BuildViewScene, std::cout, std::cerr);
}
