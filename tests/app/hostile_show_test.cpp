// Shows made to hurt, played by the vortelle program itself: each must fail the way a missing
// file does, say why, read nothing outside its folder and remove nothing.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "images/pcx_fixture.hpp"
#include "platform/text.hpp"
#include "runner/show_fixture.hpp"
#include "support/shell.hpp"

namespace vortelle {
namespace {

namespace fs = std::filesystem;

const fs::path kBinary = fs::path(VORTELLE_BINARY_DIR) / "src/vortelle";

using Outcome = testing::ShellResult;
using testing::Quoted;

// Runs vortelle with the arguments (quoted for the shell). `timeout` turns a hang, the fault
// some of these shows once caused, into a failure instead of a stuck suite.
Outcome RunVortelle(const std::string& arguments) {
  return testing::RunShell("timeout 60 " + kBinary.string() + " " + arguments + " 2>&1");
}

// Tells whether anyone opened a file while it was watched.
class OpenWatch {
 public:
  explicit OpenWatch(const fs::path& file)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        watch_(inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_ACCESS)) {}
  ~OpenWatch() { close(fd_); }
  bool ready() const { return fd_ >= 0 && watch_ >= 0; }
  bool Opened() const {
    alignas(inotify_event) char events[4096];
    return read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_;
  int watch_;
};

// Every path beneath `dir`, links and pipes included, without following them, with what a
// regular file holds.
std::map<fs::path, std::string> Entries(const fs::path& dir) {
  std::map<fs::path, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    std::string bytes;
    if (!entry.is_symlink() && entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    entries[entry.path()] = std::move(bytes);
  }
  return entries;
}

struct HostileCase {
  const char* what;
  // Makes the hostile entries in the show's folder and returns the arguments after the common
  // ones; `show` is the show's folder, `outside` a file beside it the show must not read.
  std::function<std::string(const fs::path& show, const fs::path& outside)> setup;
  int exit_code;
  std::vector<std::string> said;
  // Every host path the output names is the show's folder or lies inside it.
  bool names_only_the_show = false;
};

void WriteText(const fs::path& file, const std::string& text) {
  testing::WriteFile(file, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

void Script(const fs::path& show, const std::string& text) { WriteText(show / "S.SPT", text); }

// Whether a terminal can be given the output as it is: lines of printable UTF-8, no control and
// nothing that could start an escape sequence.
bool IsPlainText(std::string_view output) {
  for (size_t i = 0; i < output.size();) {
    if (output[i] == '\n') {
      ++i;
      continue;
    }
    const size_t length = platform::PrintableUtf8Length(output, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// Whether every host path the output names (a word that starts with '/') is `folder` or lies
// inside it.
bool NamesOnlyPathsIn(std::string_view output, std::string_view folder) {
  for (size_t at = output.find(" /"); at != std::string_view::npos;
       at = output.find(" /", at + 1)) {
    const std::string_view named = output.substr(at + 1);
    const bool inside =
        named.starts_with(folder) &&
        (named.size() == folder.size() ||
         std::string_view("/;\n").find(named[folder.size()]) != std::string_view::npos);
    if (!inside) return false;
  }
  return true;
}

TEST(HostileShows, FailLikeMissingFilesAndTouchNothingOutside) {
  if (!fs::exists(kBinary)) GTEST_SKIP() << "no vortelle binary in this build";
  const auto load = [](const std::string& name) {
    return [name](const fs::path& show, const fs::path&) {
      Script(show, "LOAD " + name + " 1\r\nSEND 1\r\n");
      return std::string("S.SPT");
    };
  };
  const std::string loading = "An Error has occured loading file ";
  const std::string climbs = "not opened: \"..\" climbs above the show's folder";
  const std::string link = "not opened: a symbolic link leads outside the show's folder";
  const std::string pipe = "not opened: it is a named pipe, not a regular file";
  const HostileCase kCases[] = {
      {"..", load("..\\OUTSIDE.PCX"), 1, {climbs, loading + "..\\OUTSIDE.PCX"}},
      {"many ..", load("..\\..\\..\\..\\..\\..\\..\\OUTSIDE.PCX"), 1, {climbs}},
      {"\\ from the root", load("\\OUTSIDE.PCX"), 1, {loading + "\\OUTSIDE.PCX"}},
      {"drive letter", load("C:\\OUTSIDE.PCX"), 1, {loading + "C:\\OUTSIDE.PCX"}},
      // A name that starts at the drive's root or climbs to it is looked up in the show's folder,
      // and explained there, never in the host's root or the folder above.
      {"\\ near a name in the host's root",
       load("\\TMP1"),
       1,
       {loading + "\\TMP1", "\\TMP1 (S.SPT, line 1): not found in "},
       true},
      {"drive letter before a missing name",
       load("C:\\TMP1"),
       1,
       {loading + "C:\\TMP1", "C:\\TMP1 (S.SPT, line 1): not found in "},
       true},
      {"drive letter before a missing directory",
       load("C:\\DIR\\TMP1"),
       1,
       {"C:\\DIR\\TMP1 (S.SPT, line 1): the directory C:\\DIR is not found in "},
       true},
      {".. before a missing name", load("..\\TMP1"), 1, {climbs, loading + "..\\TMP1"}, true},
      {"absolute path",
       [](const fs::path& show, const fs::path& outside) {
         Script(show, "LOAD " + outside.string() + " 1\r\n");
         return std::string("S.SPT");
       },
       1,
       {loading}},
      {"link to a file outside",
       [](const fs::path& show, const fs::path& outside) {
         fs::create_symlink(outside, show / "LINK.PCX");
         Script(show, "LOAD LINK.PCX 1\r\n");
         return std::string("S.SPT");
       },
       1,
       {"LINK.PCX " + link, loading + "LINK.PCX"}},
      {"link to the folder above",
       [](const fs::path& show, const fs::path&) {
         fs::create_symlink("..", show / "UP");
         Script(show, "LOAD UP\\OUTSIDE.PCX 1\r\n");
         return std::string("S.SPT");
       },
       1,
       {link}},
      {"control bytes in a name",
       load("OUT\x01SIDE.PCX"),
       1,
       {"OUT\\x01SIDE.PCX not opened: the name holds control characters"}},
      // A name that writes the terminal's title, or its clipboard (OSC 52) in the 8-bit form
      // and in UTF-8, reaches the terminal escaped on every path: the text screen's echo (in
      // the characters of code page 437), the refusal, the reason, the checker's quotes.
      {"an escape sequence in a name",
       load("A\"\x1B]0;TITLE\x07\".PCX"),
       1,
       {"A\"\\x1B]0;TITLE\\x07\".PCX not opened: the name holds control characters",
        loading + "A\"\\x1B]0;TITLE\\x07\".PCX"}},
      {"8-bit controls in a name",
       load("\x9D"
            "52;C;SGK=\x9C\xC2\x9D"
            "52;C;SGK=\xC2\x9C.PCX"),
       1,
       {loading + "\u00A5"
                  "52;C;SGK=\u00A3\u252C\u00A5"
                  "52;C;SGK=\u252C\u00A3.PCX",
        "\\x9D52;C;SGK=\\x9C\\xC2\\x9D52;C;SGK=\\xC2\\x9C.PCX (S.SPT, line 1): not found in "}},
      {"an escape sequence checked",
       [](const fs::path& show, const fs::path&) {
         Script(show, "LOAD A\"\x1B]0;TITLE\x07\x9D\xC2\x9D\".PCX 1\r\n");
         return std::string("--check --run S.SPT");
       },
       1,
       {"`A\"\\x1B]0;TITLE\\x07\\x9D\\xC2\\x9D\".PCX` cannot be loaded: the name holds control "
        "characters",
        "stops here with \"An Error has occured loading file "
        "A\"\\x1B]0;TITLE\\x07\\x9D\\xC2\\x9D"}},
      // A name that is there but cannot be used says what it is, not "not found".
      {"a loop of symbolic links as a picture",
       [](const fs::path& show, const fs::path&) {
         fs::create_symlink("LOOP2.PCX", show / "LOOP1.PCX");
         fs::create_symlink("LOOP1.PCX", show / "LOOP2.PCX");
         Script(show, "LOAD LOOP1.PCX 1\r\n");
         return std::string("S.SPT");
       },
       1,
       {"LOOP1.PCX not opened: it is a loop of symbolic links", loading + "LOOP1.PCX"}},
      {"a loop of symbolic links as the script",
       [](const fs::path& show, const fs::path&) {
         fs::remove(show / "S.SPT");
         fs::create_symlink("S.SPT", show / "S.SPT");
         return std::string("S.SPT");
       },
       1,
       {"S.SPT not opened: it is a loop of symbolic links"}},
      {"a loop of symbolic links checked",
       [](const fs::path& show, const fs::path&) {
         fs::create_symlink("LOOP.PCX", show / "LOOP.PCX");
         fs::remove(show / "HELV12.GFN");
         fs::create_symlink("HELV12.GFN", show / "HELV12.GFN");
         Script(show, "LOAD LOOP.PCX 1\r\n");
         return std::string("--check S.SPT");
       },
       1,
       {"`LOOP.PCX` cannot be loaded: it is a loop of symbolic links; the show stops here",
        "the font HELV12.GFN cannot be loaded: File not found (it is a loop of symbolic links)"}},
      {"a link to a device checked",
       [](const fs::path& show, const fs::path&) {
         fs::create_symlink("/dev/null", show / "DEV.PCX");
         Script(show, "LOAD DEV.PCX 1\r\n");
         return std::string("--check S.SPT");
       },
       1,
       {"`DEV.PCX` cannot be loaded: a symbolic link leads outside the show's folder"}},
      {"a link to a device inside the drive checked",
       [](const fs::path& show, const fs::path&) {
         fs::create_symlink("/dev/null", show / "DEV.PCX");
         Script(show, "LOAD DEV.PCX 1\r\n");
         return std::string("--root / --check S.SPT");
       },
       1,
       {"`DEV.PCX` cannot be loaded: it is a device, not a regular file"}},
      {"pipe as a picture",
       [](const fs::path& show, const fs::path&) {
         mkfifo((show / "PIPE.PCX").c_str(), 0600);
         Script(show, "LOAD PIPE.PCX 1\r\n");
         return std::string("S.SPT");
       },
       1,
       {"PIPE.PCX " + pipe, loading + "PIPE.PCX"}},
      {"pipe as the font",
       [](const fs::path& show, const fs::path&) {
         fs::remove(show / "HELV12.GFN");
         mkfifo((show / "HELV12.GFN").c_str(), 0600);
         Script(show, "CLR 1,02\r\n");
         return std::string("S.SPT");
       },
       1,
       {"HELV12.GFN " + pipe, "File not found"}},
      {"pipe as the script",
       [](const fs::path& show, const fs::path&) {
         fs::remove(show / "S.SPT");
         mkfifo((show / "S.SPT").c_str(), 0600);
         return std::string("S.SPT");
       },
       1,
       // Refused before the show starts, in one line.
       {"S.SPT " + pipe}},
      {"script linked from outside",
       [](const fs::path& show, const fs::path& outside) {
         fs::remove(show / "S.SPT");
         fs::create_symlink(outside, show / "S.SPT");
         return std::string("S.SPT");
       },
       1,
       {"S.SPT " + link}},
      {"screenshot onto a pipe",
       [](const fs::path& show, const fs::path&) {
         Script(show, "CLR 1,02\r\n");
         mkfifo((show / "SHOT.PNG").c_str(), 0600);
         return "--screenshot " + Quoted(show / "SHOT.PNG") + " S.SPT";
       },
       2,
       {"--screenshot: cannot write", "SHOT.PNG: it is a named pipe, not a regular file"}},
      {"timed screenshot onto a link to a pipe",
       [](const fs::path& show, const fs::path&) {
         Script(show, "CLR 1,02\r\n");
         mkfifo((show / "PIPE").c_str(), 0600);
         fs::create_symlink("PIPE", show / "SHOT.PNG");
         return "S.SPT --screenshot-at 10=" + Quoted(show / "SHOT.PNG");
       },
       2,
       {"--screenshot-at: cannot write", "it is a named pipe, not a regular file"}},
      {"log into a directory",
       [](const fs::path& show, const fs::path&) {
         Script(show, "CLR 1,02\r\n");
         fs::create_directory(show / "LOG");
         return "--log " + Quoted(show / "LOG") + " S.SPT";
       },
       2,
       {"--log: cannot write", "it is a directory, not a regular file"}},
      {"control bytes in an output name",
       [](const fs::path& show, const fs::path&) {
         Script(show, "CLR 1,02\r\n");
         return "--log " + Quoted(show / "LOG\x1b[2J\nX") + " S.SPT";
       },
       2,
       {"\\x1B[2J\\x0AX: the name holds a control character"}},
      // No output replaces a file the show reads, whatever name, link or hard link it goes by.
      {"log onto the script",
       [](const fs::path& show, const fs::path&) {
         return "--log " + Quoted(show / "S.SPT") + " S.SPT";
       },
       2,
       {"--log ", "S.SPT: that is the show's script ("}},
      {"screenshot onto a link to the font",
       [](const fs::path& show, const fs::path&) {
         fs::create_symlink("HELV12.GFN", show / "SHOT.PNG");
         return "--screenshot " + Quoted(show / "SHOT.PNG") + " S.SPT";
       },
       2,
       {"--screenshot ", "SHOT.PNG: that is the show's font ("}},
      {"timed screenshot onto a hard link to a picture",
       [](const fs::path& show, const fs::path&) {
         testing::WriteFile(show / "P.PCX", testing::PatternPcx(64, 32));
         fs::create_hard_link(show / "P.PCX", show / "HARD.PNG");
         Script(show, "LOAD p.pcx 1\r\nSEND 1\r\n");
         return "S.SPT --screenshot-at 10=" + Quoted(show / "HARD.PNG");
       },
       2,
       {"--screenshot-at ", "HARD.PNG: that is a picture the show loads ("}},
      {"recording onto a picture",
       [](const fs::path& show, const fs::path&) {
         testing::WriteFile(show / "P.GIF", testing::PatternPcx(64, 32));
         Script(show, "CLR 1,02\r\nLOAD P.GIF 1\r\n");
         return "--record " + Quoted(show / "P.GIF") + " S.SPT";
       },
       2,
       {"--record ", "P.GIF: that is a picture the show loads ("}},
      {"recorded frames onto a picture",
       [](const fs::path& show, const fs::path&) {
         testing::WriteFile(show / "F007.PNG", testing::PatternPcx(64, 32));
         Script(show, "LOAD F007.PNG 1\r\n");
         return "--record " + Quoted(show / "F%03d.PNG") + " --format png S.SPT";
       },
       2,
       {"--record ", "F%03d.PNG: that is a picture the show loads ("}},
      {"screenshot into a missing folder",
       [](const fs::path& show, const fs::path&) {
         Script(show, "CLR 1,02\r\n");
         return "--screenshot " + Quoted(show / "NONE" / "SHOT.PNG") + " S.SPT";
       },
       2,
       {"SHOT.PNG: No such file or directory"}},
      {"a line longer than any string",
       [](const fs::path& show, const fs::path&) {
         Script(show, "PRINT \"" + std::string(100'000, 'x') + "\"\r\n");
         return std::string("S.SPT");
       },
       1,
       {"Out of memory", "longer than 64 KiB"}},
      {"free memory past 32 bits",
       [](const fs::path&, const fs::path&) {
         return std::string("--free-memory 99999999999999999999 S.SPT");
       },
       2,
       {"--free-memory"}},
      {"free memory one past its largest value",
       [](const fs::path&, const fs::path&) {
         return std::string("--free-memory 2147483648 S.SPT");
       },
       2,
       {"--free-memory"}},
  };
  for (const HostileCase& c : kCases) {
    SCOPED_TRACE(c.what);
    testing::TempDirectory dir;
    const fs::path show = dir.path() / "show";
    const fs::path outside = dir.path() / "OUTSIDE.PCX";
    fs::create_directory(show);
    WriteText(show / "HELV12.GFN", testing::EmptyFont());
    // Drawn if it were ever read: its third byte is 1.
    WriteText(outside, std::string("\x0A\x05\x01\x04", 4));
    Script(show, "CLR 1,02\r\n");
    const std::string arguments = c.setup(show, outside);
    const std::map<fs::path, std::string> before = Entries(dir.path());
    OpenWatch watch(outside);
    ASSERT_TRUE(watch.ready());

    const Outcome outcome =
        RunVortelle("--headless --speed max --max-ticks 2000 -C " + Quoted(show) + " " + arguments);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.output;
    for (const std::string& words : c.said) {
      EXPECT_NE(outcome.output.find(words), std::string::npos) << words << "\n" << outcome.output;
    }
    if (c.names_only_the_show) {
      EXPECT_TRUE(NamesOnlyPathsIn(outcome.output, fs::canonical(show).string())) << outcome.output;
    }
    EXPECT_TRUE(IsPlainText(outcome.output)) << outcome.output;
    EXPECT_FALSE(watch.Opened()) << "the file outside the show was opened";
    EXPECT_TRUE(Entries(dir.path()) == before) << "a file was made, changed or removed";
  }
}

// A folder the player may not read is said to be so, by the player, the checker and before the
// show starts, rather than "not found". Run as nobody when the tests run as root, who may read
// everything.
TEST(HostileShows, AFolderWithoutReadPermissionIsNotMissing) {
  if (!fs::exists(kBinary)) GTEST_SKIP() << "no vortelle binary in this build";
  std::string as_user;
  if (::geteuid() == 0) {
    if (testing::RunShell("command -v setpriv >/dev/null").exit_code != 0) {
      GTEST_SKIP() << "root reads every folder, and setpriv is missing";
    }
    as_user = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
  }
  testing::TempDirectory dir;
  const fs::path show = dir.path() / "show";
  fs::create_directories(show / "LOCKED");
  WriteText(show / "HELV12.GFN", testing::EmptyFont());
  testing::WriteFile(show / "LOCKED" / "P.PCX", testing::PatternPcx(64, 32));
  WriteText(show / "LOCKED" / "S.SPT", "CLR 1,02\r\n");
  Script(show, "LOAD LOCKED\\P.PCX 1\r\n");
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions(show, fs::perms::all);
  fs::permissions(show / "LOCKED", fs::perms::none);
  const std::string locked =
      "permission denied: the folder " + fs::canonical(show).string() + "/LOCKED cannot be read";
  struct Case {
    std::string arguments;
    std::string said;
  };
  const Case kCases[] = {
      {"S.SPT", "LOCKED\\P.PCX not opened: " + locked},
      {"--check S.SPT", "`LOCKED\\P.PCX` cannot be loaded: " + locked},
      {"-C LOCKED S.SPT", "S.SPT not opened: " + locked},
      {"--check -C LOCKED S.SPT", "the script cannot be opened: File not found (" + locked + ")"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments);
    const Outcome outcome =
        testing::RunShell("cd " + Quoted(show) + " && " + as_user + "timeout 60 " +
                          kBinary.string() + " --headless --speed max " + c.arguments + " 2>&1");
    EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
    EXPECT_NE(outcome.output.find(c.said), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("not found in"), std::string::npos) << outcome.output;
  }
  fs::permissions(show / "LOCKED", fs::perms::owner_all);
}

// A folder whose path is longer than the system takes cannot be read by path at all: said so,
// with the path's length, instead of "not found".
TEST(HostileShows, AFolderDeeperThanPathMaxIsNamedSo) {
  if (!fs::exists(kBinary)) GTEST_SKIP() << "no vortelle binary in this build";
  testing::TempDirectory dir;
  const std::string step(200, 'd');
  std::string deeper = "cd " + Quoted(dir.path());
  for (int i = 0; i < 22; ++i) deeper += " && mkdir " + step + " && cd -P " + step;
  const Outcome outcome = testing::RunShell(
      deeper + " && printf 'CLR 1,02\\r\\n' > S.SPT && cp " +
      Quoted(fs::path(VORTELLE_SOURCE_DIR) / "examples/demo/HELV12.GFN") + " . && " +
      "timeout 60 " + kBinary.string() + " --headless --speed max S.SPT 2>&1; " + "timeout 60 " +
      kBinary.string() + " --check S.SPT 2>&1");
  // The tree is removed from inside, where each step is short.
  testing::RunShell("rm -rf " + Quoted(dir.path() / step));
  EXPECT_NE(outcome.output.find("vortelle: S.SPT not opened: the path of the folder "),
            std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find(" characters long, more than the system takes (4095): move the "
                                "show to a folder with a shorter path"),
            std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("the script cannot be opened: File not found (the path of the "
                                "folder "),
            std::string::npos)
      << outcome.output;
  EXPECT_EQ(outcome.output.find("is not found"), std::string::npos) << outcome.output;
}

// --root widens the folder for a show that spans several; it must hold the show's directory.
TEST(HostileShows, RootWidensTheFolder) {
  if (!fs::exists(kBinary)) GTEST_SKIP() << "no vortelle binary in this build";
  testing::TempDirectory dir;
  const fs::path show = dir.path() / "SHOWS" / "SUN";
  fs::create_directories(show);
  WriteText(show / "HELV12.GFN", testing::EmptyFont());
  testing::WriteFile(dir.path() / "SHARED.PCX", testing::PatternPcx(64, 32));
  Script(show, "LOAD C:\\SHARED.PCX 1\r\nLOAD ..\\..\\SHARED.PCX 2\r\nSEND 1\r\nFADE 01\r\n");
  const std::string common = "--headless --speed max -C " + Quoted(show) + " S.SPT";

  const Outcome widened = RunVortelle("--root " + Quoted(dir.path()) + " " + common);
  EXPECT_EQ(widened.exit_code, 0) << widened.output;
  EXPECT_EQ(widened.output, "");
  const Outcome confined = RunVortelle(common);
  EXPECT_EQ(confined.exit_code, 1) << confined.output;
  const Outcome elsewhere =
      RunVortelle("--root " + Quoted(show / ".." / ".." / "SHOWS" / "SUN" / "..") + " -C " +
                  Quoted(dir.path()) + " --headless S.SPT");
  EXPECT_EQ(elsewhere.exit_code, 2) << elsewhere.output;
  EXPECT_NE(elsewhere.output.find("--root: the show's directory"), std::string::npos)
      << elsewhere.output;
}

}  // namespace
}  // namespace vortelle
