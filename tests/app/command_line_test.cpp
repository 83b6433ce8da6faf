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
#include "support/zip_writer.hpp"

namespace vortelle::app {
namespace {

namespace fs = std::filesystem;

// Puts the program name in front as argv[0], so each test lists only its arguments. argv points
// into `arguments`, which lives until ParseCommandLine returns.
Outcome<AppOptions> Parse(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv = {"vortelle"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The Exit's text as it reaches the terminal, and on which stream.
struct Reported {
  // -1 is left in place when the parse succeeded and nothing was reported.
  int code = -1;
  std::string out;
  std::string err;
};

// For a successful parse this returns the default Reported: code -1 and both streams empty.
// Otherwise Report writes the error to the two streams, and its return value is taken as the exit
// code.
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
  // The defaults: 90 ticks of pause, a VGA adapter, period speed, the mouse on and the default
  // free memory.
  EXPECT_EQ(options.pause_ticks, 90u);
  // These optionals stay unset unless they are given, so with no arguments there is no tick limit,
  // no pass count, no frame rate and no recording.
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
  // The root is compared with its canonical form, while the directory above is compared with the
  // path exactly as given. Only --root is expected to be resolved.
  EXPECT_EQ(o.root, fs::canonical(dir.path() / "shows"));
  EXPECT_TRUE(o.headless && o.square_pixels && o.fullscreen && o.quiet);
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.screenshot, fs::path("end.png"));
  ASSERT_EQ(o.screenshots_at.size(), 2u);
  // The screenshots keep the order they were given in, not tick order: 20=a.png comes first and
  // 10=b.png second.
  EXPECT_EQ(o.screenshots_at[0].tick, 20u);
  EXPECT_EQ(o.screenshots_at[1].file, "b.png");
  // "SPACE@5,LEFT@7-9" gives two keys and the second --keys gives a third. LEFT@7-9 is pressed at
  // tick 7 and released at tick 9.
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
  // The format comes from the file name unless --format names it. "-" (standard output) has no
  // name to go by, and "%03d.png" gives numbered PNG frames.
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
    // Giving --record is enough to make the run headless.
    EXPECT_TRUE(parsed->headless);
    EXPECT_EQ(parsed->record, fs::path(c.arguments[1]));
    EXPECT_EQ(parsed->record_format, c.format) << parsed->record->string();
  }
  // fps is set only when --fps is given. Without it the optional stays empty.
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
  // Each case must end with exit code 2 and exactly one line. Where two values are wrong, only one
  // of them is reported. The control character in the --log name is printed escaped as \x1B.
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
      {{"--watch", "--headless"}, "--watch goes with the window"},
      {{"--watch", "--record", "x.gif"}, "--watch goes with the window"},
      {{"--watch", "--check"}, "--watch goes with the window"},
  };
  // Every error goes only to standard error as "vortelle: " plus the line, followed by the usage
  // hint. Standard output stays empty.
  for (const Case& c : kCases) {
    const Reported reported = ReportOf(Parse(c.arguments));
    EXPECT_EQ(reported.code, 2) << c.line;
    EXPECT_EQ(reported.out, "");
    EXPECT_EQ(reported.err, "vortelle: " + c.line + "\nRun 'vortelle --help' for usage.\n");
  }
}

// Every option that takes a value, with it, in both spellings. The option's value stays its
// own: the script after it is the script, and a repeated option takes one value per use.
TEST(CommandLine, OptionsTakeOneValueEachAndNeverTheScript) {
  testing::TempDirectory dir;
  // What the parse gives, as text, for comparing two spellings.
  const auto summary = [](const AppOptions& o) {
    std::ostringstream text;
    text << o.script << '|' << o.directory << '|' << o.root << '|' << o.headless << o.square_pixels
         << '|' << o.scale << '|' << o.screenshot.value_or("") << '|';
    for (const auto& shot : o.screenshots_at) text << shot.tick << '=' << shot.file << ';';
    for (const auto& key : o.keys) text << key.tick << '-' << key.release_tick.value_or(0) << ';';
    text << '|' << o.pause_ticks << '|' << o.max_ticks.value_or(0) << '|' << o.passes.value_or(0)
         << '|' << o.log.value_or("") << '|' << static_cast<int>(o.adapter) << '|'
         << static_cast<int>(o.speed) << '|' << o.free_memory << '|' << o.record.value_or("") << '|'
         << static_cast<int>(o.record_format) << '|' << o.fps.value_or(0);
    return text.str();
  };
  struct Case {
    std::string option;
    std::string value;
    std::vector<std::string> also;  // what the option needs besides
  };
  const std::vector<Case> kCases = {
      {"--directory", dir.path().string(), {}},
      {"--root", "/", {}},
      {"--aspect", "square", {}},
      {"--scale", "2", {}},
      {"--screenshot", "end.png", {}},
      {"--screenshot-at", "100=a.png", {}},
      {"--keys", "SPACE@200", {}},
      {"--keys", "SPACE@200,LEFT@300-310", {"--keys", "ESC@400"}},
      {"--pause-ticks", "7", {}},
      {"--max-ticks", "9", {}},
      {"--passes", "3", {}},
      {"--log", "run.log", {}},
      {"--adapter", "ega", {}},
      {"--speed", "fast", {}},
      {"--free-memory", "1234", {}},
      {"--record", "out.gif", {}},
      {"--format", "webm", {"--record", "-"}},
      {"--fps", "12", {"--record", "out.webm"}},
  };
  for (const Case& c : kCases) {
    // Each option is parsed twice, once as "--option value" and once as "--option=value", each
    // time followed by SHOW.SPT. --headless comes first because some options, such as
    // --pause-ticks, need it. `also` adds what an option depends on, such as --record for
    // --format.
    std::vector<std::string> apart = {"--headless"};
    apart.insert(apart.end(), c.also.begin(), c.also.end());
    std::vector<std::string> joined = apart;
    apart.insert(apart.end(), {c.option, c.value, "SHOW.SPT"});
    joined.insert(joined.end(), {c.option + "=" + c.value, "SHOW.SPT"});
    const Outcome<AppOptions> spaced = Parse(apart);
    const Outcome<AppOptions> equals = Parse(joined);
    ASSERT_TRUE(spaced) << c.option << ": " << ReportOf(spaced).err;
    ASSERT_TRUE(equals) << c.option << ": " << ReportOf(equals).err;
    EXPECT_EQ(spaced->script, "SHOW.SPT") << c.option;
    // Both spellings must leave SHOW.SPT as the script and give the same summary, so a value is
    // never taken from the script argument, and the script is never taken as a value.
    EXPECT_EQ(summary(*equals), summary(*spaced)) << c.option;
  }
  // A repeated option may mix the two spellings. Each use adds one entry, and the script after
  // them is still the script.
  const Outcome<AppOptions> repeated =
      Parse({"--headless", "--screenshot-at", "1=a.png", "--screenshot-at=2=b.png", "--keys", "A@1",
             "--keys=B@2", "SHOW.SPT"});
  ASSERT_TRUE(repeated) << ReportOf(repeated).err;
  EXPECT_EQ(repeated->script, "SHOW.SPT");
  ASSERT_EQ(repeated->screenshots_at.size(), 2u);
  EXPECT_EQ(repeated->screenshots_at[1].file, "b.png");
  ASSERT_EQ(repeated->keys.size(), 2u);
  EXPECT_EQ(repeated->keys[1].tick, 2u);
}

// A show given as its folder or as a zip archive of it plays its script in the script's own
// folder; the drive C: stands for the folder or the archive's top, as on the page.
TEST(CommandLine, AFolderOrAZipIsTheShow) {
  testing::TempDirectory dir;
  fs::create_directories(dir.path() / "flat");
  dir.Write("flat/SUN.SPT", "");
  fs::create_directories(dir.path() / "deep/sun");
  dir.Write("deep/sun/SUN.SPT", "");
  dir.Write("deep/sun/SUN.PCX", "");
  testing::ZipEntry script, climber;
  // The second entry's name climbs out of the show's folder. The archive is still accepted, but
  // that entry is left out with a note, which is checked below.
  script.name = "sun/SUN.SPT";
  climber.name = "../SUN.PCX";
  dir.Write("sun.zip", testing::MakeZip({script, climber}));
  // A zip is known by its first bytes as well as by its name.
  dir.Write("sun.archive", testing::MakeZip({script}));
  struct Case {
    std::string given;
    fs::path directory;
    fs::path root;
    bool in_memory;
  };
  const fs::path zip = fs::absolute(dir.path() / "sun.zip");
  const fs::path archive = fs::absolute(dir.path() / "sun.archive");
  // The flat folder holds its script at the top, so its directory and root are both the folder.
  // For "deep/" the script is found in its sun subfolder, and the root keeps the trailing slash as
  // given. For a zip, the directory is the archive path plus "sun", the root is empty and the
  // files are held in memory.
  const Case kCases[] = {
      {(dir.path() / "flat").string(), dir.path() / "flat", dir.path() / "flat", false},
      {(dir.path() / "deep").string() + "/", dir.path() / "deep/sun", dir.path() / "deep/", false},
      {zip.string(), zip / "sun", "", true},
      {archive.string(), archive / "sun", "", true},
  };
  for (const Case& c : kCases) {
    const Outcome<AppOptions> parsed = Parse({"--headless", c.given});
    ASSERT_TRUE(parsed) << c.given << ": " << ReportOf(parsed).err;
    EXPECT_EQ(parsed->script, "SUN.SPT") << c.given;
    EXPECT_EQ(parsed->directory, c.directory) << c.given;
    EXPECT_EQ(parsed->root, c.root) << c.given;
    EXPECT_EQ(parsed->files != nullptr, c.in_memory) << c.given;
    // The machine options must carry the same in-memory file set as the parsed options. For a
    // folder, both are null.
    const platform::MachineOptions machine = MachineOptionsFor(*parsed, std::cout, std::cerr);
    EXPECT_EQ(machine.files, parsed->files);
  }
  const Outcome<AppOptions> with_note = Parse({"--headless", zip.string()});
  ASSERT_TRUE(with_note && with_note->source);
  EXPECT_EQ(with_note->source->notes,
            std::vector<std::string>{zip.string() +
                                     ": left out ../SUN.PCX: its name climbs out of the show's "
                                     "folder"});
}

TEST(CommandLine, SeveralScriptsAreChosenWithScriptOrInTheWindow) {
  testing::TempDirectory dir;
  fs::create_directories(dir.path() / "shows/night");
  dir.Write("shows/DAY.SPT", "");
  dir.Write("shows/night/MOON.SPT", "");
  dir.Write("shows/night/STARS.SPT", "");
  const std::string shows = (dir.path() / "shows").string();
  const std::string listed = "DAY.SPT, night/MOON.SPT and night/STARS.SPT";

  // Headless, a run must be told which.
  for (const char* mode : {"--headless", "--check"}) {
    // Headless or in check mode, a folder with three scripts fails with code 2. The scripts are
    // listed sorted, with their paths inside the folder, joined with commas and "and".
    const Reported reported = ReportOf(Parse({mode, shows}));
    EXPECT_EQ(reported.code, 2) << mode;
    EXPECT_EQ(reported.err, "vortelle: " + shows + " holds 3 scripts: " + listed +
                                "; choose one with --script NAME\nRun 'vortelle --help' for "
                                "usage.\n")
        << mode;
  }
  // --script names one by its path (case aside, either separator) or its name alone.
  struct Choice {
    std::string argument;
    fs::path directory;
    std::string script;
  };
  // --script matches without regard to case and accepts a backslash as a separator
  // ("night\stars.spt" finds night/STARS.SPT). A bare name such as moon.spt is found in a
  // subfolder too. The result's script is the file's own spelling.
  const Choice kChoices[] = {
      {"night\\stars.spt", dir.path() / "shows/night", "STARS.SPT"},
      {"--script=moon.spt", dir.path() / "shows/night", "MOON.SPT"},
      {"day.spt", dir.path() / "shows", "DAY.SPT"},
  };
  for (const Choice& c : kChoices) {
    std::vector<std::string> arguments = {"--headless", shows};
    // An argument that already starts with "--" carries its value with '='. Otherwise "--script"
    // is put in front of it.
    if (c.argument.starts_with("--")) {
      arguments.push_back(c.argument);
    } else {
      arguments.insert(arguments.end(), {"--script", c.argument});
    }
    const Outcome<AppOptions> parsed = Parse(arguments);
    ASSERT_TRUE(parsed) << c.argument << ": " << ReportOf(parsed).err;
    EXPECT_EQ(parsed->directory, c.directory) << c.argument;
    EXPECT_EQ(parsed->script, c.script) << c.argument;
    // The root stays the folder that was given, even when the chosen script lies in a subfolder.
    EXPECT_EQ(parsed->root, shows) << c.argument;
    EXPECT_FALSE(parsed->choose_script);
  }
  // In the window the viewer chooses.
  const Outcome<AppOptions> window = Parse({shows});
  ASSERT_TRUE(window) << ReportOf(window).err;
  EXPECT_TRUE(window->choose_script);
  ASSERT_TRUE(window->source);
  EXPECT_EQ(window->source->scripts,
            (std::vector<std::string>{"DAY.SPT", "night/MOON.SPT", "night/STARS.SPT"}));
}

TEST(CommandLine, AShowThatIsNoShowSaysWhy) {
  testing::TempDirectory dir;
  fs::create_directories(dir.path() / "empty");
  fs::create_directories(dir.path() / "shows");
  dir.Write("shows/A.SPT", "");
  dir.Write("A.SPT", "");
  // This file has a .zip name but holds text, so it is refused as not a zip archive.
  dir.Write("text.zip", "BORDER 1\r\n");
  testing::ZipEntry a, b;
  a.name = "A.PCX";
  b.name = "B.PCX";
  a.data = b.data = std::string(1000, 'p');
  a.deflate = b.deflate = true;
  // B reuses entry 0's bytes, so the two entries overlap. The archive is refused. ok.zip, which
  // holds only A, is a valid zip but has no script.
  b.same_bytes_as = 0;
  dir.Write("bomb.zip", testing::MakeZip({a, b}));
  dir.Write("ok.zip", testing::MakeZip({a}));
  const std::string d = dir.path().string();
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string line;
  };
  // A show that cannot be played ends with code 1 and no usage hint. Misused options end with code
  // 2 and get the hint, as the loop below builds it.
  const Case kCases[] = {
      {{d + "/empty"}, 1, d + "/empty holds no show script (a .SPT file)"},
      {{d + "/text.zip"}, 1, d + "/text.zip cannot be played: it is not a zip archive"},
      {{d + "/bomb.zip"},
       1,
       d + "/bomb.zip cannot be played: the entries A.PCX and B.PCX overlap: they share their "
           "bytes, as only an archive made to inflate far past its size does"},
      {{d + "/ok.zip"}, 1, d + "/ok.zip holds no show script (a .SPT file)"},
      {{"--root", d, d + "/ok.zip"},
       2,
       "--root goes with a show on the disk, not with a zip (" + d + "/ok.zip)"},
      {{"--script", "A.SPT", d + "/A.SPT"},
       2,
       "--script goes with a show given as a folder or a zip"},
      {{"--script", "A.SPT", "-C", d + "/shows"},
       2,
       "--script goes with a show given as a folder or a zip, not with -C"},
      {{"--script", "B.SPT", d + "/shows"},
       2,
       "--script B.SPT: " + d + "/shows holds no such script; it holds A.SPT"},
  };
  for (const Case& c : kCases) {
    const Reported reported = ReportOf(Parse(c.arguments));
    EXPECT_EQ(reported.code, c.code) << c.line;
    std::string want = "vortelle: " + c.line + "\n";
    if (c.code == 2) want += "Run 'vortelle --help' for usage.\n";
    EXPECT_EQ(reported.err, want);
  }
}

TEST(CommandLine, HelpAndVersionAreDoneOnStandardOutput) {
  // --help ends with code 0 and writes nothing to standard error, even together with --headless.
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
  // The version output is exactly two lines, and the first starts with "vortelle ".
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 2) << version.out;
}

}  // namespace
}  // namespace vortelle::app
