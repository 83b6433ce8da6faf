/*
 * Tests of the window host's pieces and of the window itself. The key, geometry and frame tests
 * call the free functions directly with worked values. The WindowOnX tests need a private Xvfb
 * server: each opens a WindowHost, builds a Machine on it in 640 x 350 graphics, draws through the
 * video adapter and calls PresentNow. It then reads the window back with xwd and compares it
 * against PaletteArgb. Input tests run xdotool in the background while idling the machine until
 * the expected keyboard or mouse state appears.
 */
#include "hosts/window/window_host.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/frame.hpp"
#include "hosts/window/key_strings.hpp"
#include "hosts/window/window_geometry.hpp"
#include "hosts/window_xvfb.hpp"
#include "platform/palette.hpp"
#include "support/test_machine.hpp"

namespace vortelle {
namespace {

using hosts::Aspect;
using platform::GraphicsRegister;

// Keys with no text map either to one control character or to two bytes, a zero byte then a second
// byte; printable keys and lone modifiers give an empty string because their text arrives
// separately.
TEST(WindowKeys, KeysWithoutTextGiveTheirBiosKeyStrings) {
  struct Case {
    SDL_Keycode key;
    Uint16 modifiers;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {SDLK_RETURN, 0, "\r"},
      {SDLK_KP_ENTER, 0, "\r"},
      {SDLK_BACKSPACE, 0, "\b"},
      {SDLK_TAB, 0, "\t"},
      {SDLK_TAB, KMOD_LSHIFT, std::string("\0\x0F", 2)},
      {SDLK_ESCAPE, 0, "\x1B"},
      {SDLK_UP, 0, std::string("\0\x48", 2)},
      {SDLK_DOWN, 0, std::string("\0\x50", 2)},
      {SDLK_LEFT, 0, std::string("\0\x4B", 2)},
      {SDLK_RIGHT, 0, std::string("\0\x4D", 2)},
      {SDLK_HOME, 0, std::string("\0\x47", 2)},
      {SDLK_END, 0, std::string("\0\x4F", 2)},
      {SDLK_PAGEUP, 0, std::string("\0\x49", 2)},
      {SDLK_PAGEDOWN, 0, std::string("\0\x51", 2)},
      {SDLK_INSERT, 0, std::string("\0\x52", 2)},
      {SDLK_DELETE, 0, std::string("\0\x53", 2)},
      {SDLK_F1, 0, std::string("\0\x3B", 2)},
      {SDLK_F10, 0, std::string("\0\x44", 2)},
      {SDLK_F12, 0, std::string("\0\x86", 2)},
      {SDLK_c, KMOD_LCTRL, "\x03"},
      // Printable keys come as text; modifiers alone give nothing.
      {SDLK_a, 0, ""},
      {SDLK_SPACE, 0, ""},
      {SDLK_LSHIFT, KMOD_LSHIFT, ""},
  };
  for (const Case& c : cases) {
    // SDL_GetKeyName labels a failing case with the key's name rather than its number.
    EXPECT_EQ(hosts::KeyStringForKey(c.key, c.modifiers), c.expected) << SDL_GetKeyName(c.key);
  }
  // F11 and Alt+Enter are taken for the full-screen switch, while plain Enter is not;
  // KeysTypedInTheWindow checks that F11 never reaches the keyboard buffer.
  EXPECT_TRUE(hosts::IsFullscreenToggle(SDLK_F11, 0));
  EXPECT_TRUE(hosts::IsFullscreenToggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_FALSE(hosts::IsFullscreenToggle(SDLK_RETURN, 0));
}

TEST(WindowGeometry, PictureKeepsItsAspectWithBars) {
  // 4:3 in a wide output: bars left and right.
  hosts::Rect r = hosts::FitPicture(Aspect::Monitor4x3, {1000, 600});
  EXPECT_EQ(r.x, 100);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.w, 800);
  EXPECT_EQ(r.h, 600);
  // Square pixels in a tall output: bars above and below.
  r = hosts::FitPicture(Aspect::Square, {640, 500});
  EXPECT_EQ(r.w, 640);
  EXPECT_EQ(r.h, 350);
  EXPECT_EQ(r.y, 75);

  EXPECT_EQ(hosts::WindowSizeForScale(Aspect::Monitor4x3, 2).h, 960);
  // A 4:3 window at scale 2 is 1280 x 960, which fits 1050 high, while scale 3 needs 1440.
  EXPECT_EQ(hosts::LargestScaleThatFits(Aspect::Monitor4x3, {1920, 1050}), 2);
  EXPECT_EQ(hosts::LargestScaleThatFits(Aspect::Square, {1920, 1050}), 2);
  // In 800 x 500, scale 2 (960 high) is too tall, so scale 1 at 640 x 480 is the answer.
  EXPECT_EQ(hosts::LargestScaleThatFits(Aspect::Monitor4x3, {800, 500}), 1);
}

TEST(WindowGeometry, TheWindowStartsAsLargeAsTheDesktopAllowsAtAnySize) {
  struct Case {
    Aspect aspect;
    hosts::Size usable;
    hosts::Size start;
  };
  // Start sizes keep the aspect but need not be whole scales: 1264 x 948 and 1336 x 1002 are both
  // exactly 4:3, and 1216 x 665 is 1.9 times 640 x 350.
  const Case kCases[] = {
      {Aspect::Monitor4x3, {1280, 1024}, {1264, 948}},  // not 640 x 480, the whole multiple
      {Aspect::Monitor4x3, {1920, 1050}, {1336, 1002}},
      {Aspect::Monitor4x3, {1024, 768}, {960, 720}},
      {Aspect::Square, {1280, 1024}, {1216, 665}},
      {Aspect::Monitor4x3, {800, 500}, {640, 480}},  // never below scale 1
  };
  for (const Case& c : kCases) {
    const hosts::Size start = hosts::LargestSizeThatFits(c.aspect, c.usable);
    EXPECT_EQ(start.w, c.start.w) << c.usable.w << " x " << c.usable.h;
    EXPECT_EQ(start.h, c.start.h) << c.usable.w << " x " << c.usable.h;
  }
}

TEST(WindowGeometry, PointerMapsToDriverCoordinatesAndBack) {
  hosts::Rect r = hosts::FitPicture(Aspect::Monitor4x3, {1000, 600});
  // With the bars from the fit above, window (100, 0) is the picture's corner; a point outside the
  // picture is clamped to the nearest edge, here (0, 349).
  hosts::DriverPoint corner = hosts::DriverPointFromWindow(r, 100, 0);
  EXPECT_EQ(corner.x, 0);
  EXPECT_EQ(corner.y, 0);
  hosts::DriverPoint outside = hosts::DriverPointFromWindow(r, 5, 900);
  EXPECT_EQ(outside.x, 0);
  EXPECT_EQ(outside.y, 349);
  // Every sampled driver point, corners included, must survive the trip to window coordinates and
  // back unchanged.
  for (int x : {0, 40, 333, 639}) {
    for (int y : {0, 10, 174, 349}) {
      hosts::DriverPoint w = hosts::WindowPointFromDriver(r, x, y);
      hosts::DriverPoint back = hosts::DriverPointFromWindow(r, w.x, w.y);
      EXPECT_EQ(back.x, x);
      EXPECT_EQ(back.y, y);
    }
  }
}

TEST(WindowGeometry, TheTimelineMapsMomentsToColumnsAndClicksBack) {
  const hosts::TimelineGeometry timeline = hosts::PlaceTimeline({640, 350});
  const hosts::Rect& bar = timeline.bar;
  // The bar is inset 5 pixels on each side (5 + 630 = 635) and ends 5 above the bottom; the
  // clickable strip reaches the window's bottom edge.
  EXPECT_EQ(bar.x, 5);
  EXPECT_EQ(bar.w, 630);
  EXPECT_EQ(bar.y + bar.h, 345);  // along the bottom, inside the window
  EXPECT_LE(timeline.hit.y, bar.y - 2 * bar.h);
  EXPECT_EQ(timeline.hit.y + timeline.hit.h, 350);

  constexpr uint64_t kLength = 63'000'000;
  EXPECT_EQ(hosts::TimelineX(bar, 0, kLength), bar.x);
  EXPECT_EQ(hosts::TimelineX(bar, kLength, kLength), bar.x + bar.w);
  EXPECT_EQ(hosts::TimelineX(bar, 2 * kLength, kLength), bar.x + bar.w);  // past the end
  EXPECT_EQ(hosts::TimelineX(bar, 5, 0), bar.x);                          // no length known
  // A click before the bar asks for the start, after it for the end; a moment's column clicked
  // gives the moment back within one column's worth of time.
  EXPECT_EQ(hosts::TimelineMoment(bar, 0, kLength), 0u);
  EXPECT_EQ(hosts::TimelineMoment(bar, 639, kLength), kLength);
  // Round trips round down to the column's start: 63,000,000 us over 630 columns is 100,000 us a
  // column, so the error stays below that plus one.
  for (uint64_t at : {uint64_t{0}, uint64_t{1'234'567}, kLength / 2, kLength - 1}) {
    const uint64_t back = hosts::TimelineMoment(bar, hosts::TimelineX(bar, at, kLength), kLength);
    EXPECT_LE(back, at);
    EXPECT_LT(at - back, kLength / static_cast<uint64_t>(bar.w) + 1) << at;
  }
}

TEST(WindowFrame, PageIsDrawnThroughThePalette) {
  testing::TestMachine t;
  uint32_t seed = 12345;
  // Each plane of every displayed byte gets a pseudo-random byte from a fixed seed, so the run is
  // repeatable yet mixes all colour indexes.
  for (uint32_t offset = 0; offset < platform::kDisplayedBytes; ++offset) {
    for (int plane = 0; plane < 4; ++plane) {
      seed = seed * 1103515245u + 12345u;
      t.machine.video().Poke(plane, offset, static_cast<uint8_t>(seed >> 16));
    }
  }
  std::vector<uint32_t> pixels(hosts::kFrameWidth * hosts::kFrameHeight + 7, 0);
  hosts::RenderPage(t.machine.video(), platform::kFrontPage, pixels.data(), hosts::kFrameWidth + 0);
  for (int y = 0; y < hosts::kFrameHeight; ++y) {
    for (int x = 0; x < hosts::kFrameWidth; ++x) {
      // Each rendered pixel must be the palette's ARGB value for the colour index the adapter
      // reports at that point.
      ASSERT_EQ(pixels[y * hosts::kFrameWidth + x],
                hosts::PaletteArgb()[t.machine.video().PixelColour(platform::kFrontPage, x, y)])
          << x << "," << y;
    }
  }
}

// Fills whole bytes of the front page through the adapter, as the show draws.
void FillBytes(platform::VideoAdapter& video, int x0, int y0, int x1, int y1, int colour) {
  // Write mode 2 with a full bit mask makes each byte written set all eight pixels of that byte to
  // `colour`. That is why x steps in bytes from x0 / 8 to x1 / 8, so the bounds should be
  // multiples of 8.
  video.WriteGraphics(GraphicsRegister::Mode, 2);
  video.WriteGraphics(GraphicsRegister::BitMask, 0xFF);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0 / 8; x < x1 / 8; ++x) {
      video.Write(static_cast<uint32_t>(y * platform::kBytesPerRow + x),
                  static_cast<uint8_t>(colour));
    }
  }
  // Restores write mode 0 so later writes through the adapter behave as the show expects.
  video.WriteGraphics(GraphicsRegister::Mode, 0);
}

// Keeps only the RGB part of the ARGB value, which the screenshot pixels are compared against.
uint32_t Rgb(int colour) { return hosts::PaletteArgb()[colour] & 0xFFFFFF; }

// Each test opens its own X server, so that tests can run in parallel.
class WindowOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without these tools the tests are skipped, not failed.
    if (!testing::HaveProgram("Xvfb") || !testing::HaveProgram("xdotool") ||
        !testing::HaveProgram("xwd")) {
      GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (scripts/setup installs them)";
    }
    xvfb_ = std::make_unique<testing::Xvfb>();
    ASSERT_TRUE(xvfb_->ok()) << "Xvfb did not start";
  }
  void TearDown() override {
    // The window is closed before its X server goes away.
    host_.reset();
    xvfb_.reset();
  }

  void Open(hosts::WindowOptions options) {
    // A fixed title lets the xdotool and xwd commands find this window by name.
    options.show_name = "WindowOnX";
    auto host = hosts::WindowHost::Open(options);
    ASSERT_TRUE(host) << host.error().message;
    host_ = std::move(*host);
    machine_ = std::make_unique<platform::Machine>(*host_, Quiet());
    // The page is shown only in graphics mode, so the tests start there.
    machine_->SetBiosVideoMode(platform::BiosVideoMode::Graphics640x350);
  }
  platform::MachineOptions Quiet() {
    platform::MachineOptions options;
    options.speed = platform::Speed::Max;
    options.out = &sink_;
    options.err = &sink_;
    return options;
  }
  // Idles, as a wait of the show does, until `done` or a generous real-time limit.
  template <typename Done>
  bool IdleUntil(Done done) {
    // 18 x 20 = 360 idle passes, each an input wait of the machine.
    for (int pass = 0; pass < 18 * 20; ++pass) {
      if (done()) return true;
      machine_->Idle(platform::WaitKind::Input);
    }
    return done();
  }
  std::optional<testing::XImage> Screenshot() {
    // The process id in the file name keeps parallel test processes apart; the file is removed
    // once read, and a failed xwd gives nothing.
    std::string file = ::testing::TempDir() + "window_" + std::to_string(getpid()) + ".xwd";
    testing::CommandResult r = testing::RunCommand(
        "xwd -silent -id $(xdotool search --name '^Vortelle - WindowOnX$' | head -1) -out " + file);
    if (r.exit_code != 0) return std::nullopt;
    auto image = testing::ReadXwd(file);
    std::remove(file.c_str());
    return image;
  }

  std::ostringstream sink_;
  std::unique_ptr<testing::Xvfb> xvfb_;
  std::unique_ptr<hosts::WindowHost> host_;
  std::unique_ptr<platform::Machine> machine_;
};

TEST_F(WindowOnX, SquarePixelsShowTheFrontPageExactly) {
  // Square pixels at scale 1 make the window exactly 640 x 350, one window pixel per page pixel.
  Open({Aspect::Square, 1, false, ""});
  platform::VideoAdapter& video = machine_->video();
  for (int colour = 0; colour < 16; ++colour) {
    // Sixteen 40-pixel columns, 5 bytes each, one per colour.
    FillBytes(video, colour * 40, 0, colour * 40 + 40, 350, colour);
  }
  FillBytes(video, 0, 100, 640, 101, 15);  // one row, to catch an off-by-one line
  machine_->video().SetPixelColour(platform::kFrontPage, 0, 0, 0);
  host_->PresentNow(*machine_);
  auto shot = Screenshot();
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, 640);
  ASSERT_EQ(shot->height, 350);
  // Every one of the 640 x 350 pixels is compared, and the count of mismatches must be zero.
  int wrong = 0;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (shot->At(x, y) != Rgb(video.PixelColour(platform::kFrontPage, x, y))) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(WindowOnX, FourByThreeStretchesTheRowsAndTextModeShowsTheConsole) {
  // At scale 1 in 4:3 the 350 rows are stretched to 480, so page row 175 lands at window row 175 x
  // 480 / 350 = 240.
  Open({Aspect::Monitor4x3, 1, false, ""});
  platform::VideoAdapter& video = machine_->video();
  FillBytes(video, 0, 0, 320, 175, 1);
  FillBytes(video, 320, 0, 640, 175, 14);
  FillBytes(video, 0, 175, 640, 350, 4);
  host_->PresentNow(*machine_);
  auto shot = Screenshot();
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, 640);
  ASSERT_EQ(shot->height, 480);
  // Row 174 (blue) ends at 240 x 174 / 350 = 119.3 in the window, row 175 (red) starts there.
  EXPECT_EQ(shot->At(100, 230), Rgb(1));
  EXPECT_EQ(shot->At(500, 230), Rgb(14));
  EXPECT_EQ(shot->At(320, 250), Rgb(4));
  // Red near the bottom-left corner shows the stretch reaches the window's last rows.
  EXPECT_EQ(shot->At(5, 475), Rgb(4));

  // Text mode: the console's background colour fills its cells.
  machine_->SetBiosVideoMode(platform::BiosVideoMode::Text80x25);
  machine_->console().SetColours(15, 1, 0);
  machine_->console().Clear();
  host_->PresentNow(*machine_);
  shot = Screenshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->At(320, 240), Rgb(1));
}

TEST_F(WindowOnX, KeysTypedInTheWindowReachTheKeyboardBuffer) {
  Open({Aspect::Square, 1, false, ""});
  // The command waits until the window exists and has the focus before typing, so no key is lost.
  testing::BackgroundCommand typing(
      "xdotool search --sync --name '^Vortelle - WindowOnX$' windowfocus --sync && "
      "xdotool key a Return Up F1 shift+Tab F11 Escape");
  std::vector<std::string> keys;
  // Each pass drains the keyboard buffer; Escape is the last key typed, so its arrival ends the
  // wait.
  EXPECT_TRUE(IdleUntil([&] {
    while (machine_->keyboard().Waiting() > 0) keys.push_back(machine_->keyboard().Poll());
    return !keys.empty() && keys.back() == "\x1B";
  }));
  EXPECT_EQ(typing.Finish(), 0);
  // F11 switched to full screen and never reached the keyboard buffer.
  std::vector<std::string> expected = {
      "a",   "\r", std::string("\0\x48", 2), std::string("\0\x3B", 2), std::string("\0\x0F", 2),
      "\x1B"};
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(host_->Fullscreen());
}

TEST_F(WindowOnX, PointerAndButtonsBecomeTheDriversState) {
  Open({Aspect::Monitor4x3, 1, false, ""});
  machine_->mouse().Reset();
  // The window is 640 x 480: its centre is the driver's (320, 175). The desktop gives the window
  // the focus as the pointer enters it, and a click in the same instant only focuses; the
  // pause lets the press count.
  testing::BackgroundCommand mouse(
      "xdotool search --sync --name '^Vortelle - WindowOnX$' mousemove --window %1 320 240 "
      "sleep 0.2 mousedown 3");
  EXPECT_TRUE(IdleUntil([&] { return machine_->mouse().GetState().buttons != 0; }));
  EXPECT_EQ(mouse.Finish(), 0);
  platform::Mouse::State state = machine_->mouse().GetState();
  EXPECT_EQ(state.x, 320);
  EXPECT_EQ(state.y, 175);
  EXPECT_EQ(state.buttons, platform::kMouseRight);
  // Releases the button held down above.
  testing::RunCommand("xdotool mouseup 3");
}

TEST_F(WindowOnX, InterruptEndsTheShowWithExitCodeZero) {
  Open({Aspect::Square, 1, false, ""});
  // The signal is raised before idling; the host turns it into a StopRequested thrown out of Idle.
  std::raise(SIGINT);
  try {
    IdleUntil([] { return false; });
    // Reached only if the idle loop ran out without that exception.
    FAIL() << "Ctrl+C did not stop the show";
  } catch (const platform::StopRequested& stop) {
    EXPECT_EQ(stop.kind, platform::StopRequested::Kind::Quit);  // the way Esc ends: exit code 0
  }
}

}  // namespace
}  // namespace vortelle
