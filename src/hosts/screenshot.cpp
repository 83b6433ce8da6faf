#include "hosts/screenshot.hpp"

namespace vortelle::hosts {

// FIXME: placeholder until the libpng writer lands.
bool WritePagePng(const platform::VideoAdapter&, uint32_t, const std::filesystem::path&,
                  std::string* error) {
  if (error) *error = "screenshots are not available yet";
  return false;
}

}  // namespace vortelle::hosts
