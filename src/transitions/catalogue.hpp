#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.hpp"
#include "show/screen_state.hpp"
#include "transitions/band_effects.hpp"
#include "transitions/transition_state.hpp"

namespace vortelle::transitions {

// The routines that the effects are made of.
enum class Engine {
  CopyWholePage,  // the whole back page at once
  FillBox,        // the whole front page in the colour at once
  WipeBoxIn,
  WipeBoxOut,
  WipeBlocks,
  WipeDiagonal,
  WipeRows,
  WipeDissolve,
  Slide,  // aux: the direction
  TileDissolve,
  BandDissolve,
};

// One effect: its engine with the engine's mode, its extra argument (a slide's direction) and its
// pacing value (25 and 35 give one tick between batch starts, 5 none; 0 where the engine is not
// paced).
struct Effect {
  Engine engine;
  int16_t mode = 0;
  int16_t aux = 0;
  int16_t pacing = 0;
};

constexpr int16_t SlideAux(Slide slide) { return static_cast<int16_t>(slide); }

inline constexpr int16_t kPaced = 25;
inline constexpr int16_t kPacedSlower = 35;
inline constexpr int16_t kUnpaced = 5;

// FADE 1 to 19: the reveals of the back page on the front page, by number from 1.
inline constexpr std::array<Effect, 19> kFadeEffects = {{
    {Engine::CopyWholePage},
    {Engine::WipeBoxIn, 2, 0, kPaced},
    {Engine::WipeBlocks, 0, 0, kPaced},
    {Engine::WipeDiagonal, 2, 0, kPacedSlower},
    {Engine::WipeRows, 2, 0, kPaced},
    {Engine::WipeBoxOut, 2, 0, kPaced},
    {Engine::WipeDissolve, 2, 0, kPaced},
    {Engine::Slide, 0, SlideAux(Slide::Interlaced)},
    {Engine::Slide, 0, SlideAux(Slide::Up)},
    {Engine::Slide, 0, SlideAux(Slide::Right)},
    {Engine::Slide, 0, SlideAux(Slide::Left)},
    {Engine::Slide, 0, SlideAux(Slide::Down)},
    {Engine::TileDissolve},
    {Engine::BandDissolve},
    {Engine::WipeRows, 4, 0, kPaced},
    {Engine::WipeRows, 6, 0, kPaced},
    {Engine::WipeRows, 8, 0, kPaced},
    {Engine::WipeRows, 10, 0, kPaced},
    {Engine::WipeRows, 12, 0, kPaced},
}};

// CLR 1 to 6: the fills of the front page in a colour, by number from 1.
inline constexpr std::array<Effect, 6> kClrEffects = {{
    {Engine::FillBox},
    {Engine::WipeBoxIn, 1, 0, kPaced},
    {Engine::WipeBlocks, 1, 0, kPaced},
    {Engine::WipeDiagonal, 3, 0, kUnpaced},
    {Engine::WipeBoxOut, 1, 0, kUnpaced},
    {Engine::WipeRows, 11, 0, kPaced},
}};

// The row of a FADE or CLR effect number, or null for a number that names no effect.
const Effect* FindFadeEffect(int16_t number);
const Effect* FindClrEffect(int16_t number);

// Runs one effect. Fills paint in `colour`; reveals ignore it.
void RunEffect(platform::Machine& machine, TransitionState& state, const show::ScreenState& screen,
               const Effect& effect, int16_t colour);

// FADE: effects 1 to 19 reveal the back page on the front page; other numbers do nothing.
void RunFade(platform::Machine& machine, TransitionState& state, int16_t effect);
// CLR: effects 1 to 6 paint the front page in the colour; other numbers do nothing.
void RunClr(platform::Machine& machine, TransitionState& state, const show::ScreenState& screen,
            int16_t effect, int16_t colour);

}  // namespace vortelle::transitions
