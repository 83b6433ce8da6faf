#include "app/demo_directory.hpp"

#include <system_error>
#include <vector>

// The build sets these: where the demo is installed relative to the installed program, and for the
// program in its build tree, the directory it is built in and the source tree's demo.
#ifndef VORTELLE_DEMO_FROM_PROGRAM
#define VORTELLE_DEMO_FROM_PROGRAM "../share/vortelle/demo"
#endif

namespace vortelle::app {

std::optional<std::filesystem::path> FindDemoDirectory(std::string* looked_in) {
  namespace fs = std::filesystem;
  std::error_code error;
  // The kernel's own record of the running program: absolute, and with symbolic links resolved,
  // so a link to the program in another bin/ still leads to the installation it belongs to.
  const fs::path program_dir = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) {
    *looked_in = "nowhere: the program cannot tell where it is (/proc/self/exe)";
    return std::nullopt;
  }
  std::vector<fs::path> places = {(program_dir / VORTELLE_DEMO_FROM_PROGRAM).lexically_normal()};
#if defined(VORTELLE_BUILD_PROGRAM_DIR) && defined(VORTELLE_SOURCE_DEMO_DIR)
  if (fs::equivalent(program_dir, VORTELLE_BUILD_PROGRAM_DIR, error)) {
    places.emplace_back(VORTELLE_SOURCE_DEMO_DIR);
  }
#endif
  looked_in->clear();
  for (const fs::path& place : places) {
    if (fs::is_regular_file(place / "VORTELLE.SPT", error)) return place;
    *looked_in += (looked_in->empty() ? "" : " and ") + place.string();
  }
  return std::nullopt;
}

}  // namespace vortelle::app
