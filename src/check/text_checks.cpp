// What the checker says about text: PRINT's rows and columns, FPRNT's placement words, the
// characters the font can draw and where the strokes land.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "check/script_checker.hpp"
#include "check/wording.hpp"
#include "platform/rom_font.hpp"
#include "platform/text.hpp"
#include "runner/command_settings.hpp"
#include "runner/start_up.hpp"
#include "text/proportional_text.hpp"

namespace vortelle::check {

namespace {

constexpr char kQuote = '"';
constexpr int kTextColumns = platform::kScreenWidth / 8;
constexpr int kTextRows = platform::kScreenHeight / platform::kRomFontHeight;
// How far off the middle a MIDDLE text may land before it is worth a word: the size-1 width the
// player centres by already leaves the trailing character spacing on the right.
constexpr int kCentreSlack = 4;

// Whether a word is one of the alignment words FPRNT knows.
bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool KnownHorizontal(std::string_view word) { return IsOneOf(word, {"LEFT", "RIGHT", "MIDDLE"}); }
bool KnownVertical(std::string_view word) { return IsOneOf(word, {"TOP", "MIDDLE", "BOTTOM"}); }

// The first byte above 127, as an offset into the text, or nothing.
std::optional<size_t> FirstHighByte(std::string_view text) {
  const auto high = std::find_if(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) > 127; });
  if (high == text.end()) return std::nullopt;
  return static_cast<size_t>(high - text.begin());
}

}  // namespace

void ScriptChecker::CheckLocate(const ScriptCommand& command) {
  struct Word {
    std::string_view text;
    Columns columns;
    std::initializer_list<std::string_view> known;
    std::string_view which;
  };
  const Word words[] = {
      {command.text, command.text_columns, {"LEFT", "MIDDLE", "RIGHT"}, "horizontal"},
      {command.word, command.word_columns, {"TOP", "MIDDLE", "BOTTOM"}, "vertical"},
  };
  for (const Word& word : words) {
    if (IsOneOf(word.text, word.known)) continue;
    std::string trimmed(word.text);
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    std::string_view nearest;
    for (std::string_view known : word.known) {
      if (trimmed == known || CloseEnough(platform::SpellingDistance(trimmed, known), known))
        nearest = known;
    }
    const std::string keeps = "FPRNT keeps its last " + std::string(word.which) + " position";
    const int column = std::max(word.columns.first, 1);
    if (!nearest.empty()) {
      Warning(column, "the " + std::string(word.which) + " word is " + Quoted(word.text) +
                          ", not " + Quoted(nearest) + ", so " + keeps);
    } else {
      Note(column,
           "the " + std::string(word.which) + " word " + Quoted(word.text) + " is none of " +
               (word.which == "horizontal" ? "LEFT, MIDDLE, RIGHT" : "TOP, MIDDLE, BOTTOM") +
               ", so " + keeps);
    }
  }
}

// What PRINT and FPRNT share: the text stands between quotes in the column before it and the
// last column.
void ScriptChecker::CheckQuotes(const ScriptCommand& command) {
  const std::string keyword(runner::Keyword(command.kind));
  const int quote_column = command.text_columns.first - 1;
  const int length = static_cast<int>(line_.size());
  if (line_[static_cast<size_t>(quote_column) - 1] != kQuote) {
    Warning(quote_column, keyword + " takes its text from column " +
                              std::to_string(quote_column + 1) +
                              " to the one before the last, which is meant to stand between "
                              "quotes: this writes " +
                              Quoted(command.text));
  } else if (line_.back() != kQuote) {
    Warning(length, "no closing quote: " + keyword +
                        " leaves out the last character of the line and writes " +
                        Quoted(command.text));
  }
}

void ScriptChecker::CheckPrint(const ScriptCommand& command) {
  CheckQuotes(command);
  const std::string_view text = command.text;
  if (const std::optional<size_t> high = FirstHighByte(text)) {
    Warning(command.text_columns.first + static_cast<int>(*high),
            "a byte above 127: PRINT shows each byte as one character of the display's own set, "
            "so a letter written in UTF-8 shows as two or three other characters");
  }
  const int row = settings_.AtRow;
  const int column = settings_.AtColumn;
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return;
  const int64_t last = column + static_cast<int64_t>(text.size()) - 1;
  if (last <= kTextColumns) return;
  const int64_t wrapped = last - kTextColumns;
  const int first_wrapped =
      command.text_columns.first + static_cast<int>(text.size() - static_cast<size_t>(wrapped));
  std::string message = "the text runs past column 80: from row " + std::to_string(row) +
                        ", column " + std::to_string(column) + ", its last " +
                        Plural(wrapped, "character", "characters") +
                        " continue on the next row at column 1";
  if (row + 1 + (wrapped - 1) / kTextColumns > kTextRows) message += ", below the screen";
  Warning(first_wrapped, std::move(message));
}

void ScriptChecker::CheckFprnt(const ScriptCommand& command) {
  CheckQuotes(command);
  if (const std::optional<size_t> high = FirstHighByte(command.text)) {
    Warning(command.text_columns.first + static_cast<int>(*high),
            "a byte above 127: the font has no characters for these bytes and FPRNT leaves them "
            "out (a letter written in UTF-8 is two or three of them)");
  }
  CheckGlyphs(command);
  // ApplyCommand has placed the text as the player does; a placement word it knows sets the
  // position again after KALID moved it.
  if (KnownHorizontal(settings_.AlignWordH)) x_known_ = true;
  if (KnownVertical(settings_.AlignWordV)) y_known_ = true;
  if (font_loaded_ && x_known_ && y_known_) CheckWhereTextLands(command);
}

// Characters the font has no strokes for.
void ScriptChecker::CheckGlyphs(const ScriptCommand& command) {
  if (!font_loaded_) return;
  const std::string_view text = command.text;
  std::string missing;
  int first_missing = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<uint8_t>(text[i]);
    if (code > 127 || code == ' ') continue;
    const text::GlyphEntry* glyph = text::FindGlyph(screen_, fonts_, code);
    if (glyph != nullptr && (!glyph->points.empty() || glyph->width != 0)) continue;
    if (first_missing == 0) first_missing = command.text_columns.first + static_cast<int>(i);
    if (missing.find(text[i]) == std::string::npos && missing.size() < 16) missing += text[i];
  }
  if (first_missing == 0) return;
  Warning(first_missing, "the font " + std::string(runner::kDefaultFontName) + ".GFN cannot draw " +
                             Quoted(missing) + ": FPRNT leaves " +
                             (missing.size() == 1 ? "it" : "them") + " out");
}

// Where the text lands, by the player's own placement and the strokes it would draw.
void ScriptChecker::CheckWhereTextLands(const ScriptCommand& command) {
  const std::string_view text = command.text;
  const int text_column = command.text_columns.first;
  const double size = settings_.TextSize;
  const text::TextBox box =
      text::MeasureTextBox(screen_, fonts_, settings_.TextX, settings_.TextY, text, size);
  if (box.empty) return;
  std::string at_size = "at size " + SizeText(size);
  if (screen_[show::ScreenWord::BoldOn] != runner::kFalse) at_size += ", bold";
  if (screen_[show::ScreenWord::SlantAngle] != runner::kUpright) at_size += ", italic";
  const std::string span = "it is drawn from x = " + std::to_string(box.left) + " to " +
                           std::to_string(box.right) + ", y = " + std::to_string(box.top) + " to " +
                           std::to_string(box.bottom);
  const bool measured = settings_.AlignWordH == "RIGHT" || settings_.AlignWordH == "MIDDLE";
  const std::string by_width =
      measured && size != 1.0 ? " (" + settings_.AlignWordH + " places text by its width at size 1)"
                              : std::string();
  std::vector<std::string> edges;
  if (box.left < 0) edges.emplace_back("left");
  if (box.right >= platform::kScreenWidth) edges.emplace_back("right");
  if (box.top < 0) edges.emplace_back("top");
  if (box.bottom >= platform::kScreenHeight) edges.emplace_back("bottom");
  if (!edges.empty()) {
    std::string which = edges[0];
    for (size_t i = 1; i < edges.size(); ++i) which += " and " + edges[i];
    Warning(text_column, "the text runs off the " + which + " edge of the 640 x 350 screen " +
                             at_size + ": " + span + by_width);
    return;
  }
  if (settings_.AlignWordH == "MIDDLE") CheckCentred(command, box, at_size);
}

// MIDDLE centres a text by its width at size 1, blanks included, as the player measures it; at
// any other size, or with blanks at one end, the strokes land off the middle.
void ScriptChecker::CheckCentred(const ScriptCommand& command, const text::TextBox& box,
                                 const std::string& at_size) {
  const int off = OffMiddle(box);
  if (std::abs(off) <= 2 * kCentreSlack) return;
  std::string message = "the text lands off-centre " + at_size +
                        ": it is drawn from x = " + std::to_string(box.left) + " to " +
                        std::to_string(box.right) + ", " + std::to_string(std::abs(off) / 2) +
                        " pixels " + (off > 0 ? "right" : "left") +
                        " of the middle, since MIDDLE places text by its width at size 1, blanks "
                        "included";
  const std::string centred = CentredText(command.text, off);
  if (!centred.empty()) {
    message += "; to centre it at size " + SizeText(settings_.TextSize) + ", write " +
               Quoted("FPRNT \"" + centred + "\"");
  }
  Warning(command.text_columns.first, std::move(message));
}

// Twice the distance of a box's middle from the screen's, right of it positive.
int ScriptChecker::OffMiddle(const text::TextBox& box) const {
  return box.left + box.right - (screen_[show::ScreenWord::ScreenWidth] - 1);
}

// The text with blanks added that lands nearest the middle, found with the player's own
// placement; empty when no padding lands within the slack. A blank at the end widens the text
// the player centres, which moves the strokes left by half a blank; a blank at the start does
// that too but moves the strokes right by a blank at the size in force.
std::string ScriptChecker::CentredText(std::string_view text, int off) const {
  constexpr int kMostBlanks = 200;
  const double size = settings_.TextSize >= text::kSmallestSize ? settings_.TextSize : 1.0;
  const int blank = text::MeasureText(screen_, fonts_, " ");
  if (blank <= 0) return {};
  const double moved_by_leading = blank * (2.0 * size - 1.0);
  const bool trailing = off > 0;
  if (!trailing && moved_by_leading <= 0) return {};
  const int estimate = static_cast<int>(
      std::lround(trailing ? off / static_cast<double>(blank) : -off / moved_by_leading));
  std::string best;
  int best_off = std::abs(off);
  for (int blanks = std::max(estimate - 1, 1); blanks <= std::min(estimate + 1, kMostBlanks);
       ++blanks) {
    const std::string padding(static_cast<size_t>(blanks), ' ');
    const std::string padded = trailing ? std::string(text) + padding : padding + std::string(text);
    show::ShowSettings placed = settings_;
    runner::PlaceText(screen_, fonts_, placed, padded);
    const text::TextBox box =
        text::MeasureTextBox(screen_, fonts_, placed.TextX, placed.TextY, padded, size);
    if (!box.empty && std::abs(OffMiddle(box)) < best_off) {
      best_off = std::abs(OffMiddle(box));
      best = padded;
    }
  }
  return best_off <= 2 * kCentreSlack ? best : std::string();
}

}  // namespace vortelle::check
