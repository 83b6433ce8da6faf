#include "runner/file_problems.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_directory.hpp"

namespace vortelle {
namespace {

namespace fs = std::filesystem;

// A drive rooted at the temporary directory, with the show one folder down:
//   show/PHOTO.PCX, show/LINK.PCX (a link to OUT.PCX, beside the root), Pics/photo.pcx, and
//   show/MO<Esc>[2J.PCX, whose name would clear a terminal.
class FileProblemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(drive_ / "show");
    fs::create_directories(drive_ / "Pics");
    dir_.Write("OUT.PCX", "x");
    dir_.Write("drive/show/PHOTO.PCX", "x");
    dir_.Write("drive/Pics/photo.pcx", "x");
    dir_.Write("drive/show/MO\x1b[2J.PCX", "x");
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
      {"MO[2J.PCX", "not found in " + root + "/show; MO\\x1B[2J.PCX is there"},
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

// The checker's suggestion: the name as written up to its last part, then the nearest file there.
TEST_F(FileProblemsTest, NearestDosNameKeepsTheLeadingPartAsWritten) {
  const platform::Dos dos(drive_ / "show", platform::Dos::kDefaultFreeMemory, drive_);
  struct Case {
    const char* name;
    const char* nearest;
  };
  const Case kCases[] = {
      {"PHOTX.PCX", "PHOTO.PCX"},
      {"C:PHOTX.PCX", "C:PHOTO.PCX"},
      {"c:\\show\\PHOTX.PCX", "c:\\show\\PHOTO.PCX"},
      {"..\\PICS//PHOTX.PCX", "..\\PICS//photo.pcx"},
      {"NOPE\\PHOTX.PCX", ""},
      {"..\\..\\OUT.PCX", ""},
      {"LINK.PCX", ""},  // there, only refused: no other name
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(runner::NearestDosName(dos, c.name), c.nearest) << c.name;
  }
}

// One folder for every rule of the choice: regular files only, at most two slips, nothing for
// names of two characters, the fewest slips first, then alphabetical order case aside.
TEST(NearestName, ChoosesByFewestSlipsThenByNameCaseAside) {
  testing::TempDirectory dir;
  for (const char* file : {"SUNSET.PCX", "PHOTO3.PCX", "PHOTO2.PCX", "photo1.pcx", "BEACHES.PCX",
                           "BEACHY.PCX", "AC", "MOON.PCX"}) {
    dir.Write(file, "x");
  }
  fs::create_directory(dir.path() / "STARS.PCX");
  struct Case {
    const char* name;
    const char* nearest;
  };
  const Case kCases[] = {
      {"SUNSTE.PCX", "SUNSET.PCX"},  // two neighbours swapped: one slip
      {"SUNXXT.PCX", "SUNSET.PCX"},  // two slips
      {"SXXXET.PCX", ""},            // three
      {"sunset.pcx", ""},            // the name itself is no suggestion
      {"PHOTO.PCX", "photo1.pcx"},   // not PHOTO2.PCX, first in byte order
      {"BEACH.PCX", "BEACHY.PCX"},   // one slip beats two that sort first
      {"AB", ""},                    // AC is one slip away, but so is nearly every short name
      {"STAR.PCX", ""},              // only a directory is near
      {"MON.PCX", "MOON.PCX"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(runner::NearestName(dir.path(), c.name), c.nearest) << c.name;
  }
  EXPECT_EQ(runner::NearestName(dir.path() / "NONE", "SUNSET.PCX"), "");
}

}  // namespace
}  // namespace vortelle
