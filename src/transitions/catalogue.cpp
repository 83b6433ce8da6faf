#include "transitions/catalogue.hpp"

namespace vortelle::transitions {

// FIXME: stubs until the transitions land.
void RunFade(platform::Machine&, TransitionState&, std::string_view) {}
void RunClr(platform::Machine&, TransitionState&, const runner::ScreenState&, std::string_view) {}

}  // namespace vortelle::transitions
