// render_window_probe: the window app playing the renderer's test scene, for the window test
// and for looking at the renderer by hand. Takes the window app's arguments.
#include <iostream>
#include <string>
#include <vector>

#include "apps/window/window_app.h"
#include "tests/render/probe/demo_scene.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return window::RunWindowApp(args, demo::BuildDemoScene, std::cout, std::cerr);
}
