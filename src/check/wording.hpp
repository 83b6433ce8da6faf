#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vortelle::check {

// A line or a name is shown up to this many bytes in a finding.
inline constexpr size_t kShownLineBytes = 200;

// Text from the script as a finding quotes it: between backquotes, cut after kShownLineBytes,
// printable UTF-8 as it is and every other byte as \xNN (platform::EscapeForUtf8Terminal), so
// that nothing of it reaches the terminal as a control.
std::string Quoted(std::string_view text);

// "column 7", "columns 7 and 8", "columns 7 to 9".
std::string ColumnRange(int first, int last);

// "1 line", "3 lines".
std::string Plural(int64_t count, std::string_view one, std::string_view many);

// A text size as a person writes it: 1.5, 3, -2.
std::string SizeText(double size);

// Whether a word `distance` slips away from `word` is near enough to suggest `word`.
bool CloseEnough(size_t distance, std::string_view word);

}  // namespace vortelle::check
