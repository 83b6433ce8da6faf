#include "runner/splash.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>

#include "runner/show_fixture.hpp"
#include "support/test_machine.hpp"
#include "text/proportional_text.hpp"

namespace vortelle::runner {
namespace {

// A machine, screen state and font table as start-up leaves them before the splash screen: the
// demo's HELV12 loaded at spacing 3, upright, bold on.
struct SplashFixture {
  SplashFixture() : t(Options()) {
    screen = testing::ScreenAfterStartUp();
    screen[show::ScreenWord::CharSpacing] = 3;  // the spacing of the splash, before the script's
    fonts.slots.resize(1);
    text::SelectFont(screen, 1);
    text::LoadFont(t.machine, screen, fonts, "HELV12");
  }
  static platform::MachineOptions Options() {
    platform::MachineOptions options = testing::TestMachine::Defaults();
    options.directory = std::filesystem::path(VORTELLE_SOURCE_DIR) / "examples" / "demo";
    return options;
  }
  int Pixel(int x, int y) const {
    return t.machine.video().PixelColour(platform::kFrontPage, x, y);
  }
  std::set<std::pair<int, int>> PixelsOf(int colour, int left, int top, int right,
                                         int bottom) const {
    std::set<std::pair<int, int>> pixels;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        if (Pixel(x, y) == colour) pixels.emplace(x, y);
      }
    }
    return pixels;
  }

  testing::TestMachine t;
  show::ScreenState screen;
  show::ShowSettings settings;
  text::FontTable fonts;
};

TEST(Splash, PanelsStackDownAndToTheLeft) {
  SplashFixture f;
  ShowSplash(f.t.machine, f.screen, f.settings, f.fonts);
  // The grey panel shows only in its top band and right strip, the blue one likewise.
  EXPECT_EQ(f.Pixel(130, 85), 7);
  EXPECT_EQ(f.Pixel(410, 180), 7);
  EXPECT_NE(f.Pixel(410, 195), 7);  // below the grey panel the rows of names show through
  EXPECT_EQ(f.Pixel(130, 110), 1);
  EXPECT_EQ(f.Pixel(390, 200), 1);
  EXPECT_EQ(f.Pixel(100, 130), 4);
  EXPECT_EQ(f.Pixel(380, 229), 4);
  EXPECT_NE(f.Pixel(381, 229), 4);
  EXPECT_EQ(f.PixelsOf(7, 120, 100, 400, 189).size(), 0u);
  EXPECT_EQ(f.PixelsOf(1, 100, 120, 380, 209).size(), 0u);
  EXPECT_EQ(f.settings.BorderColour, 4);
}

TEST(Splash, MakerNameAndTitleAreBoldAndBoldStaysOn) {
  SplashFixture f;
  ShowSplash(f.t.machine, f.screen, f.settings, f.fonts);
  EXPECT_EQ(f.screen[show::ScreenWord::BoldOn], -1);

  // Draw the same lines again on a clean machine, bold and plain, and compare.
  auto drawn_alone = [](const char* text, int16_t x, int16_t y, int16_t colour, bool bold) {
    SplashFixture g;
    g.screen[show::ScreenWord::BoldOn] = bold ? -1 : 0;
    text::DrawText(g.t.machine, g.screen, g.fonts, x, y, text, colour, 1.0);
    return g.PixelsOf(colour, x, y, 639, y + 15);
  };
  auto name = f.PixelsOf(12, 445, 180, 639, 195);
  EXPECT_EQ(name, drawn_alone("Vortelle", 445, 180, 12, true));
  EXPECT_NE(name, drawn_alone("Vortelle", 445, 180, 12, false));
  auto title = f.PixelsOf(15, 165, 170, 379, 185);
  EXPECT_EQ(title, drawn_alone("V O R T E L L E", 165, 170, 15, true));
}

TEST(Splash, RowsOfTheNameCoverTheScreenAndTheScreenStaysFor90Ticks) {
  SplashFixture f;
  ShowSplash(f.t.machine, f.screen, f.settings, f.fonts);
  // Row 25, column 4 holds the "V" of the last row of names, dark grey on black.
  int grey = f.PixelsOf(8, 24, 336, 31, 349).size();
  EXPECT_GT(grey, 10);
  EXPECT_EQ(f.t.machine.ReadTicks(), 90u);  // drawing is free on this machine
}

TEST(Splash, SkippingItLeavesTheSameStateWithoutDrawingOrWaiting) {
  SplashFixture shown;
  ShowSplash(shown.t.machine, shown.screen, shown.settings, shown.fonts);
  SplashFixture skipped;
  SkipSplash(skipped.screen, skipped.settings);
  EXPECT_EQ(skipped.screen.words, shown.screen.words);
  EXPECT_EQ(skipped.settings, shown.settings);
  EXPECT_EQ(skipped.PixelsOf(0, 0, 0, 639, 349).size(), 640u * 350u);
  EXPECT_EQ(skipped.t.machine.ReadTicks(), 0u);
}

}  // namespace
}  // namespace vortelle::runner
