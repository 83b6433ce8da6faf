#include "transitions/catalogue.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "runner/script_commands.hpp"
#include "runner/show_fixture.hpp"
#include "transitions/transition_fixture.hpp"

namespace vortelle {
namespace {

using platform::kBackPage;
using testing::TransitionFixture;
using transitions::RunClr;
using transitions::RunFade;

const show::ScreenState& Screen() { return testing::ScreenAfterStartUp(); }

// Runs a FADE or CLR line as the interpreter does: its reading of the columns, then the effect.
void RunLine(TransitionFixture& f, const std::string& line) {
  const runner::CommandKind kind = *runner::MatchCommand(line);
  const runner::ScriptCommand command = runner::ReadCommand(kind, line);
  if (kind == runner::CommandKind::Fade) {
    RunFade(f.machine, f.state, command.number);
  } else {
    RunClr(f.machine, f.state, Screen(), command.number, command.second);
  }
}

std::string FadeLine(int n) {
  std::string number = std::to_string(n);
  return "FADE " + std::string(3 - number.size(), ' ') + number;
}

constexpr int kReveals = -1;

struct EffectCase {
  std::string line;
  int colour;   // the colour every front pixel ends in, or kReveals: the front equals the back
  int batches;  // batches of steps; 1 for the effects without pacing
};

std::vector<EffectCase> AllEffects() {
  std::vector<EffectCase> cases;
  const int fade_batches[] = {1, 10, 14, 39, 18, 14, 1, 1, 1, 1, 1, 1, 1, 1, 35, 18, 18, 17, 13};
  static_assert(std::size(fade_batches) == transitions::kFadeEffects.size());
  for (size_t n = 1; n <= transitions::kFadeEffects.size(); ++n) {
    cases.push_back({FadeLine(static_cast<int>(n)), kReveals, fade_batches[n - 1]});
  }
  cases.push_back({"CLR 1,13", 13, 1});
  cases.push_back({"CLR 2,14", 14, 14});
  cases.push_back({"CLR 3,5", 5, 14});
  cases.push_back({"CLR 4,9", 9, 1});
  cases.push_back({"CLR 5,1", 1, 1});
  cases.push_back({"CLR 6,12", 12, 13});
  // Colours past the palette draw in colour 15, negative ones by their low byte.
  cases.push_back({"CLR 1,40", 15, 1});
  cases.push_back({"CLR 2,-2", 15, 14});
  return cases;
}

// Every effect ends with the whole front page showing the back page's picture, or painted in
// the colour; the back page stays as it was and the adapter is back in its resting state. The
// paced ones run in their batches, each batch at least a tick after the one before.
TEST(Catalogue, EveryEffectEndsInItsPictureInItsBatches) {
  for (const EffectCase& c : AllEffects()) {
    SCOPED_TRACE(c.line);
    TransitionFixture f;
    const uint64_t writes = f.machine.video().FrontPageWrites();
    const uint32_t start = f.machine.ReadTicks();
    RunLine(f, c.line);

    const std::vector<uint8_t> want =
        c.colour == kReveals ? f.back : std::vector<uint8_t>(f.back.size(), uint8_t(c.colour));
    EXPECT_TRUE(f.Front() == want);
    EXPECT_TRUE(f.Back() == f.back);
    EXPECT_EQ(f.machine.video().MapMask(), 0x0F);
    EXPECT_EQ(f.machine.video().Graphics(platform::GraphicsRegister::Mode), 0);

    EXPECT_EQ(f.Batches(writes), c.batches);
    EXPECT_EQ(f.host.idles, c.batches - 1);
    EXPECT_EQ(f.machine.ReadTicks() - start, static_cast<uint32_t>(c.batches - 1));
  }
}

TEST(Catalogue, NumbersAreReadFromTheirColumns) {
  struct Case {
    const char* line;
    int colour;      // kReveals, a fill colour, or kUnchanged
    uint32_t ticks;  // tells effect 2 (paced) from effect 12 (not)
  };
  constexpr int kUnchanged = -2;
  const Case cases[] = {
      {"FADE 5", kUnchanged, 0},  // the digit stands in column 6, which is not read
      {"FADE 05", kReveals, 17},
      {"FADE  5", kReveals, 17},
      {"FADE 12", kReveals, 9},
      {"FADE  12", kReveals, 0},
      {"FADE  20", kUnchanged, 0},
      {"FADE", kUnchanged, 0},
      {"FADE  -1", kUnchanged, 0},
      {"CLR 1,4", 4, 0},
      {"CLR 2,14", 14, 13},
      {"CLR 2, 14", 1, 13},
      {"CLR 2", 0, 13},
      {"CLR 12,3", 3, 0},
      {"CLR 7,3", kUnchanged, 0},
      {"CLR 0,3", kUnchanged, 0},
      {"CLR", kUnchanged, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TransitionFixture f;
    const uint32_t start = f.machine.ReadTicks();
    RunLine(f, c.line);
    std::vector<uint8_t> want = c.colour == kUnchanged ? f.front_before
                                : c.colour == kReveals
                                    ? f.back
                                    : std::vector<uint8_t>(f.back.size(), uint8_t(c.colour));
    EXPECT_TRUE(f.Front() == want);
    EXPECT_EQ(f.machine.ReadTicks() - start, c.ticks);
  }
}

TEST(Catalogue, ARunWaitsForTheDeadlineTheLastRunOfItsVariantLeft) {
  struct Case {
    const char* first;
    const char* second;
    int second_idles;
  };
  // FADE 2 left a deadline one tick after its last batch; the dissolve five ticks after its
  // start; the CLR 6 fill never waits for an earlier fill; a fill and a reveal keep their own.
  const Case cases[] = {{"FADE  2", "FADE  2", 10},
                        {"FADE  7", "FADE  7", 5},
                        {"CLR 6,3", "CLR 6,4", 12},
                        {"FADE  5", "FADE  15", 35},
                        {"CLR 2,3", "FADE  2", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    TransitionFixture f;
    RunLine(f, c.first);
    const int idles = f.host.idles;
    RunLine(f, c.second);
    EXPECT_EQ(f.host.idles - idles, c.second_idles);
  }
}

TEST(Catalogue, ARevealAfterATileDissolveCopiesAllFourPlanes) {
  // The effect number stands in columns 7 and 8: "FADE 13" would run effect 3.
  for (const char* dissolve : {"FADE  13", "FADE  14"}) {
    TransitionFixture f;
    RunLine(f, dissolve);
    ASSERT_TRUE(f.Front() == f.back) << dissolve;
    // The masked copies leave set/reset enabled and a mask byte in the bit mask.
    ASSERT_EQ(f.machine.video().Graphics(platform::GraphicsRegister::EnableSetReset), 0x0F);
    // A new picture, put in place behind the adapter's back so no register changes.
    images::ColourPicture next = testing::PatternPicture(640, 350, 11);
    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) {
        f.machine.video().SetPixelColour(kBackPage, x, y, next.colours[y * 640 + x]);
      }
    }
    RunLine(f, "FADE  2");
    EXPECT_TRUE(f.Front() == next.colours) << dissolve;
  }
}

}  // namespace
}  // namespace vortelle
