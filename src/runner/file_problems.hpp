#pragma once

#include <string>
#include <string_view>

#include "platform/dos.hpp"

namespace vortelle::runner {

// Why the show cannot find the file its script or start-up names, in words for the terminal
// ("not found in /home/me/show; SUNSET.PCX is there"), or an empty string when the name is there.
// A name that is there but refused (a directory, a pipe, a link out of the show's folder) gets
// nothing: the DOS services say themselves why they refuse it.
std::string DescribeFileProblem(const platform::Dos& dos, std::string_view name);

// The entry of `directory` whose name is nearest to `name` when it differs only by a slip of
// spelling (at most two letters added, dropped, changed or swapped, case aside); empty when no
// entry is that near.
std::string NearestName(const std::filesystem::path& directory, std::string_view name);

}  // namespace vortelle::runner
