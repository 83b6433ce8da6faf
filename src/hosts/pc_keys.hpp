#pragma once

#include <string>
#include <string_view>

namespace vortelle::hosts {

// F1 to F12 (n = 1 to 12) as extended keys; empty for any other n.
std::string FunctionKey(int n);

// Text typed on the desktop or in a page (UTF-8, usually one character) as characters of code
// page 437, the character set of the PC, one keystroke each: ASCII stays as it is, accented
// letters and the symbols of the upper half map to their code, anything else becomes '?', so that
// no key press is lost. Control characters give nothing: they come with the keys that make them.
std::string KeyStringForText(std::string_view utf8);

}  // namespace vortelle::hosts
