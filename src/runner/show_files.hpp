#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.hpp"

namespace vortelle::runner {

// A file a show reads, found as the DOS services find it: its real path, and what it is to the
// show in words ("the show's script", "the show's font", "a picture the show loads").
struct ShowFile {
  std::filesystem::path path;
  std::string role;
};

// The files the show of `script_name` reads: its script, its font and every picture a LOAD line
// names, each once, in the order met. What the DOS services do not find or refuse is left out,
// and so is the rest of a script that stops being readable; a line is read as the interpreter
// reads it. So that the program can keep its outputs off the show's own files.
std::vector<ShowFile> ShowFiles(const platform::Dos& dos, std::string_view script_name);

}  // namespace vortelle::runner
