/*
 * Plays complete scripts through ShowRun and checks the player from start to end. It covers start
 * values, the 90-tick splash wait, the script named by the command tail, fatal reports and their
 * key wait, DELAY and PAUSE timing against scripted keys and mouse buttons, the tick limit,
 * screenshots, what LOOP restores, the Hercules driver check and the log. The run's recorder
 * snapshots the show when each pass opens and after each command line. The tests compare those
 * snapshots with the console rows, the display mode and the exit code. WithKeys turns a scripted
 * key string such as "A@100" or "RIGHT@120-130" into headless options.
 */
#include "runner/player.hpp"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "hosts/headless/scripted_input.hpp"
#include "platform/random.hpp"
#include "runner/exit_codes.hpp"
#include "runner/show_fixture.hpp"
#include "runner/start_up.hpp"
#include "show/show_errors.hpp"

namespace vortelle::runner {
namespace {

using testing::PlayOptions;
using testing::ShowRun;
using testing::Snapshot;

// A key string that fails to parse fails the test and leaves no input. pause_ticks lets a pause
// end after that many ticks with no key; with 0, only input ends it.
PlayOptions WithKeys(std::string_view keys, uint32_t pause_ticks = 90) {
  PlayOptions options;
  auto input = hosts::ParseScriptedInput(keys);
  EXPECT_TRUE(input) << input.error().message;
  if (input) options.headless.input = *input;
  options.headless.pause_ticks = pause_ticks;
  return options;
}

// The number of ticks one line took, from its start and finish snapshots.
uint32_t Duration(const Snapshot& line) { return line.tick_finished - line.tick_started; }

// The values every pass must open with, in the first pass and after each LOOP alike. MouseOn is -1
// with a mouse driver and 0 without.
void ExpectStartValues(const Snapshot& s, int16_t mouse_on) {
  EXPECT_EQ(s.screen[show::ScreenWord::BoldOn], -1);
  EXPECT_EQ(s.screen[show::ScreenWord::SlantAngle], 90);
  EXPECT_EQ(s.screen[show::ScreenWord::VideoMode], 5);
  EXPECT_EQ(s.screen[show::ScreenWord::FontCount], 1);
  EXPECT_EQ(s.screen[show::ScreenWord::CurrentFont], 0);
  EXPECT_EQ(s.screen[show::ScreenWord::ScreenWidth], 640);
  EXPECT_EQ(s.screen[show::ScreenWord::ScreenHeight], 350);
  EXPECT_EQ(s.screen[show::ScreenWord::CharSpacing], 4);
  EXPECT_EQ(s.settings.TextColour, 15);
  EXPECT_EQ(s.settings.BackColour, 1);
  EXPECT_EQ(s.settings.AtRow, 2);
  EXPECT_EQ(s.settings.AtColumn, 2);
  EXPECT_EQ(s.settings.AlignWordH, "");
  EXPECT_EQ(s.settings.AlignWordV, "");
  EXPECT_EQ(s.settings.TextX, 0);
  EXPECT_EQ(s.settings.TextY, 0);
  EXPECT_DOUBLE_EQ(s.settings.TextSize, 1.0);
  EXPECT_EQ(s.settings.MouseOn, mouse_on);
  EXPECT_EQ(s.settings.BorderColour, 4);
}

// An empty script still plays the splash screen, ends through the normal path back to text mode,
// and warns once.
TEST(Player, EmptyScriptEndsThroughEndShow) {
  ShowRun run;
  EXPECT_EQ(run.Play(""), runner::kExitOk);
  ASSERT_EQ(run.recorder.opened.size(), 1u);
  ExpectStartValues(run.recorder.opened[0], -1);
  EXPECT_EQ(run.recorder.opened[0].tick_started, 90u);  // the splash screen's wait
  EXPECT_EQ(run.recorder.end_how, "end of script");
  EXPECT_EQ(run.machine->Mode(), platform::DisplayMode::Text80x25);
  EXPECT_EQ(run.machine->console().CursorRow(), 10);
  EXPECT_EQ(run.machine->console().CursorColumn(), 1);
  EXPECT_EQ(run.machine->console().RowText(1), "");
  EXPECT_EQ(run.machine->console().At(1, 1).attribute, 0x07);
  EXPECT_EQ(run.err.str(),
            "vortelle: warning: VORTELLE.SPT is empty: the show ends after the splash screen\n");
}

TEST(Player, WithoutAMouseDriverMouseOnStartsFalse) {
  ShowRun run;
  PlayOptions options;
  options.machine.mouse_installed = false;
  run.Play("", options);
  ExpectStartValues(run.recorder.opened[0], 0);
}

TEST(Player, CommandTailNamesTheScript) {
  ShowRun run;
  run.dir.Write("myshow.spt", "COLOR 3,4\r\n");
  PlayOptions options;
  // Leading blanks are dropped and the name is folded to upper case. The named file runs in place
  // of VORTELLE.SPT, which is why TextColour is 3 and not 5.
  options.command_tail = "  myshow.spt";
  EXPECT_EQ(run.Play("COLOR 5,6\r\n", options), runner::kExitOk);
  EXPECT_EQ(run.recorder.opened[0].script_name, "MYSHOW.SPT");
  ASSERT_EQ(run.recorder.lines.size(), 1u);
  EXPECT_EQ(run.recorder.lines[0].settings.TextColour, 3);

  EXPECT_EQ(ScriptNameFromTail(""), "VORTELLE.SPT");
  EXPECT_EQ(ScriptNameFromTail("   "), "VORTELLE.SPT");
  // Only leading blanks are dropped; the trailing blank stays in the name.
  EXPECT_EQ(ScriptNameFromTail(" a\\b.spt "), "A\\B.SPT ");
}

// A report is the error's message, a colon, then DescribeLine's text. It goes to the error stream
// and to console row 1, with the "Hit any key" prompt on row 2.
TEST(Player, FatalErrorsReportMessageAndLocation) {
  struct Case {
    std::string script;
    std::string report;
  };
  const Case kCases[] = {
      {"BOLD OFF\r\ncolor 14\r\n", "Illegal function call: VORTELLE.SPT, line 2: color 14"},
      {"\r\nREM\r\nSEND 99999\r\n", "Overflow: VORTELLE.SPT, line 3: SEND 99999"},
  };
  for (const Case& c : kCases) {
    ShowRun run;
    EXPECT_EQ(run.Play(c.script), runner::kExitShowFailure);
    EXPECT_EQ(run.err.str(), c.report + "\nHit any key to return to system\n");
    EXPECT_EQ(run.machine->console().RowText(1), c.report);
    EXPECT_EQ(run.machine->console().RowText(2), "Hit any key to return to system");
    EXPECT_EQ(run.recorder.end_how, c.report);
  }
}

TEST(Player, MissingOrUnreadableScriptsGiveTheFatalReportAfterTheSplash) {
  ShowRun missing;
  missing.dir.Write("HELV12.GFN", testing::EmptyFont());
  EXPECT_EQ(missing.PlayHere({}), runner::kExitShowFailure);
  EXPECT_EQ(missing.err.str(), "File not found: VORTELLE.SPT\nHit any key to return to system\n");
  // The whole splash screen and its wait come first; then the report waits for a key.
  EXPECT_GE(missing.recorder.end_tick, 90u);

  // A directory standing where the script should be gives Path/File access error instead of File
  // not found.
  ShowRun directory;
  directory.dir.Write("HELV12.GFN", testing::EmptyFont());
  std::filesystem::create_directory(directory.dir.path() / "VORTELLE.SPT");
  EXPECT_EQ(directory.PlayHere({}), runner::kExitShowFailure);
  EXPECT_EQ(directory.machine->console().RowText(1), "Path/File access error: VORTELLE.SPT");
}

TEST(Player, FatalReportWaitsForAKeyAndFlushesTheOnesBefore) {
  ShowRun run;
  // A is typed before the error and dropped; B ends the wait.
  PlayOptions options = WithKeys("A@10,B@150", 0);
  // COLOR 1 fails at tick 108, 18 ticks into the show. A at tick 10 came before that and is
  // flushed, so only B at 150 ends the wait.
  EXPECT_EQ(run.Play("DELAY 1\r\nCOLOR 1\r\n", options), runner::kExitShowFailure);
  EXPECT_EQ(run.recorder.end_tick, 150u);
}

// A LOAD without a blank after the name prints ERROR and stops after that one line. The display
// stays in graphics mode.
TEST(Player, LoadWithoutABlankWritesErrorAndStaysInGraphics) {
  ShowRun run;
  EXPECT_EQ(run.Play("LOAD PIC1.PCX\r\nCOLOR 1,2\r\n"), runner::kExitShowFailure);
  EXPECT_TRUE(run.err.str().starts_with("ERROR\n"));
  EXPECT_EQ(run.recorder.end_how, "ERROR");
  EXPECT_EQ(run.recorder.lines.size(), 1u);
  EXPECT_EQ(run.machine->Mode(), platform::DisplayMode::Graphics640x350);
}

TEST(Player, LoadFailuresSwitchToTextModeAndEnd) {
  ShowRun run;
  // The observer throws the failure itself, so the test checks only how the player reports a
  // LoadFailure.
  run.recorder.on_line = [](const Show&) {
    throw show::LoadFailure{"An Error has occured loading file PIC.PCX"};
  };
  EXPECT_EQ(run.Play("LOAD PIC.PCX 2\r\n"), runner::kExitShowFailure);
  EXPECT_EQ(run.err.str(), "An Error has occured loading file PIC.PCX\n");
  EXPECT_EQ(run.machine->Mode(), platform::DisplayMode::Text80x25);
  EXPECT_EQ(run.machine->console().RowText(1), "An Error has occured loading file PIC.PCX");
}

TEST(Player, RunningOutOfMemoryIsAFatalError) {
  ShowRun run;
  // A std::bad_alloc thrown during a line becomes the Out of memory fatal report for that line.
  run.recorder.on_line = [](const Show&) { throw std::bad_alloc(); };
  EXPECT_EQ(run.Play("KALID 3\r\n"), runner::kExitShowFailure);
  EXPECT_EQ(run.machine->console().RowText(1), "Out of memory: VORTELLE.SPT, line 1: KALID 3");
}

// DELAY reads two characters and waits 18 ticks for each: "DELAY 120" reads 12, giving 216 ticks.
// Zero, negative and missing values do not wait.
TEST(Player, DelayWaitsEighteenTicksASecondFromTwoCharacters) {
  const std::pair<std::string, uint32_t> kCases[] = {
      {"DELAY 5", 90}, {"DELAY 120", 216}, {"DELAY 1", 18},  {"DELAY 0", 0},
      {"DELAY -5", 0}, {"DELAY", 0},       {"DELAY 05", 90}, {"DELAY  5", 90},
  };
  for (const auto& [line, ticks] : kCases) {
    ShowRun run;
    EXPECT_EQ(run.Play(line + "\r\n"), runner::kExitOk);
    ASSERT_EQ(run.recorder.lines.size(), 1u);
    EXPECT_EQ(Duration(run.recorder.lines[0]), ticks) << line;
  }
}

// Here the delay runs from tick 90 to tick 180.
TEST(Player, InputDuringDelay) {
  struct Case {
    std::string keys;
    int exit_code;
    uint32_t end_of_delay;  // tick
  };
  // The delay runs from tick 90 to 180.
  const Case kCases[] = {
      {"", runner::kExitOk, 180},
      {"A@100", runner::kExitOk, 100},   // any key ends it at once
      {"F1@100", runner::kExitOk, 100},  // also an extended key
      {"RIGHT@120-130", runner::kExitOk, 120},
      {"MIDDLE@120", runner::kExitOk, 120},
      {"ESC@110", runner::kExitOk, 110},   // Esc ends the show
      {"LEFT@110", runner::kExitOk, 110},  // so does the left button
      {"A@50", runner::kExitOk, 180},      // typed before the delay: discarded
  };
  for (const Case& c : kCases) {
    ShowRun run;
    EXPECT_EQ(run.Play("DELAY 5\r\nBOLD OFF\r\n", WithKeys(c.keys)), c.exit_code) << c.keys;
    EXPECT_EQ(run.recorder.end_tick, c.end_of_delay) << c.keys;
    // Esc and the left button end the show, so BOLD OFF never runs and only one line is recorded.
    bool escaped = c.keys.starts_with("ESC") || c.keys.starts_with("LEFT");
    EXPECT_EQ(run.recorder.lines.size(), escaped ? 1u : 2u) << c.keys;
    EXPECT_EQ(run.machine->Mode(), platform::DisplayMode::Text80x25) << c.keys;
  }
}

TEST(Player, PauseDropsEarlierKeysAndWaitsForTheNext) {
  struct Case {
    std::string keys;
    uint32_t pause_ticks;
    uint32_t pause_ends;
  };
  // The pause begins at tick 90, right after the splash screen.
  const Case kCases[] = {
      {"A@50,B@150", 0, 150},  // A was typed during the splash screen
      {"A@50", 90, 180},       // --pause-ticks stands in for a key
      {"UP@95", 0, 95},        // extended keys end it too
      {"MIDDLE@100-101", 0, 100},
      {"A@3000000000", 0, 3000000000u},  // a long wait for input costs no time headless
  };
  for (const Case& c : kCases) {
    ShowRun run;
    EXPECT_EQ(run.Play("PAUSE\r\n", WithKeys(c.keys, c.pause_ticks)), runner::kExitOk) << c.keys;
    ASSERT_EQ(run.recorder.lines.size(), 1u);
    EXPECT_EQ(run.recorder.lines[0].tick_started, 90u);
    EXPECT_EQ(run.recorder.lines[0].tick_finished, c.pause_ends) << c.keys;
  }
}

// A right button held from tick 0 ends both pauses as soon as each begins, at tick 90.
TEST(Player, HeldRightButtonEndsTwoPausesAtOnce) {
  ShowRun run;
  EXPECT_EQ(run.Play("PAUSE\r\nPAUSE\r\n", WithKeys("RIGHT@0", 0)), runner::kExitOk);
  ASSERT_EQ(run.recorder.lines.size(), 2u);
  EXPECT_EQ(run.recorder.lines[0].tick_finished, 90u);
  EXPECT_EQ(run.recorder.lines[1].tick_finished, 90u);
}

// With MOUSE OFF, the buttons still end pauses, and the left one ends the show, but the pointer is
// never positioned.
TEST(Player, ButtonsActWithMouseOffButNotWithoutADriver) {
  for (std::string button : {"RIGHT", "LEFT"}) {
    ShowRun off;
    off.Play("MOUSE OFF\r\nPAUSE\r\n", WithKeys(button + "@100", 0));
    EXPECT_EQ(off.recorder.end_tick, 100u);
    EXPECT_EQ(off.recorder.end_how,
              button == "LEFT" ? "Esc or left mouse button" : "end of script");
    EXPECT_EQ(off.machine->mouse().PositionSets(), 0u);  // the pointer was never shown
  }

  // With the mouse on, a pause sets the pointer's position once and hides the pointer again when
  // it ends.
  ShowRun on;
  on.Play("PAUSE\r\n", WithKeys("A@100", 0));
  EXPECT_EQ(on.machine->mouse().PositionSets(), 1u);
  EXPECT_FALSE(on.machine->mouse().PointerVisible());  // hidden again after the pause

  ShowRun none;
  PlayOptions options = WithKeys("RIGHT@100,A@130", 0);
  options.machine.mouse_installed = false;
  none.Play("MOUSE ON\r\nPAUSE\r\n", options);
  // Without a driver, RIGHT at 100 is ignored and A ends the pause at 130. lines[1] is the PAUSE,
  // because MOUSE ON is lines[0].
  EXPECT_EQ(none.recorder.lines[1].tick_finished, 130u);
}

// Once the scripted input runs out during a pause that only input can end, the run stops with
// kExitStarved, and the next line never runs.
TEST(Player, PauseWithNothingToEndItStopsTheHeadlessRun) {
  ShowRun run;
  EXPECT_EQ(run.Play("PAUSE\r\nBOLD OFF\r\n", WithKeys("A@20", 0)), runner::kExitStarved);
  EXPECT_NE(run.err.str().find("no scripted input is left"), std::string::npos);
  EXPECT_EQ(run.recorder.lines.size(), 1u);
}

// A tick limit still ends a starved pause normally at the limit. A screenshot still due at tick
// 400 is taken before the run is reported as starved.
TEST(Player, StarvedPauseStillWaitsForTheTickLimitAndScreenshots) {
  ShowRun run;
  PlayOptions options = WithKeys("", 0);
  options.events.max_ticks = 500;
  EXPECT_EQ(run.Play("PAUSE\r\n", options), runner::kExitOk);
  EXPECT_EQ(run.recorder.end_tick, 500u);
  EXPECT_EQ(run.recorder.end_how, "tick limit 500");

  ShowRun shot;
  int shots = 0;
  options = WithKeys("", 0);
  options.events.screenshots = {{400, "x.png"}};
  options.events.write_page = [&shots](const platform::VideoAdapter&,
                                       const std::filesystem::path&) {
    ++shots;
    return platform::Result<void>{};
  };
  EXPECT_EQ(shot.Play("PAUSE\r\n", options), runner::kExitStarved);
  EXPECT_EQ(shots, 1);
  EXPECT_EQ(shot.recorder.end_tick, 400u);
}

TEST(Player, TickLimitEndsLikeEsc) {
  ShowRun run;
  PlayOptions options;
  options.events.max_ticks = 100;
  EXPECT_EQ(run.Play("DELAY 5\r\nBOLD OFF\r\n", options), runner::kExitOk);
  EXPECT_EQ(run.recorder.end_tick, 100u);
  EXPECT_EQ(run.recorder.end_how, "tick limit 100");
  EXPECT_EQ(run.machine->Mode(), platform::DisplayMode::Text80x25);
  EXPECT_EQ(run.machine->console().CursorRow(), 10);
}

TEST(Player, LoopRestoresEveryStartValueWhileTheGeneratorMovesOn) {
  ShowRun run;
  std::vector<uint32_t> drawn;
  // Something in the first pass draws from the generator. The observer sees the show as const;
  // the test reaches the machine through the run instead.
  run.recorder.on_line = [&run, &drawn](const Show& show) {
    if (show.pass == 1 && show.line_number == 1) {
      run.machine->random().NextRandom();
      drawn.push_back(run.machine->random().state());
    }
  };
  PlayOptions options;
  options.passes = 3;
  const char* script =
      "ITALICS ON\r\nBOLD OFF\r\nCOLOR 3,4\r\nSIZE 2\r\nAT 7,9\r\nLOCATE LEFT,TOP\r\n"
      "FPRNT \"x\"\r\nMOUSE OFF\r\nBORDER 9\r\nLOOP\r\n";
  EXPECT_EQ(run.Play(script, options), runner::kExitOk);
  const auto& opened = run.recorder.opened;
  ASSERT_EQ(opened.size(), 3u);
  for (const Snapshot& pass : opened) ExpectStartValues(pass, -1);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(opened[1].random_state, drawn[0]);
  EXPECT_NE(opened[1].random_state, opened[0].random_state);
  // Each pass shows the splash screen again, with its 90 ticks.
  EXPECT_EQ(opened[1].tick_started - opened[0].tick_started, 90u);
  EXPECT_EQ(run.recorder.end_how, "stopped at LOOP after 3 passes");
  EXPECT_EQ(run.machine->Mode(), platform::DisplayMode::Text80x25);
}

// Without its driver, Hercules prints the message and a key prompt, leaves the cursor on row 2,
// and ends at the key pressed at tick 30 without opening a pass.
TEST(Player, HerculesWithoutItsDriverAsksForAKey) {
  ShowRun run;
  PlayOptions options = WithKeys("X@30", 0);
  options.machine.adapter = platform::AdapterKind::Hercules;
  EXPECT_EQ(run.Play("", options), runner::kExitShowFailure);
  const platform::Console& console = run.machine->console();
  EXPECT_EQ(console.RowText(1), "You must run QBHERC.COM before running this program.");
  EXPECT_EQ(console.RowText(2), "Press any key to end.");
  EXPECT_EQ(console.CursorRow(), 2);  // no line end after the prompt
  EXPECT_EQ(run.machine->Mode(), platform::DisplayMode::Text80x25);
  EXPECT_EQ(run.recorder.end_tick, 30u);
  EXPECT_TRUE(run.recorder.opened.empty());

  // With nothing to press the key, the run still ends as the failure it is.
  ShowRun starved;
  PlayOptions no_keys = WithKeys("", 0);
  no_keys.machine.adapter = platform::AdapterKind::Hercules;
  EXPECT_EQ(starved.Play("", no_keys), runner::kExitShowFailure);

  ShowRun with_driver;
  options.machine.adapter = platform::AdapterKind::HerculesWithDriver;
  EXPECT_EQ(with_driver.Play("", options), runner::kExitOk);
  EXPECT_EQ(with_driver.recorder.opened.size(), 1u);
}

// Each command is followed by an indented copy, a REM and a blank line. Only the commands
// themselves must run, in order, and LOOP ends the single pass.
TEST(Player, RunsEveryCommandAndSkipsEverythingElse) {
  const std::vector<std::string> kCommands = {
      "LOAD NONE.PCX 0", "FADE 00",         "CLR 0,0",     "MOUSE ON",    "MOUSE OFF", "ITALICS ON",
      "ITALICS OFF",     "BOLD ON",         "BOLD OFF",    "SIZE 1.5",    "KALID 3",   "COLOR 14,1",
      "AT 3,4",          "LOCATE LEFT,TOP", "PRINT \"P\"", "FPRNT \"F\"", "PAUSE",     "DELAY 0",
      "SEND 6",          "CLEAR 0",         "BORDER 2",    "LOOP",
  };
  std::string script;
  for (const std::string& command : kCommands) {
    script += command + "\r\n REM " + command + "\r\nREM\r\n\r\n";
  }
  ShowRun run;
  EXPECT_EQ(run.Play(script), runner::kExitOk);
  std::vector<std::string> ran;
  for (const Snapshot& line : run.recorder.lines) ran.push_back(line.raw_line);
  EXPECT_EQ(ran, kCommands);
  EXPECT_EQ(run.recorder.end_how, "stopped at LOOP after 1 pass");
}

TEST(Player, BadBytesAreLinesLikeAnyOther) {
  using namespace std::string_literals;
  std::string script = "\0\xFF junk\r\n"s + "COLOR 5,6\n" + std::string(32'767, 'x') + "\r" +
                       "FPRNT \"" + std::string(32'767, '\xE9') + "\"\r\n" + "AT 3,4" + "\x1A" +
                       "COLOR 7\r\n";
  ShowRun run;
  EXPECT_EQ(run.Play(script), runner::kExitOk);
  ASSERT_EQ(run.recorder.lines.size(), 3u);
  EXPECT_EQ(run.recorder.lines[0].line_number, 2);
  EXPECT_EQ(run.recorder.lines[1].line_number, 4);
  EXPECT_EQ(run.recorder.lines[2].line_number, 5);
  EXPECT_EQ(run.recorder.lines[2].settings.TextColour, 5);
  EXPECT_EQ(run.recorder.lines[2].settings.AtRow, 3);
}

// The log gets one entry per command, with its tick, pass, line number and escaped raw text, and
// none for REM or blank lines. After DELAY 1, the ticks stay at 90 + 18 = 108.
TEST(Player, LogHasALinePerCommandAndHowTheShowEnded) {
  ShowRun run;
  run.Play("REM\r\nDELAY 1\r\n\r\nbold off\r\nPRINT \"\x01\"\r\nLOAD C:\\X.PCX 0\r\n");
  EXPECT_EQ(run.log.str(),
            "tick 90 pass 1 line 2: DELAY 1\n"
            "tick 108 pass 1 line 4: bold off\n"
            "tick 108 pass 1 line 5: PRINT \"\\x01\"\n"
            "tick 108 pass 1 line 6: LOAD C:\\X.PCX 0\n"
            "tick 108 end: end of script (exit code 0)\n");
}

// Both Hercules kinds return the same flags; only HerculesDriverPresent tells them apart.
TEST(DetectAdapter, AnswersForEveryAdapterKind) {
  const std::pair<platform::AdapterKind, uint16_t> kCases[] = {
      {platform::AdapterKind::Vga, kAdapterVgaColour},
      {platform::AdapterKind::VgaMono, kAdapterVgaMono},
      {platform::AdapterKind::Ega, kAdapterEgaColour},
      {platform::AdapterKind::EgaMono, kAdapterEgaMono},
      {platform::AdapterKind::Cga, kAdapterCga},
      {platform::AdapterKind::Hercules, kAdapterHerculesClass},
      {platform::AdapterKind::HerculesWithDriver, kAdapterHerculesClass},
  };
  for (const auto& [kind, flags] : kCases) {
    hosts::HeadlessHost host;
    platform::MachineOptions options;
    options.adapter = kind;
    platform::Machine machine(host, options);
    Show show(machine, "");
    EXPECT_EQ(DetectAdapter(show), flags) << platform::AdapterKindName(kind);
    EXPECT_EQ(show.adapter_flags, flags);
    EXPECT_EQ(HerculesDriverPresent(machine), kind == platform::AdapterKind::HerculesWithDriver);
  }
}

}  // namespace
}  // namespace vortelle::runner
