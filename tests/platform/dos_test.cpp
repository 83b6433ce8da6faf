#include "platform/dos.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace vortelle {
namespace {

namespace fs = std::filesystem;
using platform::Dos;
using platform::DosError;

// A small tree in mixed case, as files copied from a DOS disk to a Unix file system often are:
//   Pics/Sub/Photo.pcx (10 bytes), readme.TXT (3 bytes), Data/ (a directory), show/ (the
//   current directory of the show).
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) /
            ("dos_test_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Pics" / "Sub");
    fs::create_directories(root_ / "Data");
    fs::create_directories(root_ / "show");
    Write(root_ / "Pics" / "Sub" / "Photo.pcx", "0123456789");
    Write(root_ / "readme.TXT", "abc");
  }
  void TearDown() override { fs::remove_all(root_); }

  static void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }

  fs::path root_;
};

TEST_F(DosTest, NamesResolveCaseInsensitivelyComponentByComponent) {
  Dos dos(root_);
  for (const char* name :
       {"PICS\\SUB\\PHOTO.PCX", "pics/sub/photo.pcx", "Pics\\Sub/Photo.pcx",
        "C:PICS\\SUB\\PHOTO.PCX", ".\\PICS\\.\\SUB\\PHOTO.PCX", "PICS\\\\SUB\\PHOTO.PCX"}) {
    EXPECT_EQ(dos.FindFileSize(name), 10) << name;
  }
  EXPECT_EQ(dos.FindFileSize("README.TXT"), 3);
  // ".." climbs from the current directory however it is spelled, trailing separator included,
  // as far as the root.
  for (const fs::path& current : {root_ / "show", root_ / "show" / ""}) {
    Dos from_show(current, Dos::kDefaultFreeMemory, root_);
    EXPECT_EQ(from_show.FindFileSize("..\\README.TXT"), 3) << current;
    EXPECT_EQ(from_show.FindFileSize("..\\PICS\\SUB\\..\\..\\README.TXT"), 3) << current;
  }
}

TEST_F(DosTest, FindFileSizeMatchesOnlyRegularFiles) {
  Dos dos(root_);
  for (const char* name :
       {"", "DATA", "PICS\\SUB", "NOPE.PCX", "PICS\\NOPE\\PHOTO.PCX", "README.TXT\\X", "\\"}) {
    EXPECT_EQ(dos.FindFileSize(name), -1) << name;
  }
}

TEST_F(DosTest, AMissingDirectoryIsPathNotFoundAndAMissingFileIsFileNotFound) {
  Dos dos(root_);
  struct Case {
    const char* name;
    DosError error;
  };
  const Case cases[] = {
      {"PICS\\NOPE.PCX", DosError::FileNotFound},
      {"NOPE\\PHOTO.PCX", DosError::PathNotFound},
      {"PICS\\NOPE\\PHOTO.PCX", DosError::PathNotFound},
      {"README.TXT\\PHOTO.PCX", DosError::PathNotFound},  // a file is no directory
      {"", DosError::FileNotFound},
  };
  for (const Case& c : cases) {
    auto bytes = dos.ReadFile(c.name, 100);
    ASSERT_FALSE(bytes.ok()) << c.name;
    EXPECT_EQ(bytes.error().dos, c.error) << c.name;
  }
  EXPECT_STREQ(platform::DosErrorMessage(DosError::FileNotFound), "File not found");
  EXPECT_STREQ(platform::DosErrorMessage(DosError::PathNotFound), "Path not found");
}

TEST_F(DosTest, ReadFileReadsUpToTheLimitAndRefusesDirectories) {
  Dos dos(root_);
  auto bytes = dos.ReadFile("pics\\sub\\PHOTO.PCX", 4);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "0123");
  bytes = dos.ReadFile("README.TXT", 100);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(bytes->size(), 3u);
  auto directory = dos.ReadFile("DATA", 100);
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().dos, DosError::AccessDenied);
}

// The drive is rooted at a folder: names with a drive and a '\\', or a leading '\\', start there;
// ".." and symbolic links stay inside it; a link within it is followed like the entry it names.
TEST_F(DosTest, NamesStayInsideTheRoot) {
  fs::create_symlink(root_ / "Pics", root_ / "show" / "Album");      // inside the root
  fs::create_symlink(root_ / "readme.TXT", root_ / "show" / "Out");  // outside the show
  fs::create_symlink("nowhere", root_ / "show" / "Dangling");
  Write(root_ / "show" / "Own.txt", "1234");
  std::ostringstream reasons;
  const Dos show_only(root_ / "show", Dos::kDefaultFreeMemory, {}, &reasons);
  const Dos widened(root_ / "show", Dos::kDefaultFreeMemory, root_, &reasons);
  struct Case {
    const char* name;
    int32_t in_show;  // FindFileSize with the show's folder as the root
    int32_t in_root;  // ... and with its parent
  };
  const Case kCases[] = {
      {"OWN.TXT", 4, 4},
      {"C:\\OWN.TXT", 4, -1},
      {"\\OWN.TXT", 4, -1},
      {"C:OWN.TXT", 4, 4},  // a drive without '\\' is the current directory
      {"C:\\SHOW\\OWN.TXT", -1, 4},
      {"\\README.TXT", -1, 3},
      {"..\\README.TXT", -1, 3},
      {"..\\..\\..\\..\\README.TXT", -1, -1},
      {"ALBUM\\SUB\\PHOTO.PCX", -1, 10},
      {"OUT", -1, 3},
      {"DANGLING", -1, -1},
      {"OWN\x01.TXT", -1, -1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(show_only.FindFileSize(c.name), c.in_show) << c.name;
    EXPECT_EQ(widened.FindFileSize(c.name), c.in_root) << c.name;
    EXPECT_EQ(show_only.ReadFile(c.name, 100).ok(), c.in_show >= 0) << c.name;
  }
  // Only a refusal is explained; a missing file is just missing, as on the PC.
  const std::string said = reasons.str();
  EXPECT_NE(said.find("OUT not opened: a symbolic link leads outside the show's folder"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("..\\README.TXT not opened: \"..\" climbs above"), std::string::npos);
  EXPECT_NE(said.find("OWN\\x01.TXT not opened: the name holds control characters"),
            std::string::npos);
  EXPECT_EQ(said.find("DANGLING"), std::string::npos);
}

// A name that is there but refused has its reason, as the error stream would hear it on
// opening; a missing one, a dangling link and a usable file have none. Asking says nothing.
TEST_F(DosTest, WhyRefusedSaysWhatANameThatIsThereIs) {
  fs::create_symlink(root_ / "readme.TXT", root_ / "show" / "Out");
  fs::create_symlink("nowhere", root_ / "show" / "Dangling");
  fs::create_symlink("Loop", root_ / "show" / "Loop");
  fs::create_directory(root_ / "show" / "Dir");
  Write(root_ / "show" / "Own.txt", "1234");
  std::ostringstream reasons;
  const Dos dos(root_ / "show", Dos::kDefaultFreeMemory, {}, &reasons);
  const std::string show = fs::canonical(root_ / "show").string();
  struct Case {
    const char* name;
    std::optional<std::string> why;
  };
  const Case kCases[] = {
      {"OWN.TXT", std::nullopt},
      {"NOPE.TXT", std::nullopt},
      {"NOPE\\OWN.TXT", std::nullopt},
      {"DANGLING", std::nullopt},
      {"OUT", "a symbolic link leads outside the show's folder " + show},
      {"LOOP", "it is a loop of symbolic links"},
      {"LOOP\\OWN.TXT", "it is a loop of symbolic links"},
      {"DIR", "it is a directory"},
      {"..\\README.TXT", "\"..\" climbs above the show's folder " + show},
      {"OWN\x01.TXT", "the name holds control characters"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(dos.WhyRefused(c.name), c.why) << c.name;
  }
  EXPECT_EQ(reasons.str(), "");
}

// Where a name's last part is looked up, by the rule Resolve follows; a missing directory on the
// way is named as the name writes it, from the directory the name starts in, and no answer
// names a place outside the root.
TEST_F(DosTest, PlaceOfSaysWhereTheLastPartIsLookedUp) {
  const Dos dos(root_ / "show", Dos::kDefaultFreeMemory, root_);
  const std::string root = fs::canonical(root_).string();
  const std::string show = root + "/show";
  struct Case {
    const char* name;
    std::string where;  // the directory; after a failure, the message
    const char* leading = "";
    const char* last = "";
    DosError error = DosError::None;
  };
  const Case kCases[] = {
      {"PHOTO.PCX", show, "", "PHOTO.PCX"},
      {"C:X", show, "C:", "X"},
      {"\\X", root, "\\", "X"},
      {"C:\\X", root, "C:\\", "X"},
      {"C:\\PICS\\X", root + "/Pics", "C:\\PICS\\", "X"},
      {"..\\pics//Sub\\.\\NEW.PCX", root + "/Pics/Sub", "..\\pics//Sub\\.\\", "NEW.PCX"},
      {"..\\PICS\\..", root + "/Pics", "..\\PICS\\", ".."},
      {"PICS\\", show, "", "PICS"},
      {"C:\\NOPE\\X", "the directory C:\\NOPE is not found in " + root, "", "",
       DosError::PathNotFound},
      {"\\NOPE\\X", "the directory \\NOPE is not found in " + root, "", "", DosError::PathNotFound},
      {"..\\PICS\\\\NOPE\\SUB\\X", "the directory ..\\PICS\\\\NOPE is not found in " + show, "", "",
       DosError::PathNotFound},
      {"\\README.TXT\\X", "the directory \\README.TXT is not found in " + root, "", "",
       DosError::PathNotFound},
      {"..\\..\\X", "\"..\" climbs above the show's folder " + root, "", "",
       DosError::FileNotFound},
      {"", "File not found", "", "", DosError::FileNotFound},
      {"\\", "File not found", "", "", DosError::FileNotFound},
      {"C:", "File not found", "", "", DosError::FileNotFound},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const platform::Result<platform::DosPlace> place = dos.PlaceOf(c.name);
    if (c.error == DosError::None) {
      ASSERT_TRUE(place.ok()) << place.error().message;
      EXPECT_EQ(place->directory.string(), c.where);
      EXPECT_EQ(place->leading, c.leading);
      EXPECT_EQ(place->last, c.last);
    } else {
      ASSERT_FALSE(place.ok());
      EXPECT_EQ(place.error().dos, c.error);
      EXPECT_EQ(place.error().message, c.where);
    }
  }
  // Resolve keeps the DOS error of a missing directory, without the words.
  const platform::Result<fs::path> missing = dos.Resolve("C:\\NOPE\\X");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "Path not found");
}

TEST(Dos, BlocksGiveTheirMemoryBack) {
  Dos dos(".", 1000);
  {
    auto block = dos.Allocate(600);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(dos.FreeMemory(), 400);
    EXPECT_FALSE(dos.Allocate(401).has_value());
    platform::DosBlock moved = std::move(*block);
    EXPECT_EQ(dos.FreeMemory(), 400);
  }
  EXPECT_EQ(dos.FreeMemory(), 1000);
}

}  // namespace
}  // namespace vortelle
