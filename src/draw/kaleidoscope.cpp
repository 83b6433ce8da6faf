#include "draw/kaleidoscope.hpp"

#include "gfx/primitives.hpp"
#include "platform/random.hpp"
#include "show/rounding.hpp"

namespace vortelle::draw {

namespace {

constexpr int kCentreX = 320;
constexpr int kCentreY = 175;
constexpr int kRange = 174;  // start values and the modulus of the drift
// 640 x 350 reduces to 64 / 35: horizontal offsets are stretched by it so the figure looks
// symmetric on the screen.
constexpr int kAspectNumerator = 64;
constexpr double kAspectDenominator = 35.0;

int Random(platform::Machine& machine, double scale, double offset) {
  return show::RoundToInt16(machine.random().NextRandom() * scale + offset);
}

int Stretch(int value) { return show::RoundToInt16(kAspectNumerator * value / kAspectDenominator); }

}  // namespace

void DrawKaleidoscope(platform::Machine& machine, show::ShowSettings& settings, int16_t n) {
  platform::VideoAdapter& video = machine.video();
  DrawKaleidoscope(machine, settings, n,
                   [&video](int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
                     gfx::PlotLine(video, x1, y1, x2, y2, colour);
                   });
}

void DrawKaleidoscope(platform::Machine& machine, show::ShowSettings& settings, int16_t n,
                      const KaleidoscopeLine& plot) {
  machine.random().SeedRandom(n);

  int a1 = Random(machine, kRange, 1);
  int b1 = Random(machine, a1, 0);
  int a2 = Random(machine, kRange, 1);
  int b2 = Random(machine, a2, 0);

  do {
    const int da1 = Random(machine, 5, -2);
    const int db1 = Random(machine, 5, -2);
    const int da2 = Random(machine, 5, -2);
    const int db2 = Random(machine, 5, -2);
    const auto colour = static_cast<int16_t>(Random(machine, 16, 0));
    do {
      const int sa1 = Stretch(a1);
      const int sa2 = Stretch(a2);
      const int sb1 = Stretch(b1);
      const int sb2 = Stretch(b2);
      auto line = [&](int x1, int y1, int x2, int y2) {
        plot(static_cast<int16_t>(kCentreX + x1), static_cast<int16_t>(kCentreY + y1),
             static_cast<int16_t>(kCentreX + x2), static_cast<int16_t>(kCentreY + y2), colour);
      };
      // The segment (a1, b1)-(a2, b2) in the four quadrants, then with the axes swapped.
      line(sa1, -b1, sa2, -b2);
      line(-sa1, b1, -sa2, b2);
      line(sa1, b1, sa2, b2);
      line(-sa1, -b1, -sa2, -b2);
      line(sb1, -a1, sb2, -a2);
      line(-sb1, a1, -sb2, a2);
      line(sb1, a1, sb2, a2);
      line(-sb1, -a1, -sb2, -a2);

      // The remainder keeps the dividend's sign, so a value driven below zero carries the
      // figure through the centre to the mirrored side.
      a1 = (a1 + da1) % kRange;
      b1 = (b1 + db1) % kRange;
      a2 = (a2 + da2) % kRange;
      b2 = (b2 + db2) % kRange;
    } while (machine.random().NextRandom() * 30 > 1);
  } while (machine.random().NextRandom() * 100 > 10);

  settings.TextX = static_cast<int16_t>(a1);
  settings.TextY = static_cast<int16_t>(b1);
}

}  // namespace vortelle::draw
