// The source tree's layers point one way only: each folder may include the folders listed for it
// here and nothing else. The build enforces most of this through the libraries each layer links;
// this check also catches a header-only include that the linker never sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vortelle {
namespace {

namespace fs = std::filesystem;

// The folder a file or an include belongs to: its first path component, or the first two for the
// hosts' own folders (hosts/headless, hosts/window, ...).
std::string LayerOf(const std::string& path) {
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return {};
  std::string first = path.substr(0, slash);
  if (first != "hosts") return first;
  const size_t second = path.find('/', slash + 1);
  if (second == std::string::npos) return first;
  return path.substr(0, second);
}

// Which folders each folder may include, besides itself. Every hosts/<kind> folder may use
// hosts and platform.
const std::map<std::string, std::set<std::string>>& AllowedIncludes() {
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"app",
       {"check", "runner", "hosts", "hosts/headless", "hosts/recorder", "hosts/window", "hosts/web",
        "platform"}},
      {"check", {"runner", "images", "text", "transitions", "draw", "gfx", "show", "platform"}},
      {"runner", {"images", "text", "transitions", "draw", "gfx", "show", "platform"}},
      {"images", {"gfx", "show", "platform"}},
      {"text", {"gfx", "show", "platform"}},
      {"transitions", {"gfx", "show", "platform"}},
      {"draw", {"gfx", "show", "platform"}},
      {"gfx", {"show", "platform"}},
      {"show", {"platform"}},
      {"platform", {}},
      {"hosts", {"platform"}},
  };
  return allowed;
}

bool Allowed(const std::string& from, const std::string& to) {
  if (from == to) return true;
  if (from.rfind("hosts/", 0) == 0) return to == "hosts" || to == "platform";
  auto it = AllowedIncludes().find(from);
  return it != AllowedIncludes().end() && it->second.count(to) > 0;
}

TEST(Layers, EveryIncludePointsDown) {
  const fs::path src = fs::path(VORTELLE_SOURCE_DIR) / "src";
  std::vector<std::string> wrong;
  size_t files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
    ++files;
    const std::string file = fs::relative(entry.path(), src).generic_string();
    const std::string from = LayerOf(file);
    ASSERT_TRUE(from == "app" || from.rfind("hosts", 0) == 0 || AllowedIncludes().count(from))
        << file << " is in a folder that has no place in the layers";
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string directive = "#include \"";
      if (line.rfind(directive, 0) != 0) continue;
      const std::string target =
          line.substr(directive.size(), line.find('"', directive.size()) - directive.size());
      const std::string to = LayerOf(target);
      if (!to.empty() && !Allowed(from, to)) {
        wrong.push_back("src/" + file + ":" + std::to_string(number) + ": " + from + " -> " + to +
                        " (" + target + ")");
      }
    }
  }
  EXPECT_GT(files, 0u);
  std::string list;
  for (const std::string& w : wrong) list += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << "includes against the layers:" << list;
}

}  // namespace
}  // namespace vortelle
