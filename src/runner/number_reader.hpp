#pragma once

#include <cstdint>
#include <string_view>

namespace vortelle::runner {

// Pieces of a script line. Positions count from 1 at the first character; a piece that begins
// beyond the end of the line is empty, and a piece is cut at the end of the line.
std::string_view Piece(std::string_view line, int first, int last);
std::string_view PieceFrom(std::string_view line, int first);

// The number reader: blanks, tabs and line feeds are skipped anywhere in a decimal number; an
// optional sign, digits with at most one point, an optional exponent (E or D); "&H" hexadecimal
// and "&O" or "&" + digit octal integers. Reading stops at the first character that cannot
// continue the number; a piece without a number reads as 0. A number too large for a 64-bit real
// (or a hexadecimal or octal one beyond 32 bits) ends the show with the fatal error "Overflow".
double ReadNumber(std::string_view piece);

// ReadNumber, then the nearest integer with halves to even. A result outside -32768..32767 ends
// the show with the fatal error "Overflow", as assigning it to a 16-bit integer would.
int16_t ReadRounded(std::string_view piece);

}  // namespace vortelle::runner
