#pragma once

#include <filesystem>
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
// root, a loop of links, a folder that cannot be read: Dos::WhyRefused) gets nothing: the DOS
// services say themselves why they refuse it.
std::string DescribeFileProblem(const platform::Dos& dos, std::string_view name);

// The regular file of `directory` whose name is nearest to `name` when it differs only by a
// slip of spelling: at most two letters added, dropped, changed or swapped, case aside
// (platform::SpellingDistance), and never for a name of two characters or fewer, which is near
// everything. The fewest slips win; among names as near, the first in alphabetical order, case
// aside, so the choice does not depend on the order the host lists the folder. The name itself
// (a file that is there but refused) is never the answer; only the first 4,096 entries of a
// folder are compared. Empty when no file is that near. The answer is spelt as in the folder.
std::string NearestName(const std::filesystem::path& directory, std::string_view name);

// The DOS name a script most likely meant when `name` is not found: the name as written up to
// its last part, then the NearestName of that part in the directory the DOS services look it
// up in (Dos::PlaceOf). "PICS\SUNST.PCX" gives "PICS\Sunset.pcx" when Pics/Sunset.pcx is
// there. Empty when nothing is near enough or a directory on the way is missing.
std::string NearestDosName(const platform::Dos& dos, std::string_view name);

// When the show's directory has no font of the name start-up loads (`font_file`, HELV12.GFN)
// but other .GFN files: "; LUTBS18.GFN is here, but the player loads only HELV12.GFN: copy or
// rename it to HELV12.GFN" (at most three named, escaped for the terminal). Empty otherwise.
std::string OtherFontsHint(const platform::Dos& dos, std::string_view font_file);

}  // namespace vortelle::runner
