// The source tree's layers point one way only: each folder may include the folders that
// src/layers.txt lists for it and nothing else. The build enforces most of this through the
// libraries each layer links; this check also catches a header-only include that the linker never
// sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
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

// Which folders each folder may include, besides itself: the table of src/layers.txt, the one
// the build links the layers by.
const std::map<std::string, std::set<std::string>>& AllowedIncludes() {
  static const std::map<std::string, std::set<std::string>> allowed = [] {
    std::map<std::string, std::set<std::string>> table;
    std::ifstream in(fs::path(VORTELLE_SOURCE_DIR) / "src" / "layers.txt");
    std::string line;
    while (std::getline(in, line)) {
      const size_t colon = line.find(':');
      if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
      std::set<std::string>& uses = table[line.substr(0, colon)];
      std::istringstream words(line.substr(colon + 1));
      for (std::string word; words >> word;) uses.insert(word);
    }
    return table;
  }();
  return allowed;
}

bool Allowed(const std::string& from, const std::string& to) {
  if (from == to) return true;
  auto it = AllowedIncludes().find(from);
  return it != AllowedIncludes().end() && it->second.count(to) > 0;
}

TEST(Layers, TheTableHasTheLayersOfTheBuild) {
  for (const char* layer : {"platform", "show", "gfx", "runner", "check", "hosts", "app"}) {
    EXPECT_EQ(AllowedIncludes().count(layer), 1u) << layer;
  }
  // The checker sits above the interpreter it reads scripts through, and nothing below uses it.
  EXPECT_EQ(AllowedIncludes().at("check").count("runner"), 1u);
  for (const auto& [layer, uses] : AllowedIncludes()) {
    if (layer != "app") {
      EXPECT_EQ(uses.count("check"), 0u) << layer;
    }
  }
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
    ASSERT_TRUE(AllowedIncludes().count(from))
        << file << " is in a folder that has no place in src/layers.txt";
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
