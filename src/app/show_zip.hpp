#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/memory_tree.hpp"
#include "platform/result.hpp"

namespace vortelle::app {

// How much of an archive is ever read or inflated. A picture holds at most 65,533 bytes and a
// script line 64 KiB, so a show's files are small; an entry that inflates to more than a few
// MiB is no part of a show, and a small archive that would fill the memory (a "zip bomb") is
// stopped at these figures, not at its own word about its sizes.
struct ZipLimits {
  size_t most_archive_bytes = 64u << 20;
  size_t most_entry_bytes = 8u << 20;
  size_t most_total_bytes = 64u << 20;
  size_t most_entries = 16'384;
};

// A show's folder read from a zip archive, and the entries left out of it, each with why ("a.pcx:
// it inflates to more than 8 MiB"), escaped for the terminal.
struct ShowZip {
  std::shared_ptr<platform::MemoryTree> files;
  std::vector<std::string> left_out;
};

// Reads the archive `bytes` into a folder in memory rooted at `root` (the archive's path, for the
// words of messages). An entry whose name would climb out of the folder ("..", an absolute name,
// a drive letter) or holds control characters is left out, as are an entry that inflates past
// the limit of one, an encrypted one and one compressed in a way the reader does not know.
// Fails, saying why, when the bytes are not a zip archive, when two entries share their bytes
// (overlapping entries, the way a small archive claims to hold gigabytes), when a name is a
// file and a folder both or appears twice, when an entry is damaged, or when the files together
// pass the limit of all. Nothing is written to the disk.
platform::Result<ShowZip> ReadShowZip(std::span<const uint8_t> bytes, std::filesystem::path root,
                                      const ZipLimits& limits = {});

// Reads the zip archive at `path` (a regular file, at most limits.most_archive_bytes), as
// ReadShowZip does, rooted at its absolute path.
platform::Result<ShowZip> ReadShowZipFile(const std::filesystem::path& path,
                                          const ZipLimits& limits = {});

// Whether the file at `path` begins as a zip archive does (or is named *.zip).
bool LooksLikeZip(const std::filesystem::path& path);

}  // namespace vortelle::app
