#pragma once

#include <filesystem>

#include "platform/result.hpp"

namespace vortelle::app {

// The directory of the demo show that comes with the program. An installed program finds it from
// where the program itself is (../share/vortelle/demo beside its bin/), so an installed tree still
// finds it after being moved as a whole. A program that still sits where it was built finds the
// source tree's examples/demo instead. When neither holds the show, the error names the places
// looked in.
platform::Result<std::filesystem::path> FindDemoDirectory();

}  // namespace vortelle::app
