// The command line read in-process: argv arrays in, the options or the Exit out.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/exit.hpp"
#include "support/temp_directory.hpp"

namespace vortelle::app {
namespace {

namespace fs = std::filesystem;

Outcome<AppOptions> Parse(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"vortelle"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The Exit's text as it reaches the terminal, and on which stream.
struct Reported {
  int code = -1;
  std::string out;
  std::string err;
};

Reported ReportOf(const Outcome<AppOptions>& parsed) {
  if (parsed) return {};
  std::ostringstream out, err;
  Reported reported;
  reported.code = Report(parsed.error(), out, err);
  reported.out = out.str();
  reported.err = err.str();
  return reported;
}

TEST(CommandLine, NothingGivenPlaysVortelleSptHereInTheWindow) {
  const Outcome<AppOptions> parsed = Parse({});
  ASSERT_TRUE(parsed);
  const AppOptions& options = *parsed;
  EXPECT_EQ(options.script, "");
  EXPECT_EQ(options.directory, ".");
  EXPECT_EQ(options.root, "");
  EXPECT_FALSE(options.headless);
  EXPECT_FALSE(options.square_pixels);
  EXPECT_EQ(options.pause_ticks, 90u);
  EXPECT_FALSE(options.max_ticks || options.passes || options.fps || options.record);
  EXPECT_FALSE(options.screenshot || options.log);
  EXPECT_EQ(options.adapter, platform::AdapterKind::Vga);
  EXPECT_EQ(options.speed, platform::Speed::Period);
  EXPECT_TRUE(options.mouse);
  EXPECT_EQ(options.free_memory, platform::Dos::kDefaultFreeMemory);
}

TEST(CommandLine, EveryOptionReachesItsPlace) {
  testing::TempDirectory dir;
  fs::create_directories(dir.path() / "shows" / "sun");
  const fs::path show = dir.path() / "shows" / "sun";
  const Outcome<AppOptions> parsed = Parse({"-C",
                                            show.string(),
                                            "--root",
                                            (dir.path() / "shows").string(),
                                            "--headless",
                                            "--aspect",
                                            "square",
                                            "--scale",
                                            "3",
                                            "--fullscreen",
                                            "--screenshot",
                                            "end.png",
                                            "--screenshot-at",
                                            "20=a.png",
                                            "--screenshot-at",
                                            "10=b.png",
                                            "--keys",
                                            "SPACE@5,LEFT@7-9",
                                            "--keys",
                                            "ESC@30",
                                            "--pause-ticks",
                                            "0",
                                            "--max-ticks",
                                            "400",
                                            "--passes",
                                            "2",
                                            "--log",
                                            "run.log",
                                            "--adapter",
                                            "ega",
                                            "--no-mouse",
                                            "--speed",
                                            "max",
                                            "--free-memory",
                                            "1000",
                                            "--quiet",
                                            "show.spt"});
  ASSERT_TRUE(parsed) << ReportOf(parsed).err;
  const AppOptions& o = *parsed;
  EXPECT_EQ(o.script, "show.spt");
  EXPECT_EQ(o.directory, show);
  EXPECT_EQ(o.root, fs::canonical(dir.path() / "shows"));
  EXPECT_TRUE(o.headless && o.square_pixels && o.fullscreen && o.quiet);
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.screenshot, fs::path("end.png"));
  ASSERT_EQ(o.screenshots_at.size(), 2u);
  EXPECT_EQ(o.screenshots_at[0].tick, 20u);
  EXPECT_EQ(o.screenshots_at[1].file, "b.png");
  ASSERT_EQ(o.keys.size(), 3u);  // both lists, in order
  EXPECT_EQ(o.keys[1].release_tick, 9u);
  EXPECT_EQ(o.keys[2].tick, 30u);
  EXPECT_EQ(o.pause_ticks, 0u);
  EXPECT_EQ(o.max_ticks, 400u);
  EXPECT_EQ(o.passes, 2);
  EXPECT_EQ(o.log, fs::path("run.log"));
  EXPECT_EQ(o.adapter, platform::AdapterKind::Ega);
  EXPECT_FALSE(o.mouse);
  EXPECT_EQ(o.speed, platform::Speed::Max);
  EXPECT_EQ(o.free_memory, 1000);
}

TEST(CommandLine, AScriptNamedByItsPathPlaysInItsDirectory) {
  struct Case {
    std::vector<std::string> arguments;
    fs::path directory;
    std::string script;
  };
  const Case kCases[] = {
      {{"shows/sun/SUN.SPT"}, "shows/sun", "SUN.SPT"},
      {{"/abs/X.SPT"}, "/abs", "X.SPT"},
      {{"X.SPT"}, ".", "X.SPT"},
      // -C says where the show is; the script is then a name there, as given.
      {{"-C", ".", "sub/X.SPT"}, ".", "sub/X.SPT"},
  };
  for (const Case& c : kCases) {
    const Outcome<AppOptions> parsed = Parse(c.arguments);
    ASSERT_TRUE(parsed) << c.arguments[0];
    EXPECT_EQ(parsed->directory, c.directory) << c.arguments[0];
    EXPECT_EQ(parsed->script, c.script) << c.arguments[0];
  }
}

TEST(CommandLine, ARecordingPlaysHeadlessInTheFormatItsNameOrFormatSays) {
  struct Case {
    std::vector<std::string> arguments;
    hosts::RecordFormat format;
  };
  const Case kCases[] = {
      {{"--record", "out.gif"}, hosts::RecordFormat::Gif},
      {{"--record", "out.webm", "--fps", "12"}, hosts::RecordFormat::WebM},
      {{"--record", "-", "--format", "y4m"}, hosts::RecordFormat::Y4m},
      {{"--record", "out.bin", "--format", "mp4"}, hosts::RecordFormat::Mp4},
      {{"--record", "frames/%03d.png"}, hosts::RecordFormat::PngFrames},
  };
  for (const Case& c : kCases) {
    const Outcome<AppOptions> parsed = Parse(c.arguments);
    ASSERT_TRUE(parsed) << ReportOf(parsed).err;
    EXPECT_TRUE(parsed->headless);
    EXPECT_EQ(parsed->record, fs::path(c.arguments[1]));
    EXPECT_EQ(parsed->record_format, c.format) << parsed->record->string();
  }
  EXPECT_EQ(Parse({"--record", "out.webm", "--fps", "12"})->fps, 12u);
  EXPECT_FALSE(Parse({"--record", "out.webm"})->fps);
}

TEST(CommandLine, AWrongOptionEndsWithOneLineAndTheUsageHint) {
  testing::TempDirectory dir;
  dir.Write("FILE.SPT", "");
  fs::create_directory(dir.path() / "other");
  const std::string file = (dir.path() / "FILE.SPT").string();
  const std::string other = (dir.path() / "other").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string line;  // the whole first line
  };
  const Case kCases[] = {
      {{"--bogus"}, "The following argument was not expected: --bogus"},
      {{"--scale", "0", "--aspect", "wide"}, "--aspect wide: give 4:3 or square"},  // the first
      {{"--passes", "1x"}, "--passes 1x: give a whole number from 1 to 2147483647"},
      {{"--fps", "0"}, "--fps 0: give a whole number from 1 to 240"},
      {{"--format", "gif"}, "--format goes with --record"},
      {{"--fps", "10"}, "--fps goes with --record"},
      {{"--record", "out.gif", "--format", "tiff"},
       "--format tiff: give gif, mp4, webm, y4m or png"},
      {{"--pause-ticks", "5"}, "--pause-ticks needs --headless or --record"},
      {{"--record", "x.gif", "--check"}, "--record and --check do not go together"},
      {{"--strict"}, "--strict goes with --check"},
      {{"--demo", "-C", "."}, "--demo plays the demo in its own directory; -C too"},
      {{"-C", file}, "-C " + file + ": not a directory"},
      {{"--root", "/no/such/root"}, "--root /no/such/root: no such directory"},
      {{"--root", other, "-C", dir.path().string()},
       "--root: the show's directory " + dir.path().string() + " is not inside " + other},
      {{"--headless", "--log", "a\x1b[2Jb"},
       "--log a\\x1B[2Jb: the name holds a control character"},
      {{"--record", "-", "--format", "mp4"},
       "--record -: MP4 cannot go to standard output (its index goes at the front of the file); "
       "webm, gif and y4m can"},
      {{"--record", "show.avi"},
       std::string("--record show.avi: unknown format; the formats are ") +
           hosts::RecordFormatList()},
      {{"--headless", "--screenshot-at", "x=y.png"},
       "--screenshot-at 'x=y.png': expected TICK=FILE"},
  };
  for (const Case& c : kCases) {
    const Reported reported = ReportOf(Parse(c.arguments));
    EXPECT_EQ(reported.code, 2) << c.line;
    EXPECT_EQ(reported.out, "");
    EXPECT_EQ(reported.err, "vortelle: " + c.line + "\nRun 'vortelle --help' for usage.\n");
  }
}

TEST(CommandLine, HelpAndVersionAreDoneOnStandardOutput) {
  const Reported help = ReportOf(Parse({"--headless", "--help"}));
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.err, "");
  // Every option, in the order of the groups they are declared in.
  size_t at = 0;
  for (const char* option :
       {"FILE",      "--directory",   "--root",       "--demo",        "--headless",
        "--aspect",  "--scale",       "--fullscreen", "--screenshot ", "--screenshot-at",
        "--keys",    "--pause-ticks", "--max-ticks",  "--passes",      "--log",
        "--adapter", "--no-mouse",    "--speed",      "--free-memory", "--quiet",
        "--check",   "--run",         "--strict",     "--record",      "--format",
        "--fps",     "Ctrl+Q"}) {
    const size_t found = help.out.find(option, at);
    ASSERT_NE(found, std::string::npos) << option << " after position " << at << "\n" << help.out;
    at = found;
  }
  EXPECT_NE(help.out.find("(default 90; 0: never)"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("(default vga)"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("(default period)"), std::string::npos) << help.out;

  const Reported version = ReportOf(Parse({"--version"}));
  EXPECT_EQ(version.code, 0);
  EXPECT_TRUE(version.out.starts_with("vortelle ")) << version.out;
  EXPECT_TRUE(version.out.ends_with("\n")) << version.out;
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 2) << version.out;
}

}  // namespace
}  // namespace vortelle::app
