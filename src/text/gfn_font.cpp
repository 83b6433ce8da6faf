#include "text/gfn_font.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "show/show_errors.hpp"

namespace vortelle::text {

namespace {

constexpr int kRecords = 96;  // the header and the glyphs of codes 32 to 126
constexpr int kMaxRecordLength = 32767;

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

struct Header {
  int record_length = 0;
  size_t text_length = 0;  // the bytes the header text occupies, terminator included
  std::string problem;     // why the file has no usable header; empty when it has one
};

// The record length stands at the start of the file as a decimal number: leading blanks, digits,
// then a carriage return (with its line feed), a blank or a comma; a bare line feed, as an editor
// on another system may leave, ends it too. Anything else, a number of no digits, zero or one
// too large for a 16-bit count is no header at all.
Header ReadHeader(const std::vector<uint8_t>& bytes) {
  size_t pos = 0;
  while (pos < bytes.size() && IsBlank(bytes[pos])) ++pos;
  size_t first_digit = pos;
  int value = 0;
  while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9') {
    value = value * 10 + (bytes[pos] - '0');
    if (value > kMaxRecordLength) {
      return {0, 0, "the record length is larger than " + std::to_string(kMaxRecordLength)};
    }
    ++pos;
  }
  if (pos == first_digit || value <= 0) {
    return {0, 0, "the header holds no positive record length"};
  }
  if (pos < bytes.size()) {
    uint8_t end = bytes[pos];
    if (end != '\r' && end != '\n' && end != ',' && !IsBlank(end)) {
      return {0, 0, "the record length is not followed by a line end, a blank or a comma"};
    }
    ++pos;
    if (end == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
  return {value, pos, {}};
}

[[noreturn]] void BadFont(const std::string& file_name, const std::string& why) {
  // The message names the file already; a detail would name it again.
  throw show::FatalError("Bad font file " + file_name + ": " + why);
}

}  // namespace

void LoadFont(platform::Machine& machine, const show::ScreenState& screen, FontTable& fonts,
              std::string_view base_name) {
  const std::string file_name = std::string(base_name) + ".GFN";

  // Nothing after record 96 is ever read, so the largest possible font bounds the read.
  constexpr size_t kMaxBytes = static_cast<size_t>(kRecords) * kMaxRecordLength;
  platform::Result<std::vector<uint8_t>> file = machine.dos().ReadFile(file_name, kMaxBytes);
  if (!file) throw show::FatalError(file.error().message, file_name);
  const std::vector<uint8_t>& bytes = *file;

  const Header header = ReadHeader(bytes);
  if (!header.problem.empty()) BadFont(file_name, header.problem);
  const int length = header.record_length;
  // A record of one byte leaves no room for the width byte that every glyph reads.
  if (length < 2) throw show::FatalError(show::kIllegalFunctionCall, file_name);
  if (header.text_length > static_cast<size_t>(length)) {
    BadFont(file_name,
            "the record length " + std::to_string(length) + " is shorter than the header text");
  }
  const size_t record_bytes = static_cast<size_t>(length);
  if (bytes.size() < kRecords * record_bytes) {
    BadFont(file_name, "it holds " + std::to_string(bytes.size() / record_bytes) + " records of " +
                           std::to_string(length) + " bytes, 96 are needed");
  }

  // The glyphs go into a fresh slot first, so that a failure leaves the table as it was.
  FontSlot slot;
  for (int c = 1; c < kRecords; ++c) {
    const uint8_t* record = bytes.data() + static_cast<size_t>(c) * record_bytes;
    const int n = record[0];
    if (n >= length) throw show::FatalError(show::kIllegalFunctionCall, file_name);
    GlyphEntry& glyph = slot.glyphs[static_cast<size_t>(c)];
    glyph.points.assign(reinterpret_cast<const char*>(record + 1), static_cast<size_t>(n));
    // A glyph without points still has a width: the byte where its first point would stand.
    int width = record[1] & 0x0F;
    for (int i = 2; i <= n; ++i) {
      if ((record[i] & 0x0F) > width) width = record[i] & 0x0F;
    }
    glyph.width = static_cast<int16_t>(width);
  }
  // The space is as wide as the spacing in force when the font is loaded.
  slot.glyphs[1].width = screen[show::ScreenWord::CharSpacing];

  const int current = screen[show::ScreenWord::CurrentFont];
  if (current < 0) throw show::FatalError(show::kIllegalFunctionCall, file_name);
  if (fonts.slots.size() <= static_cast<size_t>(current)) {
    fonts.slots.resize(static_cast<size_t>(current) + 1);
  }
  FontSlot& target = fonts.slots[static_cast<size_t>(current)];
  // Entry 0 (code 31) is never loaded; it keeps whatever the table gave it.
  for (int c = 1; c < kRecords; ++c) {
    target.glyphs[static_cast<size_t>(c)] = std::move(slot.glyphs[static_cast<size_t>(c)]);
  }
}

void SelectFont(show::ScreenState& screen, int16_t number) {
  if (number >= 1 && number <= screen[show::ScreenWord::FontCount]) {
    screen[show::ScreenWord::CurrentFont] = static_cast<int16_t>(number - 1);
  }
}

void SetCharSpacing(show::ScreenState& screen, int16_t spacing) {
  screen[show::ScreenWord::CharSpacing] = spacing;
}

const GlyphEntry* FindGlyph(const show::ScreenState& screen, const FontTable& fonts, uint8_t code) {
  if (code < 31 || code > 126) return nullptr;
  const int current = screen[show::ScreenWord::CurrentFont];
  if (current < 0 || static_cast<size_t>(current) >= fonts.slots.size()) return nullptr;
  return &fonts.slots[static_cast<size_t>(current)].glyphs[static_cast<size_t>(code - 31)];
}

}  // namespace vortelle::text
