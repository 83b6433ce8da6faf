// Any bytes as a picture slot: the decoder must end, stay inside the input and the back page.
#include <cstddef>
#include <cstdint>

#include "images/pcx_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vortelle::platform::VideoAdapter video;
  const uint64_t front_writes = video.FrontPageWrites();
  vortelle::images::DecodePcx(video, {data, size}, vortelle::platform::kBackPage);
  if (video.FrontPageWrites() != front_writes) __builtin_trap();
  return 0;
}
