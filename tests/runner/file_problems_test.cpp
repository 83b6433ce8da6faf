#include "runner/file_problems.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_directory.hpp"

namespace vortelle {
namespace {

namespace fs = std::filesystem;

// A drive rooted at the temporary directory, with the show one folder down:
//   show/PHOTO.PCX, show/LINK.PCX (a link to OUT.PCX, beside the root), Pics/photo.pcx.
class FileProblemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(drive_ / "show");
    fs::create_directories(drive_ / "Pics");
    dir_.Write("OUT.PCX", "x");
    dir_.Write("drive/show/PHOTO.PCX", "x");
    dir_.Write("drive/Pics/photo.pcx", "x");
    fs::create_symlink(dir_.path() / "OUT.PCX", drive_ / "show" / "LINK.PCX");
  }

  testing::TempDirectory dir_;
  const fs::path drive_ = dir_.path() / "drive";
};

// Every reason names where the name was looked for, inside the drive's root, or the missing
// directory as the name writes it; a name refused on the way is left to the DOS services.
TEST_F(FileProblemsTest, ReasonsNameWhereTheDosServicesLooked) {
  const platform::Dos dos(drive_ / "show", platform::Dos::kDefaultFreeMemory, drive_);
  const std::string root = fs::canonical(drive_).string();
  struct Case {
    const char* name;
    std::string reason;
  };
  const Case kCases[] = {
      {"", "no file name"},
      {"PHOTO.PCX", ""},
      {"NOPE.PCX", "not found in " + root + "/show"},
      {"PHOTX.PCX", "not found in " + root + "/show; PHOTO.PCX is there"},
      {"\\SHOW\\PHOTX.PCX", "not found in " + root + "/show; PHOTO.PCX is there"},
      {"C:\\PHOTO.PCX", "not found in " + root},
      {"..\\PICS\\PHOTX.PCX", "not found in " + root + "/Pics; photo.pcx is there"},
      {"C:\\NOPE\\PHOTO.PCX", "the directory C:\\NOPE is not found in " + root},
      {"NOPE\\PHOTO.PCX", "the directory NOPE is not found in " + root + "/show"},
      {"..\\..\\OUT.PCX", ""},  // climbs above the root: refused
      {"LINK.PCX", ""},         // a link out of the root: there, only refused
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(runner::DescribeFileProblem(dos, c.name), c.reason) << c.name;
  }
}

}  // namespace
}  // namespace vortelle
