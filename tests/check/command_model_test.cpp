// The checker keeps the show's settings through the interpreter's own command model: generated
// scripts played by the player and read by the checker leave the same settings and screen words
// after every line the player finished.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "check/checker.hpp"
#include "images/pcx_writer.hpp"
#include "runner/show_fixture.hpp"
#include "support/test_machine.hpp"

namespace vortelle::check {
namespace {

namespace fs = std::filesystem;

std::string DemoFont() {
  std::ifstream in(fs::path(VORTELLE_SOURCE_DIR) / "examples/demo/HELV12.GFN", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A line of a command that changes what the show keeps, or draws with it, with its numbers and
// words written in the many ways scripts write them (blanks before and after, missing ones,
// words the player does not know, numbers out of range).
std::string RandomLine(std::mt19937& random) {
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto blanks = [&pick] { return std::string(static_cast<size_t>(pick(0, 2)), ' '); };
  auto any_of = [&pick](const std::vector<std::string>& words) {
    return words[static_cast<size_t>(pick(0, static_cast<int>(words.size()) - 1))];
  };
  const std::vector<std::string> texts = {"Hello", "A much longer title for the screen", "x",
                                          "Wide WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"};
  switch (pick(0, 15)) {
    case 0:
      return "COLOR " + blanks() + std::to_string(pick(-2, 17)) + "," + blanks() +
             std::to_string(pick(-2, 17));
    case 1:
      return "AT " + std::to_string(pick(-1, 27)) + "," + blanks() + std::to_string(pick(-1, 85));
    case 2:
      return "SIZE " + any_of({"0", "1", "2.5", "0.5", "3", "-1", "1.25", "7"});
    case 3:
      return "LOCATE " + any_of({"LEFT", "RIGHT", "MIDDLE", "MIDLE", "CENTRE", " LEFT"}) + "," +
             blanks() + any_of({"TOP", "BOTTOM", "MIDDLE", "BOTOM", "UP"});
    case 4:
      return any_of({"ITALICS ON", "ITALICS OFF", "BOLD ON", "BOLD OFF"});
    case 5:
      return any_of({"MOUSE ON", "MOUSE OFF"});
    case 6:
      return "BORDER " + std::to_string(pick(-3, 20));
    case 7:
    case 8:
    case 9:
      return "FPRNT \"" + any_of(texts) + "\"";
    case 10:
      return "PRINT \"" + any_of(texts) + "\"";
    case 11:
      return "KALID " + std::to_string(pick(1, 40));
    case 12:
      return any_of({"LOAD PIC.PCX 1", "SEND 1", "FADE " + std::to_string(pick(1, 19)),
                     "CLR " + std::to_string(pick(1, 6)) + "," + std::to_string(pick(0, 15))});
    case 13:
      return any_of({"REM a comment", "", "DELAY 0", "CLEAR 1"});
    case 14:
      return "COLOR" + blanks() + std::to_string(pick(0, 15)) + "," + std::to_string(pick(0, 15));
    default:
      return "LOCATE " + any_of({"LEFT", "RIGHT", "MIDDLE"}) + ", " +
             any_of({"TOP", "BOTTOM", "MIDDLE"});
  }
}

std::string Describe(const show::ShowSettings& s) {
  return "colours " + std::to_string(s.TextColour) + "/" + std::to_string(s.BackColour) + ", at " +
         std::to_string(s.AtRow) + "," + std::to_string(s.AtColumn) + ", words '" + s.AlignWordH +
         "' '" + s.AlignWordV + "', text at " + std::to_string(s.TextX) + "," +
         std::to_string(s.TextY) + ", size " + std::to_string(s.TextSize) + ", mouse " +
         std::to_string(s.MouseOn) + ", border " + std::to_string(s.BorderColour);
}

struct KeptState {
  show::ScreenState screen;
  show::ShowSettings settings;
  bool x_known = true;
  bool y_known = true;
};

class CommandModel : public ::testing::TestWithParam<int> {};

TEST_P(CommandModel, CheckerAndPlayerKeepTheSameSettingsAfterEveryLine) {
  const int seed = GetParam();
  std::mt19937 random(static_cast<uint32_t>(seed));
  std::string script;
  for (int i = 0; i < 40; ++i) script += RandomLine(random) + "\r\n";

  testing::ShowRun run;
  run.dir.Write("HELV12.GFN", DemoFont());
  images::ColourPicture picture{640, 350, std::vector<uint8_t>(640 * 350, 3)};
  const std::vector<uint8_t> pcx = images::EncodePcx(picture).value();
  run.dir.Write("PIC.PCX", std::string(pcx.begin(), pcx.end()));
  testing::PlayOptions play;
  play.write_font = false;
  play.warnings = false;
  play.splash = seed == 0;  // one run through the real title screen is enough
  run.Play(script, play);

  std::map<int64_t, KeptState> checked;
  platform::MachineOptions options = testing::TestMachine::Defaults();
  options.directory = run.dir.path();
  testing::TestMachine machine(options);
  CheckShow(
      machine.machine, "", [](const Diagnostic&, std::string_view) {},
      [&checked](const CheckedLine& line) {
        checked[line.line] = {line.screen, line.settings, line.x_known, line.y_known};
      });

  int compared = 0;
  for (const testing::Snapshot& line : run.recorder.lines) {
    if (!line.finished) continue;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", line " + std::to_string(line.line_number) +
                 ": " + line.raw_line);
    ASSERT_EQ(checked.count(line.line_number), 1u);
    KeptState kept = checked[line.line_number];
    // After KALID the text position is the figure's until a placement word sets it again.
    if (!kept.x_known) kept.settings.TextX = line.settings.TextX;
    if (!kept.y_known) kept.settings.TextY = line.settings.TextY;
    EXPECT_EQ(Describe(kept.settings), Describe(line.settings));
    EXPECT_EQ(kept.screen.words, line.screen.words);
    ++compared;
  }
  EXPECT_GT(compared, 10);
}

INSTANTIATE_TEST_SUITE_P(GeneratedScripts, CommandModel, ::testing::Range(0, 24));

}  // namespace
}  // namespace vortelle::check
