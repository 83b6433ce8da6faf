// The DOS services over a folder held in memory answer every name as they answer it over the
// same folder on the disk.
#include "platform/memory_tree.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.hpp"
#include "support/temp_directory.hpp"

namespace vortelle::platform {
namespace {

namespace fs = std::filesystem;

// What the DOS services make of a name, with the root's path written as ROOT.
std::string Answer(const Dos& dos, const std::ostringstream& err, std::string_view name) {
  std::string answer = "size " + std::to_string(dos.FindFileSize(name));
  const Result<std::vector<uint8_t>> bytes = dos.ReadFile(name, 100);
  answer += bytes ? ", reads " + std::string(bytes->begin(), bytes->end())
                  : ", fails: " + bytes.error().message;
  const Result<DosPlace> place = dos.PlaceOf(name);
  if (!place) answer += ", place: " + place.error().message;
  answer += ", said: " + err.str();
  for (size_t at; (at = answer.find(dos.Root().string())) != std::string::npos;) {
    answer.replace(at, dos.Root().string().size(), "ROOT");
  }
  return answer;
}

TEST(MemoryTree, TheDosServicesAnswerAsForTheSameFolderOnTheDisk) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"TOP.PCX", "top"},
      {"SHOW/Sun.pcx", "sun"},
      {"SHOW/SUN.PCX", "SUN"},  // the exact name wins over the one that differs in case
      {"SHOW/Pics/Moon.pcx", "moon"},
  };
  testing::TempDirectory disk;
  auto memory = std::make_shared<MemoryTree>("/shows/show.zip");
  for (const auto& [path, text] : files) {
    fs::create_directories((disk.path() / path).parent_path());
    disk.Write(path, text);
    ASSERT_TRUE(memory->AddFile(path, {text.begin(), text.end()}));
  }
  fs::create_directories(disk.path() / "SHOW/EMPTY");
  ASSERT_TRUE(memory->AddDirectory("SHOW/EMPTY"));

  for (const char* name :
       {"SUN.PCX", "sun.pcx", "Sun.pcx", "PICS\\MOON.PCX", "pics/moon.pcx", "C:PICS\\MOON.PCX",
        "..\\TOP.PCX", "C:\\TOP.PCX", "\\top.pcx", "C:\\SHOW\\PICS\\..\\SUN.PCX", "..\\..\\TOP.PCX",
        "PICS", "EMPTY\\", "NONE.PCX", "NONE\\X.PCX", "C:\\NONE\\X.PCX", "SUN.PCX\\X", "",
        "A\x1B.PCX"}) {
    std::ostringstream disk_err, memory_err;
    const Dos on_disk(disk.path() / "SHOW", Dos::kDefaultFreeMemory, disk.path(), &disk_err);
    const Dos in_memory("/shows/show.zip/SHOW", Dos::kDefaultFreeMemory, {}, &memory_err, memory);
    EXPECT_EQ(Answer(in_memory, memory_err, name), Answer(on_disk, disk_err, name)) << name;
  }
}

TEST(MemoryTree, ANameIsAFileOrAFolderNotBoth) {
  MemoryTree tree("/x.zip");
  ASSERT_TRUE(tree.AddFile("A/B.PCX", {1, 2}));
  EXPECT_EQ(tree.AddFile("A", {}).error().message, "A is a file and a folder");
  EXPECT_EQ(tree.AddFile("A/B.PCX/C", {}).error().message, "A/B.PCX is a file and a folder");
  EXPECT_EQ(tree.AddFile("A/B.PCX", {}).error().message, "A/B.PCX is there twice");
  EXPECT_FALSE(tree.AddFile("A/../B", {}));
  EXPECT_EQ(tree.Files(), std::vector<std::string>{"A/B.PCX"});
  EXPECT_EQ(tree.TotalBytes(), 2u);
  // Nothing outside the root is in the tree, whatever the disk holds there.
  EXPECT_EQ(tree.KindOf("/x.zip/.."), MemoryTree::Kind::None);
  EXPECT_EQ(tree.KindOf("/"), MemoryTree::Kind::None);
}

}  // namespace
}  // namespace vortelle::platform
