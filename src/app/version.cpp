/*
 * Builds the --version text: the version macro ("unknown" when the build leaves it undefined),
 * then the PNG, GIF and window libraries, or "no window", and CLI11.
 */
#include "app/version.hpp"

#include <CLI/Version.hpp>

#include "hosts/recorder/gif_sink.hpp"
#include "hosts/screenshot.hpp"
#if VORTELLE_HAVE_WINDOW
#include "hosts/window/window_host.hpp"
#endif

#ifndef VORTELLE_VERSION
#define VORTELLE_VERSION "unknown"
#endif

namespace vortelle::app {

std::string VersionText() {
  // The literals join at compile time, so VORTELLE_VERSION must be a string literal.
  std::string text = "vortelle " VORTELLE_VERSION "\nbuilt with ";
  text.append(hosts::PngLibraryVersion()).append(", ").append(hosts::GifLibraryVersion());
#if VORTELLE_HAVE_WINDOW
  text.append(", ").append(hosts::WindowLibraryVersion());
#else
  text += ", no window";
#endif
  text += ", CLI11 " CLI11_VERSION;
  return text;
}

}  // namespace vortelle::app
