#include "app/demo_directory.hpp"

#include <string>
#include <system_error>
#include <vector>

// The build sets these: where the demo is installed relative to the installed program, and for the
// program in its build tree, the directory it is built in and the source tree's demo.
#ifndef VORTELLE_DEMO_FROM_PROGRAM
#define VORTELLE_DEMO_FROM_PROGRAM "../share/vortelle/demo"
#endif

namespace vortelle::app {

platform::Result<std::filesystem::path> FindDemoDirectory() {
  namespace fs = std::filesystem;
  std::error_code error;
  // The kernel's own record of the running program: absolute, and with symbolic links resolved,
  // so a link to the program in another bin/ still leads to the installation it belongs to.
  const fs::path program_dir = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) {
    return platform::Error{"the demo show is not there (looked nowhere: the program cannot tell "
                           "where it is from /proc/self/exe)"};
  }
  std::vector<fs::path> places = {(program_dir / VORTELLE_DEMO_FROM_PROGRAM).lexically_normal()};
#if defined(VORTELLE_BUILD_PROGRAM_DIR) && defined(VORTELLE_SOURCE_DEMO_DIR)
  if (fs::equivalent(program_dir, VORTELLE_BUILD_PROGRAM_DIR, error)) {
    places.emplace_back(VORTELLE_SOURCE_DEMO_DIR);
  }
#endif
  std::string looked_in;
  for (const fs::path& place : places) {
    if (fs::is_regular_file(place / "VORTELLE.SPT", error)) return place;
    looked_in += (looked_in.empty() ? "" : " and ") + place.string();
  }
  return platform::Error{"the demo show is not there (looked in " + looked_in + ")"};
}

}  // namespace vortelle::app
