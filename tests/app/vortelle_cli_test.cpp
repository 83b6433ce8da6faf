#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runner/show_fixture.hpp"

namespace vortelle {
namespace {

const std::filesystem::path kBinary = std::filesystem::path(VORTELLE_BINARY_DIR) / "src/vortelle";

struct Result {
  int exit_code = -1;
  std::string output;  // stdout and stderr together
};

// Runs the vortelle binary with the arguments (already quoted for the shell).
Result RunVortelle(const std::string& arguments) {
  std::string command = kBinary.string() + " " + arguments + " 2>&1";
  Result result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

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
    dir.Write("HELV12.GFN", testing::EmptyFont());
  }
  // Built up with += rather than "'" + path.string(): g++ 12 at -O3 takes that for an overlapping
  // copy (-Wrestrict).
  std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
  }
  testing::TempDirectory dir;
};

TEST_F(VortelleBinary, PlaysHeadlessWithKeysAndLogDeterministically) {
  dir.Write("show.spt", "color 114,1\r\nDELAY 5\r\nPAUSE\r\nPAUSE\r\nLOOP\r\n");
  std::string log_a = (dir.path() / "a.log").string();
  std::string log_b = (dir.path() / "b.log").string();
  // Free drawing keeps the ticks independent of what the splash screen draws.
  std::string arguments = "--headless --speed max -C " + Quoted(dir.path()) +
                          " --keys 'SPACE@120,A@125,F1@300' --pause-ticks 0 --passes 2 show.spt";
  Result first = RunVortelle(arguments + " --log " + Quoted(log_a));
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
  for (std::string arguments : {"--bogus", "--headless --passes 0", "--headless --keys FOO@1",
                                "--keys ESC@5", "--headless --adapter pc", "--speed warp",
                                "--headless --screenshot-at 12", "a.spt b.spt"}) {
    Result result = RunVortelle(arguments);
    EXPECT_EQ(result.exit_code, 2) << arguments;
    EXPECT_TRUE(result.output.starts_with("vortelle: ")) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 2) << result.output;
    EXPECT_NE(result.output.find("--help"), std::string::npos) << result.output;
  }
  EXPECT_EQ(RunVortelle("--help").exit_code, 0);
  Result version = RunVortelle("--version");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.output.starts_with("vortelle ")) << version.output;
}

TEST_F(VortelleBinary, FailuresGiveTheirMessagesAndExitCodes) {
  dir.Write("BAD.SPT", "LOAD NOBLANK\r\n");
  std::string in_dir = "--headless -C " + Quoted(dir.path());
  Result missing = RunVortelle(in_dir + " nothing.spt");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.output, "File not found: NOTHING.SPT\nHit any key to return to system\n");

  Result error = RunVortelle(in_dir + " bad.spt");
  EXPECT_EQ(error.exit_code, 1);
  EXPECT_TRUE(error.output.starts_with("ERROR\n")) << error.output;

  Result hercules = RunVortelle(in_dir + " --adapter hercules bad.spt");
  EXPECT_EQ(hercules.exit_code, 1);
  EXPECT_EQ(hercules.output,
            "You must run QBHERC.COM before running this program.\nPress any key to end.\n");
}

TEST_F(VortelleBinary, DemoPlaysTheSourceTreesDemoFromTheBuildTree) {
  std::filesystem::path screenshot = dir.path() / "demo.png";
  Result demo = RunVortelle("--headless --speed max --demo --screenshot " + Quoted(screenshot));
  EXPECT_EQ(demo.exit_code, 0) << demo.output;
  EXPECT_TRUE(std::filesystem::exists(screenshot));
  // The demo has its own directory.
  Result both = RunVortelle("--headless --demo -C " + Quoted(dir.path()));
  EXPECT_EQ(both.exit_code, 2) << both.output;
}

TEST_F(VortelleBinary, AScriptNamedByItsPathPlaysInItsOwnDirectory) {
  // As a file manager starts the player: the script's full path, from another directory. The
  // font at start-up and the log's first line show that the show ran in the script's directory.
  dir.Write("Show.spt", "BORDER 3\r\n");
  std::filesystem::path log = dir.path() / "show.log";
  Result result = RunVortelle("--headless --speed max --log " + Quoted(log) + " " +
                              Quoted(dir.path() / "Show.spt"));
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_NE(ReadText(log).find("line 1: BORDER 3\n"), std::string::npos) << ReadText(log);
}

TEST_F(VortelleBinary, CheckReportsAndSetsTheExitCode) {
  const std::string demo =
      "--check -C " + Quoted(std::filesystem::path(VORTELLE_SOURCE_DIR) / "examples/demo");
  Result clean = RunVortelle(demo);
  EXPECT_EQ(clean.exit_code, 0);
  EXPECT_EQ(clean.output, "0 errors, 0 warnings\n");
  Result played = RunVortelle(demo + " --run");
  EXPECT_EQ(played.exit_code, 0);
  EXPECT_NE(played.output.find("VORTELLE.SPT: note: the show plays for "), std::string::npos)
      << played.output;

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
  Result stopped = RunVortelle("--check --run -C " + Quoted(dir.path()) + " stop.spt");
  EXPECT_EQ(stopped.exit_code, 1);
  // The run stops at the line the reading already reported: one error, not two.
  EXPECT_NE(stopped.output.find("1 error, 0 warnings"), std::string::npos) << stopped.output;

  EXPECT_EQ(RunVortelle("--run").exit_code, 2);
  EXPECT_EQ(RunVortelle("--strict").exit_code, 2);
}

}  // namespace
}  // namespace vortelle
