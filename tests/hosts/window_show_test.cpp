// The window host for real: shows play in windows on a private X server, driven by xdotool and
// watched through X screenshots. The player runs without its splash screen, in a process of its
// own; the tests of the splash screen and of what the program says run the vortelle program.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hosts/window/window_host.hpp"
#include "hosts/window_xvfb.hpp"
#include "platform/machine.hpp"
#include "runner/player.hpp"
#include "runner/show_log.hpp"

namespace vortelle {
namespace {

namespace fs = std::filesystem;

const fs::path kVortelle = fs::path(VORTELLE_BINARY_DIR) / "src" / "vortelle";
const fs::path kDemo = fs::path(VORTELLE_SOURCE_DIR) / "examples" / "demo";

// The show's picture at rest is checked within this long.
constexpr int kShowLimitMs = 30'000;

std::optional<testing::XImage> ReadPng(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  testing::XImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    out.pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  }
  return out;
}

class WindowShow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kVortelle)) GTEST_SKIP() << kVortelle << " is not built";
    if (!testing::HaveProgram("Xvfb") || !testing::HaveProgram("xdotool") ||
        !testing::HaveProgram("xwd")) {
      GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (scripts/setup installs them)";
    }
    xvfb_ = std::make_unique<testing::Xvfb>();
    ASSERT_TRUE(xvfb_->ok()) << "Xvfb did not start";
    dir_ = fs::path(::testing::TempDir()) /
           ("window_show_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    fs::copy_file(kDemo / "HELV12.GFN", dir_ / "HELV12.GFN", fs::copy_options::overwrite_existing);
    fs::copy_file(kDemo / "SUNSET.PCX", dir_ / "SUNSET.PCX", fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    show_.reset();
    xvfb_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Writes the script, one line per entry, each ended by CR LF as a show's editor wrote them.
  void WriteScript(const std::vector<std::string>& lines) {
    std::ofstream out(dir_ / "SHOW.SPT", std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  // Plays SHOW.SPT in a window as the program does, from its first line (the splash screen
  // skipped), the run log in show.log, Ctrl+S's screenshots in the show's directory.
  void StartWindow() {
    const fs::path dir = dir_;
    show_ = std::make_unique<testing::Process>(
        [dir] {
          hosts::WindowOptions window;
          window.aspect = hosts::Aspect::Square;
          window.scale = 1;
          window.show_name = "SHOW.SPT";
          window.screenshot_directory = dir;
          auto host = hosts::WindowHost::Open(window);
          if (!host) {
            std::cerr << "vortelle: " << host.error().message << '\n';
            return 1;
          }
          std::ofstream log_file(dir / "show.log", std::ios::binary);
          runner::ShowLog log(log_file);
          platform::MachineOptions machine_options;
          machine_options.directory = dir;
          platform::Machine machine(**host, machine_options);
          runner::PlayerOptions player_options;
          player_options.command_tail = "SHOW.SPT";
          player_options.observer = &log;
          player_options.splash = false;
          return runner::Player(machine, player_options).Run();
        },
        (dir_ / "window.log").string());
    ASSERT_TRUE(show_->started());
  }
  // Plays SHOW.SPT with the vortelle program, splash screen and all, with the show's directory
  // as the current one, the run log in show.log; `more` are further options.
  void StartProgram(const std::string& more = "") {
    show_ = std::make_unique<testing::Process>(
        std::vector<std::string>{
            "sh", "-c",
            "cd \"$0\" && exec \"$1\" --aspect square --scale 1 --log show.log " + more +
                " SHOW.SPT",
            dir_.string(), kVortelle.string()},
        (dir_ / "window.log").string());
    ASSERT_TRUE(show_->started());
  }
  std::string RunLog() {
    std::ifstream in(dir_ / "show.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The tick at which the log says a script line started.
  int TickOfLine(int line) {
    std::string log = RunLog();
    size_t at = log.find(" line " + std::to_string(line) + ":");
    if (at == std::string::npos) return -1;
    size_t start = log.rfind("tick ", at);
    return std::stoi(log.substr(start + 5));
  }
  bool TitleIs(const std::string& pattern) {
    return testing::RunCommand("xdotool search --name '" + pattern + "' >/dev/null").exit_code == 0;
  }
  // Presses keys and holds them down in the window.
  void Hold(const std::string& keys) {
    testing::CommandResult r = testing::RunCommand(
        "xdotool search --sync --name '^Vortelle' windowfocus --sync && xdotool keydown " + keys +
        " 2>&1");
    EXPECT_EQ(r.exit_code, 0) << r.out;
  }
  // Lets go of them, wherever the window is by now.
  void Release(const std::string& keys) { testing::RunCommand("xdotool keyup " + keys); }
  std::string ShowOutput() {
    std::ifstream in(dir_ / "window.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::optional<testing::XImage> Screenshot() {
    std::string file = (dir_ / "window.xwd").string();
    testing::CommandResult r = testing::RunCommand(
        "id=$(xdotool search --name '^Vortelle' | head -1) && [ -n \"$id\" ] && "
        "xwd -silent -id $id -out " +
        file + " 2>/dev/null");
    if (r.exit_code != 0) return std::nullopt;
    return testing::ReadXwd(file);
  }
  // Takes screenshots until `wanted` holds for one, the show ends, or the limit passes.
  std::optional<testing::XImage> WatchFor(
      const std::function<bool(const testing::XImage&)>& wanted) {
    std::optional<testing::XImage> last;
    for (int i = 0; i < 2000; ++i) {
      if (show_->Poll()) return last;
      if (auto shot = Screenshot()) {
        last = shot;
        if (wanted(*shot)) return shot;
      }
      if (show_->Wait(10)) break;
      if (i * 10 > kShowLimitMs) break;
    }
    return last;
  }
  int Centre(const testing::XImage& shot) { return static_cast<int>(shot.At(320, 175)); }
  // Gives the window the keyboard focus and types, as a person at the keyboard would (XTEST).
  void Type(const std::string& keys) {
    testing::CommandResult r = testing::RunCommand(
        "xdotool search --sync --name '^Vortelle' windowfocus --sync && xdotool key " + keys +
        " 2>&1");
    EXPECT_EQ(r.exit_code, 0) << r.out;
  }

  std::unique_ptr<testing::Xvfb> xvfb_;
  fs::path dir_;
  std::unique_ptr<testing::Process> show_;
};

TEST(WindowWithoutDisplay, SaysSoInOneLineAndFails) {
  if (!fs::exists(kVortelle)) GTEST_SKIP() << kVortelle << " is not built";
  testing::CommandResult r =
      testing::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                          kVortelle.string() + " -C " + kDemo.string() + " 2>&1");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  EXPECT_NE(r.out.find("no window can be opened"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
}

constexpr int kGreen = 0x00AA00;
constexpr int kRed = 0xAA0000;

TEST_F(WindowShow, EndsAtTheEndOfItsScriptWithExitCodeZero) {
  WriteScript({"CLR 1,2", "DELAY 1"});
  StartWindow();
  EXPECT_EQ(show_->Wait(kShowLimitMs), 0) << ShowOutput();
}

TEST_F(WindowShow, AKeyEndsThePauseAndEscEndsTheShow) {
  WriteScript({"CLR 1,2", "PAUSE", "CLR 1,4", "DELAY 99", "CLR 1,1"});
  StartWindow();
  auto shot = WatchFor([&](const testing::XImage& s) { return Centre(s) == kGreen; });
  ASSERT_TRUE(shot && Centre(*shot) == kGreen) << "the show never reached its PAUSE\n"
                                               << ShowOutput();
  Type("space");
  shot = WatchFor([&](const testing::XImage& s) { return Centre(s) == kRed; });
  ASSERT_TRUE(shot && Centre(*shot) == kRed) << "a key did not end the PAUSE\n" << ShowOutput();
  // DELAY empties the keyboard buffer as it begins, so an Esc typed just before that is lost;
  // type it again until the show ends.
  std::optional<int> exit_code;
  for (int attempt = 0; attempt < 10 && !exit_code; ++attempt) {
    Type("Escape");
    exit_code = show_->Wait(500);
  }
  EXPECT_EQ(exit_code, 0) << "Esc did not end the show\n" << ShowOutput();
}

TEST_F(WindowShow, WindowShowsWhatTheHeadlessScreenshotShows) {
  WriteScript({"LOAD SUNSET.PCX 1", "SEND 1", "FADE 05", "BORDER 14", "KALID 3", "SIZE 2",
               "COLOR 15,1", "LOCATE MIDDLE,TOP", "FPRNT \"Window\"", "AT 20,5",
               "PRINT \"Same pixels\"", "DELAY 99"});
  fs::path png = dir_ / "headless.png";
  testing::CommandResult headless =
      testing::RunCommand(kVortelle.string() + " --headless -C " + dir_.string() +
                          " --screenshot " + png.string() + " SHOW.SPT 2>&1");
  ASSERT_EQ(headless.exit_code, 0) << headless.out;
  auto expected = ReadPng(png);
  ASSERT_TRUE(expected);
  ASSERT_EQ(expected->width, 640);
  ASSERT_EQ(expected->height, 350);
  // The picture, the kaleidoscope and the text are all there: far from a blank screen.
  std::set<uint32_t> colours(expected->pixels.begin(), expected->pixels.end());
  ASSERT_GE(colours.size(), 8u);

  StartWindow();
  auto shot = WatchFor([&](const testing::XImage& s) { return s.pixels == expected->pixels; });
  ASSERT_TRUE(shot) << ShowOutput();
  ASSERT_EQ(shot->width, 640);
  ASSERT_EQ(shot->height, 350);
  int wrong = 0;
  for (size_t i = 0; i < shot->pixels.size(); ++i) wrong += shot->pixels[i] != expected->pixels[i];
  EXPECT_EQ(wrong, 0) << "pixels that differ from the headless screenshot";
  Type("Escape");
  EXPECT_EQ(show_->Wait(5'000), 0) << ShowOutput();
}

TEST_F(WindowShow, CtrlQQuitsDuringTheSplashScreen) {
  WriteScript({"CLR 1,2", "DELAY 99"});
  StartProgram();
  Type("ctrl+q");
  EXPECT_EQ(show_->Wait(3'000), 0) << ShowOutput();
  // The splash screen takes five seconds; the script never began.
  EXPECT_EQ(RunLog().find(" line 1:"), std::string::npos) << RunLog();
  EXPECT_NE(RunLog().find("end: quit with Ctrl+Q (exit code 0)"), std::string::npos) << RunLog();
}

TEST_F(WindowShow, PauseHoldsTheClockAndFastForwardRunsThroughAWait) {
  WriteScript({"CLR 1,2", "DELAY 2", "CLR 1,4", "DELAY 30", "CLR 1,1"});
  StartWindow();
  auto shot = WatchFor([&](const testing::XImage& s) { return Centre(s) == kGreen; });
  ASSERT_TRUE(shot && Centre(*shot) == kGreen) << ShowOutput();
  Type("ctrl+p");
  EXPECT_TRUE(TitleIs("^Vortelle - SHOW.SPT \\(paused\\)$"));
  // Three seconds of the wall clock, paused: the two-second DELAY is still on.
  EXPECT_FALSE(show_->Wait(3'000));
  shot = Screenshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(Centre(*shot), kGreen);
  EXPECT_EQ(TickOfLine(3), -1) << RunLog();
  Type("ctrl+p");
  EXPECT_TRUE(TitleIs("^Vortelle - SHOW.SPT$"));
  shot = WatchFor([&](const testing::XImage& s) { return Centre(s) == kRed; });
  ASSERT_TRUE(shot && Centre(*shot) == kRed) << ShowOutput();
  // The emulated clock stood still while paused: the DELAY took its two seconds of ticks.
  EXPECT_LE(TickOfLine(3) - TickOfLine(2), 2 * 18 + 2) << RunLog();

  // Held down, fast forward runs the 30-second DELAY out in a moment of real time.
  const auto start = std::chrono::steady_clock::now();
  Hold("ctrl+f");
  std::optional<int> exit_code = show_->Wait(5'000);
  const auto took = std::chrono::steady_clock::now() - start;
  Release("ctrl+f");
  EXPECT_EQ(exit_code, 0) << ShowOutput();
  EXPECT_LT(took, std::chrono::milliseconds(1'000));
  EXPECT_GE(TickOfLine(5) - TickOfLine(4), 30 * 18) << RunLog();
}

TEST_F(WindowShow, CtrlSSavesAScreenshotAndAKilledRunKeepsItsLog) {
  WriteScript({"CLR 1,2", "DELAY 99"});
  StartWindow();
  auto shot = WatchFor([&](const testing::XImage& s) { return Centre(s) == kGreen; });
  ASSERT_TRUE(shot && Centre(*shot) == kGreen) << ShowOutput();
  Type("ctrl+s");
  const fs::path saved = dir_ / "SHOW-001.png";
  for (int i = 0; i < 100 && !fs::exists(saved); ++i) show_->Wait(50);
  ASSERT_TRUE(fs::exists(saved)) << ShowOutput();
  EXPECT_FALSE(show_->Wait(200));  // the show goes on
  auto png = ReadPng(saved);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->At(320, 175), static_cast<uint32_t>(kGreen));
  EXPECT_NE(ShowOutput().find("SHOW-001.png"), std::string::npos) << ShowOutput();

  // Killed in its DELAY, the show leaves the lines that ran in its log.
  show_->Kill();
  show_->Wait(5'000);
  EXPECT_EQ(RunLog(), "tick " + std::to_string(TickOfLine(1)) + " pass 1 line 1: CLR 1,2\ntick " +
                          std::to_string(TickOfLine(2)) + " pass 1 line 2: DELAY 99\n");
}

TEST_F(WindowShow, ASeekReplaysUnseenAndOnePastTheEndHoldsTheLastPicture) {
  // A picture that is no PCX file is a warning on the terminal as its line runs.
  std::ofstream(dir_ / "BAD.PCX") << "not a picture";
  WriteScript({"LOAD BAD.PCX 1", "CLR 1,2", "DELAY 8", "CLR 1,4", "DELAY 4"});
  StartProgram();
  const auto centre_is = [&](int colour) {
    return [this, colour](const testing::XImage& s) { return Centre(s) == colour; };
  };
  // The splash screen has red in its middle too: the green picture comes first.
  auto shot = WatchFor(centre_is(kGreen));
  ASSERT_TRUE(shot && Centre(*shot) == kGreen) << ShowOutput();
  shot = WatchFor(centre_is(kRed));
  ASSERT_TRUE(shot && Centre(*shot) == kRed) << ShowOutput();
  // Five seconds back lands in the DELAY: the green picture, and on from there to the red again.
  Type("ctrl+Left");
  shot = WatchFor(centre_is(kGreen));
  ASSERT_TRUE(shot && Centre(*shot) == kGreen) << ShowOutput();
  shot = WatchFor(centre_is(kRed));
  ASSERT_TRUE(shot && Centre(*shot) == kRed) << ShowOutput();
  // Five seconds on is past the end: the show is held, paused, at its last picture.
  Type("ctrl+Right");
  EXPECT_FALSE(show_->Wait(1'000)) << ShowOutput();
  EXPECT_TRUE(TitleIs("^Vortelle - SHOW.SPT \\(paused\\)$"));
  shot = Screenshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(Centre(*shot), kRed);
  Type("ctrl+p");
  EXPECT_EQ(show_->Wait(5'000), 0) << ShowOutput();

  // The replays said nothing: the warning once, each line once as it ran in real time (the red
  // picture's line twice, played again after the seek back), the end once.
  const std::string output = ShowOutput();
  EXPECT_EQ(output.find("BAD.PCX"), output.rfind("BAD.PCX")) << output;
  EXPECT_NE(output.find("BAD.PCX"), std::string::npos) << output;
  const std::string log = RunLog();
  const auto count = [&log](const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(" line 1: LOAD BAD.PCX 1\n"), 1u) << log;
  EXPECT_EQ(count(" line 3: DELAY 8\n"), 1u) << log;
  EXPECT_EQ(count(" line 4: CLR 1,4\n"), 2u) << log;
  EXPECT_EQ(count(" line 5: DELAY 4\n"), 2u) << log;
  EXPECT_EQ(count(" end: "), 1u) << log;
}

TEST_F(WindowShow, CtrlPgDnAndCtrlPgUpSeekFromChapterToChapter) {
  constexpr int kBlue = 0x0000AA;
  WriteScript({"CLR 1,2", "DELAY 30", "CLR 1,4", "DELAY 30", "CLR 1,1", "DELAY 30"});
  StartProgram();
  const auto centre_is = [&](int colour) {
    return [this, colour](const testing::XImage& s) { return Centre(s) == colour; };
  };
  // Each key is typed once its picture shows: within 2 seconds of the chapter's start, so
  // Ctrl+PgUp goes to the chapter before.
  for (const auto& [key, colour] :
       std::vector<std::pair<std::string, int>>{{"", kGreen},
                                                {"ctrl+Next", kRed},
                                                {"ctrl+Next", kBlue},
                                                {"ctrl+Prior", kRed},
                                                {"ctrl+Prior", kGreen}}) {
    if (!key.empty()) Type(key);
    auto shot = WatchFor(centre_is(colour));
    ASSERT_TRUE(shot && Centre(*shot) == colour) << key << '\n' << ShowOutput();
  }
  Type("ctrl+q");
  EXPECT_EQ(show_->Wait(5'000), 0) << ShowOutput();
}

TEST_F(WindowShow, TheTimelineShowsOnMovementHidesAgainAndAClickOnItSeeks) {
  WriteScript({"CLR 1,2", "DELAY 30", "CLR 1,4", "DELAY 30"});
  StartProgram();
  // The bar runs along the bottom of the 640 x 350 window, from x 5 to 635, rows 341 to 344.
  const auto bottom = [](const testing::XImage& s) { return static_cast<int>(s.At(320, 343)); };
  auto shot = WatchFor([&](const testing::XImage& s) { return Centre(s) == kGreen; });
  ASSERT_TRUE(shot && Centre(*shot) == kGreen) << ShowOutput();
  const std::string window = "$(xdotool search --name '^Vortelle' | head -1)";
  testing::RunCommand("xdotool mousemove --window " + window + " 320 100");
  shot = WatchFor([&](const testing::XImage& s) { return bottom(s) != kGreen; });
  ASSERT_TRUE(shot && bottom(*shot) != kGreen) << "no timeline after a movement";
  EXPECT_EQ(Centre(*shot), kGreen);
  // Ctrl+S saves the show's screen, without the timeline.
  Type("ctrl+s");
  const fs::path saved = dir_ / "SHOW-001.png";
  for (int i = 0; i < 100 && !fs::exists(saved); ++i) show_->Wait(50);
  auto png = ReadPng(saved);
  ASSERT_TRUE(png) << ShowOutput();
  EXPECT_EQ(png->At(320, 343), static_cast<uint32_t>(kGreen));
  // Two seconds after the last movement or key it is gone.
  shot = WatchFor([&](const testing::XImage& s) { return bottom(s) == kGreen; });
  ASSERT_TRUE(shot && bottom(*shot) == kGreen) << "the timeline stayed";
  // A click at three fifths of the bar (about 39 s of some 65) seeks into the red picture.
  testing::RunCommand("xdotool mousemove --window " + window + " 383 343 click 1");
  shot = WatchFor([&](const testing::XImage& s) { return Centre(s) == kRed; });
  ASSERT_TRUE(shot && Centre(*shot) == kRed) << ShowOutput();
  Type("ctrl+q");
  EXPECT_EQ(show_->Wait(5'000), 0) << ShowOutput();
  // The click went to the timeline, not to the show, which would have ended at it.
  EXPECT_NE(RunLog().find("end: quit with Ctrl+Q"), std::string::npos) << RunLog();
}

TEST_F(WindowShow, WatchReloadsTheShowAtTheFirstChangedLineWhenTheScriptIsWritten) {
  WriteScript({"CLR 1,2", "DELAY 3", "CLR 1,1", "DELAY 30"});
  StartProgram("--watch");
  const auto centre_is = [&](int colour) {
    return [this, colour](const testing::XImage& s) { return Centre(s) == colour; };
  };
  constexpr int kBlue = 0x0000AA;
  for (int colour : {kGreen, kBlue}) {
    auto shot = WatchFor(centre_is(colour));
    ASSERT_TRUE(shot && Centre(*shot) == colour) << ShowOutput();
  }
  // Another file of the folder is none of the show's.
  std::ofstream(dir_ / "notes.txt") << "not the show's\n";
  // The first line changes: it ran before this moment, so the show takes up there, and the
  // DELAY after it leads on to the blue picture again.
  WriteScript({"CLR 1,4", "DELAY 3", "CLR 1,1", "REM a remark", "DELAY 30"});
  for (int colour : {kRed, kBlue}) {
    auto shot = WatchFor(centre_is(colour));
    ASSERT_TRUE(shot && Centre(*shot) == colour) << ShowOutput();
  }
  Type("ctrl+q");
  EXPECT_EQ(show_->Wait(5'000), 0) << ShowOutput();
  const std::string output = ShowOutput();
  // One reload, with the checker's report of the new script.
  const size_t said = output.find("the show's files changed; it takes up again at 0:05");
  EXPECT_NE(said, std::string::npos) << output;
  EXPECT_EQ(said, output.rfind("the show's files changed")) << output;
  EXPECT_NE(output.find("0 errors, 0 warnings"), std::string::npos) << output;
}

}  // namespace
}  // namespace vortelle
