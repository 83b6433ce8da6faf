#pragma once

#include <string>

namespace vortelle::app {

// What --version says: the player's version and the libraries it was built with.
std::string VersionText();

}  // namespace vortelle::app
