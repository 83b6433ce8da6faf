#include "runner/script_file.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runner/show_fixture.hpp"
#include "show/show_errors.hpp"

namespace vortelle::runner {
namespace {

using namespace std::string_literals;

std::vector<std::string> ReadAll(std::string bytes) {
  ScriptFile file(std::make_unique<std::istringstream>(std::move(bytes)));
  std::vector<std::string> lines;
  while (!file.AtEnd()) lines.push_back(file.ReadLine());
  return lines;
}

struct LinesCase {
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(ScriptFile, SplitsLines) {
  const LinesCase kCases[] = {
      {"", {}},
      {"A\rB\r", {"A", "B"}},
      {"A\r\nB\r\n", {"A", "B"}},  // the line feed after a return is skipped
      {"A\r\nB", {"A", "B"}},      // a last line without a line end
      {"A\nB\n", {"A", "B"}},      // bare line feeds end lines too
      {"A\r\r\nB", {"A", "", "B"}},
      {"A\n\rB", {"A", "", "B"}},
      {"A\x1A"
       "B\r",
       {"A"}},  // Ctrl-Z ends the file
      {"A\r\n\x1A"
       "COLOR 1\r",
       {"A"}},
      {"\x1A", {}},
      {"A\0B\xFF\xE9\r"s, {"A\0B\xFF\xE9"s}},  // NUL and bytes above 127 are kept
      {"\r", {""}},
      {"\xEF\xBB\xBF"
       "COLOR 1\r\n\xEF\xBB\xBF"
       "B",
       {"COLOR 1",
        "\xEF\xBB\xBF"
        "B"}},  // a BOM only at the start
      {"\xEF\xBB\xBF", {""}},
      {"\xEF\xBB"
       "A",
       {"\xEF\xBB"
        "A"}},
  };
  for (const LinesCase& c : kCases) {
    EXPECT_EQ(ReadAll(c.bytes), c.lines) << ::testing::PrintToString(c.bytes);
  }
}

// A line as long as the longest string of the show's language, and then some, reads whole; one
// past the limit ends the show instead of taking memory without bound.
TEST(ScriptFile, ReadsLinesUpToTheLimit) {
  std::string line(ScriptFile::kMaxLineBytes, 'x');
  EXPECT_EQ(ReadAll(line + "\r\nEND"), (std::vector<std::string>{line, "END"}));
  try {
    ReadAll(line + "x\r\nEND");
    ADD_FAILURE() << "a line past the limit was read";
  } catch (const show::FatalError& error) {
    EXPECT_EQ(error.message(), show::kOutOfMemory);
    EXPECT_EQ(error.detail(), "longer than 64 KiB");
  }
}

// An endless stream of NUL bytes, like a script name that names a device.
class EndlessNuls : public std::streambuf {
 protected:
  int_type underflow() override {
    setg(buffer_, buffer_, buffer_ + sizeof buffer_);
    return 0;
  }

 private:
  char buffer_[4096] = {};
};

TEST(ScriptFile, EndlessLineEndsWithOutOfMemory) {
  EndlessNuls source;
  auto in = std::make_unique<std::istream>(&source);
  ScriptFile file(std::move(in));
  ASSERT_FALSE(file.AtEnd());
  try {
    file.ReadLine();
    FAIL() << "an endless line was read";
  } catch (const show::FatalError& error) {
    EXPECT_EQ(error.message(), show::kOutOfMemory);
  }
}

TEST(ScriptFile, OpenFailuresGiveTheDosMessages) {
  testing::TempDirectory dir;
  std::filesystem::create_directory(dir.path() / "shows");
  dir.Write("real.spt", "X\r");
  platform::Dos dos(dir.path());
  const std::pair<std::string, std::string> kCases[] = {
      {"MISSING.SPT", "File not found"},
      {"NODIR\\SHOW.SPT", "Path not found"},
      {"SHOWS", "Path/File access error"},
  };
  for (const auto& [name, message] : kCases) {
    try {
      ScriptFile::Open(dos, name);
      ADD_FAILURE() << name << " opened";
    } catch (const show::FatalError& error) {
      EXPECT_EQ(error.message(), message) << name;
      EXPECT_EQ(error.detail(), name);
    }
  }
  ScriptFile file = ScriptFile::Open(dos, "REAL.SPT");  // found whatever its case
  EXPECT_EQ(file.ReadLine(), "X");
}

}  // namespace
}  // namespace vortelle::runner
