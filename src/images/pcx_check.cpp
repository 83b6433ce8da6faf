/*
 * Puts into words what keeps a loaded file from being a whole 16-colour four-plane run-length PCX,
 * and returns an empty string when nothing does. The checks run from cheapest to costliest:
 * emptiness, the signatures of other picture formats, the manufacturer byte, the header's length
 * and format fields, and last a walk over the run-length data. That walk counts the pixel bytes
 * the runs yield against what the header's rows need. It only reads the span, through
 * ReadPcxHeader.
 */
#include "images/pcx_check.hpp"

#include <array>
#include <string_view>

#include "images/pcx_header.hpp"

namespace vortelle::images {

namespace {

using namespace std::string_view_literals;

constexpr uint8_t kLargestLiteral = 0xC0;  // as the decoder reads runs

struct Signature {
  std::string_view bytes;
  const char* kind;
};

// These are checked before the manufacturer byte, so a file of another known kind is named rather
// than called merely not a PCX.
constexpr std::array<Signature, 6> kSignatures = {{
    {"\x89PNG"sv, "a PNG picture"},
    {"GIF8"sv, "a GIF picture"},
    {"\xFF\xD8\xFF"sv, "a JPEG picture"},
    {"BM"sv, "a BMP picture"},
    {"II*\0"sv, "a TIFF picture"},
    {"MM\0*"sv, "a TIFF picture"},
}};

bool StartsWith(std::span<const uint8_t> file, std::string_view bytes) {
  if (file.size() < bytes.size()) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (file[i] != static_cast<uint8_t>(bytes[i])) return false;
  }
  return true;
}

std::string Plural(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string DescribePcxProblem(std::span<const uint8_t> file) {
  if (file.empty()) return "empty (0 bytes)";
  for (const Signature& signature : kSignatures) {
    if (StartsWith(file, signature.bytes)) {
      return std::string("not a PCX picture but ") + signature.kind;
    }
  }
  const PcxHeader header = ReadPcxHeader(file);
  if (header.manufacturer != kPcxManufacturer) return "not a PCX picture";
  // This is tested after the manufacturer byte because ReadPcxHeader reads missing header bytes as
  // zero, so a short file must still begin like a PCX to be called truncated.
  if (file.size() < kPcxHeaderBytes) {
    return "truncated: " + Plural(file.size(), "byte", "bytes") + ", less than the " +
           std::to_string(kPcxHeaderBytes) + "-byte PCX header";
  }
  if (header.encoding != kPcxRunLengthEncoded || header.bits_per_pixel != 1 || header.planes != 4) {
    return "not a 16-colour four-plane PCX (" + Plural(header.bits_per_pixel, "bit", "bits") +
           " a pixel in " + Plural(header.planes, "plane", "planes") +
           (header.encoding == kPcxRunLengthEncoded ? "" : ", not run-length encoded") + ")";
  }
  // With no rows, or with zero-byte plane lines, there is nothing to count, so no truncation is
  // reported.
  if (header.y_max < header.y_min || header.bytes_per_line == 0) return {};

  // Count the bytes the runs give, up to what the header's rows need.
  const uint64_t row_bytes = uint64_t{header.planes} * header.bytes_per_line;
  const uint64_t rows = uint64_t{header.y_max} - header.y_min + 1;
  const uint64_t needed = rows * row_bytes;
  uint64_t given = 0;
  size_t position = kPcxHeaderBytes;
  // Walks the runs as the decoder does. A byte up to C0h adds one, and C1h to FFh adds byte - C0h,
  // so C5h adds 5. A run byte with no value after it adds nothing.
  while (given < needed && position < file.size()) {
    uint8_t item = file[position++];
    if (item <= kLargestLiteral) {
      ++given;
    } else if (position < file.size()) {
      ++position;
      given += item - kLargestLiteral;
    } else {
      break;
    }
  }
  if (given >= needed) return {};
  // Example: 4 planes of 80 bytes over 350 rows need 112,000 bytes. If the runs give 1,000, the
  // data ends in row 1000 / 320 + 1 = 4, with 111,000 bytes missing.
  return "truncated: the picture data ends in row " + std::to_string(given / row_bytes + 1) +
         " of " + std::to_string(rows) + " (" + Plural(needed - given, "byte", "bytes") +
         " of pixels missing)";
}

}  // namespace vortelle::images
