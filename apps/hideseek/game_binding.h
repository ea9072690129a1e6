#pragma once
// The game as the runner and the window app see it: how to build its scene from the assets,
// how a script reads a field of its progress record, what a dump shows of it, and its
// autoplay bot (autoplay.h).
#include <string>

#include "apps/runner/script.h"

namespace hideseek {

// `assetsDir` empty: the usual assets folder (see scene::AssetsDirectory).
runner::GameBinding GameBinding(const std::string& assetsDir = {});

}  // namespace hideseek
