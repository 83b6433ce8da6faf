#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vortelle::app {

// The directory of the demo show that comes with the program. An installed program finds it from
// where the program itself is (../share/vortelle/demo beside its bin/), so an installed tree still
// finds it after being moved as a whole. A program that still sits where it was built finds the
// source tree's examples/demo instead. Empty when neither holds the show; `looked_in` then names
// the places looked in.
std::optional<std::filesystem::path> FindDemoDirectory(std::string* looked_in);

}  // namespace vortelle::app
