/*
 * Maps FADE and CLR effect numbers to rows of the two effect tables and runs the chosen row's
 * engine. RunFade and RunClr look a number up through Find, then hand the row to RunEffect, which
 * switches on the engine and passes the row's mode and pacing, together with the colour, to the
 * wipe engines. Slides expand into block moves that run one after another, and the tile and band
 * dissolves take no arguments from the row.
 */
#include "transitions/catalogue.hpp"

#include "gfx/primitives.hpp"
#include "transitions/band_effects.hpp"
#include "transitions/row_wipes.hpp"
#include "transitions/wipe_engines.hpp"

namespace vortelle::transitions {

namespace {

// Every slide moves the whole screen: byte columns 1 to 80, rows 0 to 349, to the same place.
void RunSlide(platform::Machine& machine, Slide slide) {
  for (const BlockMove& move : SlideMoves(slide, 1, 0, 80, 349, 1, 0)) {
    RunMove(machine.video(), move);
  }
}

template <size_t N>
const Effect* Find(const std::array<Effect, N>& table, int16_t number) {
  // Numbers count from 1: number 1 is index 0 and number N is the last row. Zero, negatives and
  // anything past N give null, so RunFade and RunClr then do nothing.
  if (number < 1 || static_cast<size_t>(number) > N) return nullptr;
  return &table[static_cast<size_t>(number - 1)];
}

}  // namespace

const Effect* FindFadeEffect(int16_t number) { return Find(kFadeEffects, number); }
const Effect* FindClrEffect(int16_t number) { return Find(kClrEffects, number); }

void RunEffect(platform::Machine& machine, TransitionState& state, const show::ScreenState& screen,
               const Effect& effect, int16_t colour) {
  const int16_t mode = effect.mode;
  const int16_t pacing = effect.pacing;
  switch (effect.engine) {
    case Engine::CopyWholePage:
      gfx::CopyWholePage(machine.video());
      break;
    case Engine::FillBox:
      // The box reaches one pixel past the last column and row; clipping keeps it on the screen.
      gfx::FillBox(machine.video(), 0, 0, screen[show::ScreenWord::ScreenWidth],
                   screen[show::ScreenWord::ScreenHeight], colour);
      break;
    case Engine::WipeBoxIn:
      // The colour goes into the engines' aux slot, which the fills draw with; the row's own aux
      // field is read only for slides.
      WipeBoxIn(machine, state, mode, colour, pacing);
      break;
    case Engine::WipeBoxOut:
      WipeBoxOut(machine, state, mode, colour, pacing);
      break;
    case Engine::WipeBlocks:
      WipeBlocks(machine, state, mode, colour, pacing);
      break;
    case Engine::WipeDiagonal:
      WipeDiagonal(machine, state, mode, colour, pacing);
      break;
    case Engine::WipeRows:
      WipeRows(machine, state, mode, colour, pacing);
      break;
    case Engine::WipeDissolve:
      WipeDissolve(machine, state, mode, colour, pacing);
      break;
    case Engine::Slide:
      // aux holds the Slide enumerator's value as SlideAux stored it; for example, FADE 9 carries
      // Slide::Up.
      RunSlide(machine, static_cast<Slide>(effect.aux));
      break;
    case Engine::TileDissolve:
      TileDissolve(machine);
      break;
    case Engine::BandDissolve:
      BandDissolve(machine);
      break;
  }
}

void RunFade(platform::Machine& machine, TransitionState& state, int16_t effect) {
  // Reveals ignore the colour argument, and none of them reads the screen state.
  constexpr int16_t kNoColour = 0;
  if (const Effect* row = FindFadeEffect(effect)) {
    RunEffect(machine, state, show::ScreenState{}, *row, kNoColour);
  }
}

void RunClr(platform::Machine& machine, TransitionState& state, const show::ScreenState& screen,
            int16_t effect, int16_t colour) {
  if (const Effect* row = FindClrEffect(effect)) {
    RunEffect(machine, state, screen, *row, colour);
  }
}

}  // namespace vortelle::transitions
