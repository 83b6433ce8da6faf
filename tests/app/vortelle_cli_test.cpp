/*
 * Runs the built vortelle binary through a shell, with its error stream folded into its output,
 * and checks what a user sees: exact messages and exit codes for plays, usage errors, failures and
 * shows that cannot start, the help and version text, the forms of a show's path, and the --check
 * report. Each test gets a fresh temporary folder holding HELV12.GFN and is skipped when the build
 * made no binary. The codes expected are 0 for a show that played, 1 for a failure or a show that
 * cannot start, 2 for a usage error and 3 for a show left waiting for input.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos.hpp"
#include "platform/text.hpp"
#include "runner/show_fixture.hpp"
#include "support/shell.hpp"

namespace vortelle {
namespace {

const std::filesystem::path kBinary = std::filesystem::path(VORTELLE_BINARY_DIR) / "src/vortelle";

using Result = testing::ShellResult;
using testing::Quoted;

// Runs the vortelle binary with the arguments (already quoted for the shell); `raw`: the arguments
// are the whole command.
Result RunVortelle(const std::string& arguments, bool raw = false) {
  // Unless raw, the binary's path comes first; either way the error stream is folded into the
  // captured output.
  return testing::RunShell((raw ? arguments : kBinary.string() + " " + arguments) + " 2>&1");
}

// Reads a file whole; one that cannot be opened reads as empty.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class VortelleBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kBinary)) GTEST_SKIP() << "no vortelle binary in this build";
    // Every show needs the font, so each test's folder starts with it.
    dir.Write("HELV12.GFN", testing::EmptyFont());
  }
  testing::TempDirectory dir;
};

TEST_F(VortelleBinary, PlaysHeadlessWithKeysAndLogDeterministically) {
  // Pass 1: SPACE at 120 cuts the DELAY short, A at 125 ends the first PAUSE, and F1 at 300 ends
  // the second; pass 2 then reaches its first PAUSE at tick 480 with no keys left.
  dir.Write("show.spt", "color 114,1\r\nDELAY 5\r\nPAUSE\r\nPAUSE\r\nLOOP\r\n");
  std::string log_a = (dir.path() / "a.log").string();
  std::string log_b = (dir.path() / "b.log").string();
  // Free drawing keeps the ticks independent of what the splash screen draws.
  std::string arguments = "--headless --speed max -C " + Quoted(dir.path()) +
                          " --keys 'SPACE@120,A@125,F1@300' --pause-ticks 0 --passes 2 show.spt";
  Result first = RunVortelle(arguments + " --log " + Quoted(log_a));
  // Two runs with the same arguments, each logging to its own file; the logs must match line for
  // line.
  Result second = RunVortelle(arguments + " --log " + Quoted(log_b));
  // The second pass waits in a PAUSE for input that --keys no longer gives.
  EXPECT_EQ(first.exit_code, 3) << first.output;
  EXPECT_EQ(first.output,
            "vortelle: the show waits for a key at tick 480 and no scripted input is left (see "
            "--keys and --pause-ticks)\n");
  EXPECT_EQ(second.exit_code, 3);
  EXPECT_EQ(ReadText(log_a),
            "tick 90 pass 1 line 1: color 114,1\n"
            "tick 90 pass 1 line 2: DELAY 5\n"
            "tick 120 pass 1 line 3: PAUSE\n"  // SPACE cut the delay short
            "tick 125 pass 1 line 4: PAUSE\n"
            "tick 300 pass 1 line 5: LOOP\n"
            "tick 390 pass 2 line 1: color 114,1\n"
            "tick 390 pass 2 line 2: DELAY 5\n"
            "tick 480 pass 2 line 3: PAUSE\n"
            "tick 480 end: waiting for input that cannot come (exit code 3)\n");
  EXPECT_EQ(ReadText(log_a), ReadText(log_b));
}

TEST_F(VortelleBinary, WrongOptionsGetOneLineAndTheUsageHint) {
  // What the line must say, beyond the option: what was given and what is allowed.
  const std::pair<std::string, std::string> kCases[] = {
      {"--bogus", "--bogus"},
      {"--headless --passes 0", "--passes 0: give a whole number from 1 to 2147483647"},
      {"--max-ticks -5", "--max-ticks -5: give a whole number from 0 to 4294967295"},
      {"--scale 99", "--scale 99: give a whole number from 1 to 16"},
      {"--free-memory lots", "--free-memory lots: give a whole number from 0 to"},
      {"--headless --keys FOO@1", "unknown key name 'FOO'"},
      {"--headless --keys SPACE@-3", "'SPACE@-3': the tick must be a whole number from 0 to"},
      {"--keys ESC@5", "--keys: scripted input needs --headless"},
      {"--headless --adapter pc",
       "--adapter pc: give vga, vga-mono, ega, ega-mono, cga, "
       "hercules or hercules-with-driver"},
      {"--speed warp", "--speed warp: give max, fast, period or slow"},
      {"--aspect wide", "--aspect wide: give 4:3 or square"},
      {"-C /no/such/dir", "-C /no/such/dir: no such directory"},
      {"--headless --screenshot-at 12", "'12': expected TICK=FILE"},
      {"--run", "--run goes with --check"},
      {"a.spt b.spt", "b.spt"},
  };
  for (const auto& [arguments, says] : kCases) {
    Result result = RunVortelle(arguments);
    EXPECT_EQ(result.exit_code, 2) << arguments;
    EXPECT_TRUE(result.output.starts_with("vortelle: ")) << result.output;
    EXPECT_NE(result.output.find(says), std::string::npos) << result.output;
    // Two newlines: the error line and the hint line, nothing more.
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 2) << result.output;
    EXPECT_NE(result.output.find("--help"), std::string::npos) << result.output;
  }
}

TEST_F(VortelleBinary, HelpAndVersionReadPlainly) {
  Result help = RunVortelle("--help");
  EXPECT_EQ(help.exit_code, 0);
  // None of the option library's notation; the defaults as the code has them.
  for (std::string notation : {"INT in", ":{", "DIR:DIR", "Excludes", "Needs:", "TEXT"}) {
    EXPECT_EQ(help.output.find(notation), std::string::npos) << notation << "\n" << help.output;
  }
  // The default free memory is taken from the constant, so the help must show the value the code
  // uses.
  EXPECT_NE(help.output.find("(default " + std::to_string(platform::Dos::kDefaultFreeMemory)),
            std::string::npos);
  for (std::string key : {"Ctrl+Q", "Ctrl+P", "Ctrl+F", "Ctrl+S", "F11"}) {
    EXPECT_NE(help.output.find(key), std::string::npos) << key;
  }
  // The version line starts with the program's name and names libpng among what it reports.
  Result version = RunVortelle("--version");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.output.starts_with("vortelle ")) << version.output;
  EXPECT_NE(version.output.find("libpng "), std::string::npos) << version.output;
}

TEST_F(VortelleBinary, FailuresGiveTheirMessagesAndExitCodes) {
  // The script file is BAD.SPT, while the command lines below ask for bad.spt.
  dir.Write("BAD.SPT", "LOAD NOBLANK\r\n");
  std::string in_dir = "--headless -C " + Quoted(dir.path());

  Result error = RunVortelle(in_dir + " bad.spt");
  EXPECT_EQ(error.exit_code, 1);
  EXPECT_TRUE(error.output.starts_with("ERROR\n")) << error.output;

  // With the hercules adapter, the driver message comes instead of the script's ERROR, and nothing
  // else is printed.
  Result hercules = RunVortelle(in_dir + " --adapter hercules bad.spt");
  EXPECT_EQ(hercules.exit_code, 1);
  EXPECT_EQ(hercules.output,
            "You must run QBHERC.COM before running this program.\nPress any key to end.\n");
}

TEST_F(VortelleBinary, DemoPlaysTheSourceTreesDemoFromTheBuildTree) {
  std::filesystem::path screenshot = dir.path() / "demo.png";
  // No -C is given: the demo is found from the build tree.
  Result demo = RunVortelle("--headless --speed max --demo --screenshot " + Quoted(screenshot));
  EXPECT_EQ(demo.exit_code, 0) << demo.output;
  EXPECT_TRUE(std::filesystem::exists(screenshot));
  // The demo has its own directory.
  Result both = RunVortelle("--headless --demo -C " + Quoted(dir.path()));
  EXPECT_EQ(both.exit_code, 2) << both.output;
}

TEST_F(VortelleBinary, EveryFormOfTheShowsPathFindsTheSameFiles) {
  // The script loads a picture that only the show's directory holds; the log shows the whole
  // show ran there. The byte-order mark of a modern editor does not hide the first line.
  std::filesystem::create_directory(dir.path() / "show");
  std::filesystem::copy_file(dir.path() / "HELV12.GFN", dir.path() / "show" / "HELV12.GFN");
  // P.PCX lies only in the show folder; the log's end of script line shows that the LOAD found it,
  // since a failed LOAD ends the show otherwise.
  dir.Write("show/P.PCX", "\x0A");
  dir.Write("show/VORTELLE.SPT",
            "\xEF\xBB\xBF"
            "BORDER 3\r\nLOAD P.PCX 1\r\n");
  std::filesystem::path log = dir.path() / "show.log";
  const std::string show = Quoted(dir.path() / "show");
  // A full path with a lowercase script name, -C with the script name, and -C alone; the same log
  // must come from each.
  for (std::string form : {Quoted(dir.path() / "show" / "vortelle.spt"),
                           "-C " + show + " VORTELLE.SPT", "-C " + show}) {
    SCOPED_TRACE(form);
    Result result = RunVortelle("--headless --speed max --quiet --log " + Quoted(log) + " " + form);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(ReadText(log),
              "tick 90 pass 1 line 1: BORDER 3\ntick 90 pass 1 line 2: LOAD P.PCX 1\n"
              "tick 90 end: end of script (exit code 0)\n");
  }
}

TEST_F(VortelleBinary, AShowThatCannotStartSaysWhyInOneLineAtOnce) {
  // Reported before the emulated PC starts: no splash screen, no key to wait for.
  std::filesystem::create_directory(dir.path() / "nofont");
  std::filesystem::create_directory(dir.path() / "DIR.SPT");
  dir.Write("nofont/VORTELLE.SPT", "BORDER 1\r\n");
  dir.Write("SHOWS.SPT", "BORDER 1\r\n");
  // Messages print the folder's path in its normalized form, so the expected text uses the same
  // form.
  const std::string here = dir.path().lexically_normal().string();
  struct Case {
    std::string arguments;
    std::string message;
  };
  // A missing script, a folder named like a script, a near-miss name with the close match
  // suggested, a missing folder, and a folder without the font.
  const Case kCases[] = {
      {"-C " + Quoted(dir.path()) + " nothing.spt",
       "the show script NOTHING.SPT: not found in " + here},
      {"-C " + Quoted(dir.path()) + " dir.spt", "DIR.SPT not opened: it is a directory"},
      {"-C " + Quoted(dir.path()) + " shos.spt",
       "the show script SHOS.SPT: not found in " + here + "; SHOWS.SPT is there"},
      {Quoted(dir.path() / "none" / "X.SPT"),
       "the show script X.SPT: the directory " + here + "/none is not found"},
      {Quoted(dir.path() / "nofont" / "VORTELLE.SPT"),
       "the font HELV12.GFN: not found in " + here + "/nofont"},
  };
  for (const Case& c : kCases) {
    // The empty host string runs the windowed host.
    for (std::string host : {"--headless ", ""}) {
      SCOPED_TRACE(host + c.arguments);
      // The window's case runs without a display: the message comes before any window.
      Result result = RunVortelle(
          "env -u DISPLAY -u WAYLAND_DISPLAY " + kBinary.string() + " " + host + c.arguments,
          /*raw=*/true);
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_TRUE(result.output.starts_with("vortelle: " + c.message)) << result.output;
      // One line only: the message, with no splash screen and no prompt after it.
      EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    }
  }
}

TEST_F(VortelleBinary, CheckReportsAndSetsTheExitCode) {
  // The source tree's demo must read with no errors and no warnings.
  const std::string demo =
      "--check -C " + Quoted(std::filesystem::path(VORTELLE_SOURCE_DIR) / "examples/demo");
  Result clean = RunVortelle(demo);
  EXPECT_EQ(clean.exit_code, 0);
  EXPECT_EQ(clean.output, "0 errors, 0 warnings\n");
  Result played = RunVortelle(demo + " --run");
  EXPECT_EQ(played.exit_code, 0);
  EXPECT_NE(played.output.find("VORTELLE.SPT: note: the show plays for "), std::string::npos)
      << played.output;

  // One warning and no error: exit 0 without --strict, 1 with it.
  dir.Write("WARN.SPT", "DELAY 120\n");
  const std::string in_dir = "--check -C " + Quoted(dir.path()) + " warn.spt";
  Result warned = RunVortelle(in_dir);
  EXPECT_EQ(warned.exit_code, 0);
  EXPECT_NE(warned.output.find("/WARN.SPT:1:9: warning: DELAY reads"), std::string::npos)
      << warned.output;
  EXPECT_TRUE(warned.output.ends_with("\n DELAY 120\n         ^\n0 errors, 1 warning\n"))
      << warned.output;
  EXPECT_EQ(RunVortelle(in_dir + " --strict").exit_code, 1);

  dir.Write("STOP.SPT", "LOAD NONE.PCX 1\n");
  // A LOAD of a missing picture, which both the reading and the run find.
  Result stopped = RunVortelle("--check --run -C " + Quoted(dir.path()) + " stop.spt");
  EXPECT_EQ(stopped.exit_code, 1);
  // The run stops at the line the reading already reported: one error, not two.
  EXPECT_NE(stopped.output.find("1 error, 0 warnings"), std::string::npos) << stopped.output;

  // --run and --strict without --check are usage errors.
  EXPECT_EQ(RunVortelle("--run").exit_code, 2);
  EXPECT_EQ(RunVortelle("--strict").exit_code, 2);
}

}  // namespace
}  // namespace vortelle
