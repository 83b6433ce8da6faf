#pragma once

#include <string>
#include <string_view>

#include "platform/dos.hpp"

namespace vortelle::runner {

// Why the show cannot find the file its script or start-up names, in words for the terminal, or
// an empty string when the name is there. The name is looked up as the DOS services look it up
// (Dos::PlaceOf), so the words name the directory inside the drive's root where its last part
// was looked for ("not found in /home/me/show; SUNSET.PCX is there", the same for "C:\SUNSET.PCX"
// or a directory below), or the missing directory on the way as the name writes it ("the
// directory C:\PICS is not found in /home/me/show"); never a place outside the root. A name that
// is there but refused (a directory, a pipe, a link out of the show's folder, a ".." above the
// root) gets nothing: the DOS services say themselves why they refuse it.
std::string DescribeFileProblem(const platform::Dos& dos, std::string_view name);

// The entry of `directory` whose name is nearest to `name` when it differs only by a slip of
// spelling (at most two letters added, dropped, changed or swapped, case aside); empty when no
// entry is that near.
std::string NearestName(const std::filesystem::path& directory, std::string_view name);

}  // namespace vortelle::runner
