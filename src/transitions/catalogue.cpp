#include "transitions/catalogue.hpp"

#include "images/primitives.hpp"
#include "runner/number_reader.hpp"
#include "transitions/band_effects.hpp"
#include "transitions/row_wipes.hpp"
#include "transitions/wipe_engines.hpp"

namespace vortelle::transitions {

namespace {

// Pacing values: 25 and 35 give one tick between batch starts, 5 none.
constexpr int16_t kPaced = 25;
constexpr int16_t kPacedSlower = 35;
constexpr int16_t kUnpaced = 5;

// Reveals ignore the colour argument.
constexpr int16_t kNoColour = 0;

// Every slide moves the whole screen: byte columns 1 to 80, rows 0 to 349, to the same place.
void RunSlide(platform::Machine& machine, Slide slide) {
  for (const BlockMove& move : SlideMoves(slide, 1, 0, 80, 349, 1, 0)) {
    RunMove(machine.video(), move);
  }
}

}  // namespace

void RunFade(platform::Machine& machine, TransitionState& state, std::string_view line) {
  const int16_t effect = runner::ReadRounded(runner::Piece(line, 7, 8));
  switch (effect) {
    case 1:
      images::CopyWholePage(machine.video());
      break;
    case 2:
      WipeBoxIn(machine, state, 2, kNoColour, kPaced);
      break;
    case 3:
      WipeBlocks(machine, state, 0, kNoColour, kPaced);
      break;
    case 4:
      WipeDiagonal(machine, state, 2, kNoColour, kPacedSlower);
      break;
    case 5:
      WipeRows(machine, state, 2, kNoColour, kPaced);
      break;
    case 6:
      WipeBoxOut(machine, state, 2, kNoColour, kPaced);
      break;
    case 7:
      WipeDissolve(machine, state, 2, kNoColour, kPaced);
      break;
    case 8:
      RunSlide(machine, Slide::Interlaced);
      break;
    case 9:
      RunSlide(machine, Slide::Up);
      break;
    case 10:
      RunSlide(machine, Slide::Right);
      break;
    case 11:
      RunSlide(machine, Slide::Left);
      break;
    case 12:
      RunSlide(machine, Slide::Down);
      break;
    case 13:
      TileDissolve(machine);
      break;
    case 14:
      BandDissolve(machine);
      break;
    case 15:
      WipeRows(machine, state, 4, kNoColour, kPaced);
      break;
    case 16:
      WipeRows(machine, state, 6, kNoColour, kPaced);
      break;
    case 17:
      WipeRows(machine, state, 8, kNoColour, kPaced);
      break;
    case 18:
      WipeRows(machine, state, 10, kNoColour, kPaced);
      break;
    case 19:
      WipeRows(machine, state, 12, kNoColour, kPaced);
      break;
    default:
      break;  // not an effect: nothing happens
  }
}

void RunClr(platform::Machine& machine, TransitionState& state, const runner::ScreenState& screen,
            std::string_view line) {
  const int16_t effect = runner::ReadRounded(runner::Piece(line, 4, 5));
  // The colour is the two characters after the first comma from character 4 on; without a comma
  // they are characters 1 and 2, which read as 0.
  const size_t comma = line.size() > 3 ? line.find(',', 3) : std::string_view::npos;
  const int after = comma == std::string_view::npos ? 0 : static_cast<int>(comma) + 1;
  const int16_t colour = runner::ReadRounded(runner::Piece(line, after + 1, after + 2));
  switch (effect) {
    case 1:
      // The box reaches one pixel past the last column and row; clipping keeps it on the screen.
      images::FillBox(machine.video(), 0, 0, screen[runner::ScreenWord::ScreenWidth],
                      screen[runner::ScreenWord::ScreenHeight], colour);
      break;
    case 2:
      WipeBoxIn(machine, state, 1, colour, kPaced);
      break;
    case 3:
      WipeBlocks(machine, state, 1, colour, kPaced);
      break;
    case 4:
      WipeDiagonal(machine, state, 3, colour, kUnpaced);
      break;
    case 5:
      WipeBoxOut(machine, state, 1, colour, kUnpaced);
      break;
    case 6:
      WipeRows(machine, state, 11, colour, kPaced);
      break;
    default:
      break;  // not an effect: nothing happens
  }
}

}  // namespace vortelle::transitions
