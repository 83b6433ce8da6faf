#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "runner/show_fixture.hpp"
#include "support/temp_directory.hpp"
#include "support/test_machine.hpp"
#include "text/gfn_font.hpp"

namespace vortelle::text {

// A GFN file built in memory: a header stating the record length and 95 glyph records, all
// empty until set.
class GfnFile {
 public:
  explicit GfnFile(int record_length) : length_(record_length) {
    std::string header = std::to_string(record_length) + "\r\n";
    header.resize(static_cast<size_t>(record_length), ' ');
    bytes_.assign(header.begin(), header.end());
    bytes_.resize(static_cast<size_t>(96 * record_length), 0);
  }
  // A glyph record: the count, then the point bytes.
  void Glyph(char code, std::initializer_list<uint8_t> points) {
    std::vector<uint8_t> record{static_cast<uint8_t>(points.size())};
    record.insert(record.end(), points.begin(), points.end());
    Record(code, record);
  }
  // The raw bytes of a record, from its first byte.
  void Record(char code, const std::vector<uint8_t>& record) {
    size_t at = static_cast<size_t>(code - 31) * static_cast<size_t>(length_);
    for (size_t i = 0; i < record.size(); ++i) bytes_.at(at + i) = record[i];
  }
  void Write(const std::filesystem::path& file) const {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes_.data()),
               static_cast<std::streamsize>(bytes_.size()));
  }

 private:
  int length_;
  std::vector<uint8_t> bytes_;
};

// The screen state as start-up has it while it loads the default font: one font slot, upright,
// spacing 3; not bold, so that tests see the glyphs' own strokes.
inline show::ScreenState StartUpScreen() {
  show::ScreenState screen = testing::ScreenAfterStartUp();
  screen[show::ScreenWord::CharSpacing] = 3;
  screen[show::ScreenWord::BoldOn] = 0;
  return screen;
}

// A machine with one font slot loaded from a GFN file, as start-up leaves it: font 1 current,
// spacing 3 while loading, upright and not bold.
struct FontFixture {
  explicit FontFixture(const GfnFile& file, const std::string& name = "X.GFN")
      : machine_holder(Options(file, name)) {
    screen = StartUpScreen();
    fonts.slots.resize(1);
    SelectFont(screen, 1);
    std::string base = name.substr(0, name.find('.'));
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    LoadFont(machine_holder.machine, screen, fonts, base);
  }

  platform::MachineOptions Options(const GfnFile& file, const std::string& name) {
    file.Write(dir.path() / name);
    platform::MachineOptions options = testing::TestMachine::Defaults();
    options.directory = dir.path();
    return options;
  }

  testing::TempDirectory dir;
  testing::TestMachine machine_holder;
  show::ScreenState screen;
  FontTable fonts;
};

// The shipped default font, loaded as start-up loads it: font 1 current, spacing 3 while loading.
struct ShippedFontFixture {
  ShippedFontFixture() : machine_holder(Options()) {
    screen = StartUpScreen();
    fonts.slots.resize(1);
    SelectFont(screen, 1);
    LoadFont(machine_holder.machine, screen, fonts, "HELV12");
  }

  static platform::MachineOptions Options() {
    platform::MachineOptions options = testing::TestMachine::Defaults();
    options.directory = std::filesystem::path(VORTELLE_SOURCE_DIR) / "examples" / "demo";
    return options;
  }

  testing::TestMachine machine_holder;
  show::ScreenState screen;
  FontTable fonts;
};

}  // namespace vortelle::text
