// A show played from its zip archive, in memory, as the same show plays from its folder.
#include "app/show_source.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/play.hpp"
#include "images/pcx_fixture.hpp"
#include "runner/exit_codes.hpp"
#include "runner/show_fixture.hpp"
#include "support/temp_directory.hpp"
#include "support/zip_writer.hpp"

namespace vortelle::app {
namespace {

namespace fs = std::filesystem;

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The result of one command line: its exit code and everything said on the error stream; -1
// remains only if nothing set it.
struct Played {
  int code = -1;
  std::string err;
};

// Runs a command line as the binary would, in-process: a parse failure returns its own code and
// text, otherwise the show's exit code or failure code, with any failure text appended to what
// went to err.
Played Play(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"vortelle"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const Outcome<AppOptions> options = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (!options) return {options.error().code, options.error().text};
  std::ostringstream out, err;
  const Outcome<int> played = PlayShow(*options, out, err);
  return {played ? *played : played.error().code, err.str() + (played ? "" : played.error().text)};
}

// The show's files: the script, in a folder below the top, loads one picture from beside it and
// one from the top, by the root's name for it.
const std::vector<std::pair<std::string, std::string>>& ShowFiles() {
  // Built once on first use and shared by every later call.
  static const std::vector<std::pair<std::string, std::string>> files = [] {
    const std::vector<uint8_t> pattern = testing::PatternPcx(320, 200);
    // Two pictures of different sizes, so that the screenshot depends on which one each LOAD
    // found.
    const std::vector<uint8_t> full = testing::PatternPcx(640, 150);
    return std::vector<std::pair<std::string, std::string>>{
        {"sun/SHOW.SPT",
         "LOAD Pics\\Small.PCX 1\r\nLOAD C:\\FULL.PCX 2\r\nSEND 2\r\nFADE 01\r\nSEND 1\r\n"
         "FADE 01\r\n"},
        {"sun/HELV12.GFN", testing::EmptyFont()},
        {"sun/pics/small.pcx", std::string(pattern.begin(), pattern.end())},
        {"FULL.PCX", std::string(full.begin(), full.end())},
    };
  }();
  return files;
}

// The same files are written both as a folder and as a zip of deflated entries, then each is
// played to a screenshot; equal PNGs show the zip was read as the folder was.
TEST(ShowSource, AZipPlaysInMemoryAsItsFolderPlays) {
  testing::TempDirectory dir;
  std::vector<testing::ZipEntry> entries;
  for (const auto& [path, bytes] : ShowFiles()) {
    // The parent folders of each path are made before the file is written into them.
    fs::create_directories((dir.path() / "folder" / path).parent_path());
    dir.Write("folder/" + path, bytes);
    testing::ZipEntry entry;
    entry.name = path;
    entry.data = bytes;
    entry.deflate = true;
    entries.push_back(entry);
  }
  dir.Write("show.zip", testing::MakeZip(entries));

  const fs::path folder_png = dir.path() / "folder.png";
  const fs::path zip_png = dir.path() / "zip.png";
  // The show's path alone is given, with no script name, in both runs.
  const Played folder = Play({"--headless", "--speed", "max", "--screenshot", folder_png.string(),
                              (dir.path() / "folder").string()});
  EXPECT_EQ(folder.code, runner::kExitOk) << folder.err;
  const Played zip = Play({"--headless", "--speed", "max", "--screenshot", zip_png.string(),
                           (dir.path() / "show.zip").string()});
  EXPECT_EQ(zip.code, runner::kExitOk) << zip.err;
  // The zip run must leave nothing on the error stream, so no entry was left out or reported.
  EXPECT_EQ(zip.err, "");
  EXPECT_EQ(ReadBytes(zip_png), ReadBytes(folder_png));
  // Guards the equality above: two files that were never written both read as empty, and empty
  // strings would compare equal.
  EXPECT_GT(ReadBytes(zip_png).size(), 1000u);
  // Nothing of the archive was written out.
  EXPECT_FALSE(fs::exists(dir.path() / "sun"));
}

// The zip's script sits under top/ and loads a picture from a PICS folder that the archive lacks.
TEST(ShowSource, WhatAZipLacksIsSaidWithThePlaceInTheZip) {
  testing::TempDirectory dir;
  testing::ZipEntry script, font;
  script.name = "top/SHOW.SPT";
  script.data = "LOAD PICS\\SUNSET.PCX 1\r\n";
  font.name = "top/HELV12.GFN";
  font.data = testing::EmptyFont();
  dir.Write("show.zip", testing::MakeZip({script, font}));
  // Made absolute because the message names the place inside the zip by the zip's full path.
  const fs::path zip = fs::absolute(dir.path() / "show.zip");
  const Played missing = Play({"--headless", zip.string()});
  EXPECT_EQ(missing.code, runner::kExitShowFailure);
  // The missing folder is reported against the zip path joined with top, the folder of the script
  // inside the archive.
  EXPECT_NE(missing.err.find("the directory PICS is not found in " + (zip / "top").string()),
            std::string::npos)
      << missing.err;

  // A font that is not there is said before the show, as for a folder.
  script.name = "SHOW.SPT";
  // The script moves to the archive's top level, and no font goes into this zip.
  dir.Write("nofont.zip", testing::MakeZip({script}));
  const fs::path no_font_zip = fs::absolute(dir.path() / "nofont.zip");
  const Played no_font = Play({"--headless", no_font_zip.string()});
  EXPECT_EQ(no_font.code, runner::kExitShowFailure);
  EXPECT_EQ(no_font.err,
            "vortelle: the font HELV12.GFN: not found in " + no_font_zip.string() + "\n");
}

}  // namespace
}  // namespace vortelle::app
