#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vortelle::platform {

// The 80 x 25 colour text screen (BIOS mode 3) that the show uses on its exit paths. Rows and
// columns count from 1, as the BASIC-style text services the show calls do.
class Console {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  struct Cell {
    uint8_t ch = ' ';
    uint8_t attribute = 0x07;  // background in bits 4-6, foreground in bits 0-3
  };

  Console() { Clear(); }

  // Selecting text mode clears the screen and homes the cursor.
  void SetTextMode() {
    foreground_ = 7;
    background_ = 0;
    border_ = 0;
    Clear();
  }
  void Clear() {
    for (auto& row : cells_) row.fill(Cell{' ', Attribute()});
    row_ = 1;
    column_ = 1;
    ++changes_;
  }
  void SetColours(int foreground, int background, int border) {
    foreground_ = static_cast<uint8_t>(foreground & 0x0F);
    background_ = static_cast<uint8_t>(background & 0x07);
    border_ = static_cast<uint8_t>(border & 0x0F);
  }
  void Locate(int row, int column) {
    if (row >= 1 && row <= kRows) row_ = row;
    if (column >= 1 && column <= kColumns) column_ = column;
  }
  // Writes text at the cursor; '\n' moves to column 1 of the next row. The screen scrolls up
  // when the cursor passes the last row.
  void Write(std::string_view text) {
    for (char c : text) {
      if (c == '\n') {
        NewLine();
        continue;
      }
      if (c == '\r') {
        column_ = 1;
        continue;
      }
      cells_[row_ - 1][column_ - 1] = Cell{static_cast<uint8_t>(c), Attribute()};
      if (++column_ > kColumns) NewLine();
    }
    ++changes_;
  }
  void WriteLine(std::string_view text) {
    Write(text);
    NewLine();
  }

  const Cell& At(int row, int column) const { return cells_[row - 1][column - 1]; }
  // Row text without trailing blanks.
  std::string RowText(int row) const {
    std::string text;
    for (const Cell& cell : cells_[row - 1]) text.push_back(static_cast<char>(cell.ch));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  int Border() const { return border_; }
  uint64_t Changes() const { return changes_; }

 private:
  uint8_t Attribute() const { return static_cast<uint8_t>(background_ << 4 | foreground_); }
  void NewLine() {
    column_ = 1;
    if (++row_ > kRows) {
      for (int r = 1; r < kRows; ++r) cells_[r - 1] = cells_[r];
      cells_[kRows - 1].fill(Cell{' ', Attribute()});
      row_ = kRows;
    }
    ++changes_;
  }

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  uint8_t foreground_ = 7;
  uint8_t background_ = 0;
  uint8_t border_ = 0;
  uint64_t changes_ = 0;
};

}  // namespace vortelle::platform
