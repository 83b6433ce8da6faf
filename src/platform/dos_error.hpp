#pragma once

namespace vortelle::platform {

// DOS error outcomes of opening a file, with the messages the runtime reports for them.
enum class DosError { None, FileNotFound, PathNotFound, AccessDenied };
const char* DosErrorMessage(DosError error);

}  // namespace vortelle::platform
