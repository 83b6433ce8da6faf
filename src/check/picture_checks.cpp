// What the checker says about LOAD: whether the picture is there, fits a slot and is a picture
// the decoder draws as it looks, and whether the emulated PC has the memory for it.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "check/script_checker.hpp"
#include "check/wording.hpp"
#include "images/pcx_header.hpp"
#include "platform/text.hpp"
#include "runner/file_problems.hpp"
#include "show/show_errors.hpp"

namespace vortelle::check {

namespace {

namespace fs = std::filesystem;

constexpr int kLastLoadSlot = images::SlotTable::kSlots;
// The PCX header fields that make a 16-colour four-plane picture, beside the header's own.
constexpr uint8_t kPcxBitsPerPixel = 1;
constexpr uint8_t kPcxPlanes = 4;

bool LoadsIntoSlot(int16_t slot) { return slot >= 1 && slot <= kLastLoadSlot; }

std::string StopsWith(std::string_view name) {
  return "the show stops here with \"" + std::string(images::kLoadErrorPrefix) + std::string(name) +
         "\"";
}

}  // namespace

void ScriptChecker::CheckLoad(const ScriptCommand& command) {
  const bool loads = LoadsIntoSlot(command.number);
  if (!loads) {
    Warning(std::max(command.number_columns.first, 1),
            "slot " + std::to_string(command.number) +
                " does not exist, so LOAD loads nothing (slots 1 to " +
                std::to_string(kLastLoadSlot) + ")");
  }
  std::optional<std::string> failure = loads ? LoadProblem(command) : std::nullopt;
  std::optional<std::string> load_failure = LoadSlot(command, failure.has_value());
  if (!failure) failure = std::move(load_failure);
  if (failure) Error(loads ? command.text_columns.first : 0, std::move(*failure));
}

// What keeps the picture from loading, found by looking at the file as the player will.
std::optional<std::string> ScriptChecker::LoadProblem(const ScriptCommand& command) {
  const std::string name(command.text);
  platform::Dos& dos = machine_.dos();
  const platform::Result<fs::path> resolved = dos.Resolve(name);
  const int32_t size = dos.FindFileSize(name);
  if (name.empty()) {
    return StopsWith(name) + ": the file name is missing (one blank after LOAD, then the name)";
  }
  // A name that is there but refused is not "not found": the DOS services' reason says what
  // it is (a link out of the folder, a device, a loop of links, a folder that cannot be read).
  const auto refused_or = [&](std::string failure) {
    if (const std::optional<std::string> why = dos.WhyRefused(name)) {
      return Quoted(name) + " cannot be loaded: " + *why + "; " + StopsWith(name);
    }
    return failure;
  };
  if (!resolved) {
    std::string failure = "picture " + Quoted(name) + " not found: " + StopsWith(name);
    const std::string nearest = NearestName(name);
    if (!nearest.empty()) failure += "; did you mean " + Quoted(nearest) + "?";
    return refused_or(std::move(failure));
  }
  if (size < 0) return refused_or(Quoted(name) + " is not a file: " + StopsWith(name));
  if (size > images::kLargestSlotFile) {
    return Quoted(name) + " has " + std::to_string(size) +
           " bytes, more than a slot holds (65,533): " + StopsWith(name);
  }
  const platform::Result<std::vector<uint8_t>> bytes = dos.ReadFile(name, images::kPcxHeaderBytes);
  if (!bytes) return refused_or(Quoted(name) + " cannot be read: " + StopsWith(name));
  CheckPictureHeader(name, *bytes, command.text_columns.first);
  return std::nullopt;
}

void ScriptChecker::CheckPictureHeader(const std::string& name, const std::vector<uint8_t>& bytes,
                                       int column) {
  const images::PcxHeader header = images::ReadPcxHeader(bytes);
  if (header.manufacturer == images::kPcxManufacturer &&
      header.encoding == images::kPcxRunLengthEncoded &&
      header.bits_per_pixel == kPcxBitsPerPixel && header.planes == kPcxPlanes) {
    return;
  }
  Warning(column, Quoted(name) + " is not a 16-colour four-plane PCX picture (" +
                      (header.manufacturer != images::kPcxManufacturer
                           ? std::string("no PCX header")
                           : std::to_string(header.bits_per_pixel) + " bits per pixel, " +
                                 Plural(header.planes, "plane", "planes")) +
                      "): SEND will not draw it as it looks");
}

// The player's own loading, on the emulated PC's memory: it frees the slot's old picture, tests
// the free memory, and holds the new one. What stops the show there, unless a problem with the
// file was found already.
std::optional<std::string> ScriptChecker::LoadSlot(const ScriptCommand& command,
                                                   bool found_problem) {
  const bool loads = LoadsIntoSlot(command.number);
  const auto slot = static_cast<size_t>(loads ? command.number : 0);
  const int64_t free_before = machine_.dos().FreeMemory();
  try {
    images::LoadSlot(machine_, *slots_, command.text, command.number);
    if (loads) holds_picture_[slot] = !found_problem;
    return std::nullopt;
  } catch (const show::LoadFailure& load_failure) {
    if (loads) holds_picture_[slot] = false;
    if (found_problem) return std::nullopt;
    if (load_failure.message != images::kOutOfSlotMemory) {
      return "the show stops here with \"" + load_failure.message + "\"";
    }
    int held = 0;
    for (int n = 1; n <= kLastLoadSlot; ++n) held += holds_picture_[static_cast<size_t>(n)];
    return "the show stops here with \"" + std::string(images::kOutOfSlotMemory) + "\": with " +
           Plural(held, "picture", "pictures") + " held, " + std::to_string(free_before) +
           " bytes of memory are free (see --free-memory)";
  }
}

// The name as the script would write it: the file that the terminal's reason names beside it,
// upper-cased as the script's names are.
std::string ScriptChecker::NearestName(std::string_view file_name) const {
  return platform::AsciiUpper(runner::NearestDosName(machine_.dos(), file_name));
}

}  // namespace vortelle::check
