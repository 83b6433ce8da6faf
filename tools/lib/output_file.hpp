#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/result.hpp"

namespace vortelle::tools {

// Writes an output file so that nothing is lost: the bytes go to a new temporary file beside the
// target, which replaces the target only once it is complete and on disk (a symbolic link's
// target rather than the link; a replaced file keeps its permissions). On failure the temporary
// file is removed and the target is untouched.
platform::Result<void> WriteOutputFile(const std::filesystem::path& target,
                                       std::span<const uint8_t> bytes);

}  // namespace vortelle::tools
