#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <span>
#include <streambuf>
#include <vector>

#include "platform/result.hpp"

namespace vortelle::hosts {

// Buffered writes to a descriptor it does not own; the first error sticks (error() is its errno)
// and nothing more is written after it. A flush of the stream writes the buffer out.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd);
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Drain();

  int fd_;
  int error_ = 0;
  std::array<char, 64 * 1024> buffer_{};
};

// Writes a file the user asked for (a screenshot, a log, a recording) so that the target only
// ever holds a complete file: the bytes go to a new temporary file beside the target, which is
// renamed over it when everything was written. A failure leaves the target as it was and removes
// only the temporary file. A target that exists but is not a regular file (a device, a pipe, a
// directory) is refused, and a symbolic link to a regular file keeps pointing at the file it
// names, which is replaced.
//
//   platform::Result<AtomicFileWriter> out = AtomicFileWriter::Create(path);
//   if (!out) ...out.error().message...
//   out->stream() << ...;           // or Write(bytes)
//   platform::Result<void> done = out->Commit();
//
// Destroying a writer that was not committed discards what was written.
class AtomicFileWriter {
 public:
  static platform::Result<AtomicFileWriter> Create(const std::filesystem::path& target);

  AtomicFileWriter(AtomicFileWriter&&) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&&) noexcept;
  ~AtomicFileWriter();

  std::ostream& stream();
  void Write(std::span<const uint8_t> bytes);
  // Flushes, syncs and closes the temporary file and renames it over the target.
  platform::Result<void> Commit();

  // A file written in full under its temporary name, not yet synced nor renamed.
  struct Written {
    std::filesystem::path temporary;
    std::filesystem::path target;
  };
  // Flushes and closes the temporary file and hands it over: the caller syncs and renames it (or
  // removes it), as AtomicFileSet does for many files at once.
  platform::Result<Written> Close();
  // Where the bytes are until the commit, for a program that writes the file itself (an encoder
  // that seeks in its output).
  const std::filesystem::path& temporary_path() const;

 private:
  struct State;
  explicit AtomicFileWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Many files that appear under their names together, as frames of a recording do: each one is
// written in full to a temporary file beside its target as it comes; Commit() brings them all to
// the disk with one sync and then renames each over its target. Until then no target exists or
// changes, so a crash part of the way (of the program or of the machine) leaves no half-written
// file under a target's name; one sync for the set costs far less than one a file. A set that is
// not committed removes its temporary files. Targets are refused and resolved as for
// AtomicFileWriter.
class AtomicFileSet {
 public:
  AtomicFileSet() = default;
  AtomicFileSet(const AtomicFileSet&) = delete;
  AtomicFileSet& operator=(const AtomicFileSet&) = delete;
  ~AtomicFileSet() { Abandon(); }

  platform::Result<void> Add(const std::filesystem::path& target, std::span<const uint8_t> bytes);
  platform::Result<void> Commit();
  // Removes the temporary files of the files not yet committed.
  void Abandon();

 private:
  std::vector<AtomicFileWriter::Written> files_;
};

// Writes the whole file at once through an AtomicFileWriter.
platform::Result<void> WriteFileSafely(const std::filesystem::path& target,
                                       std::span<const uint8_t> bytes);

// Checks, before a show starts, that the target can be written later: it is a regular file or
// absent, and its directory takes a new file (tried with a temporary file, removed at once).
// The message names the target and the reason.
platform::Result<void> CheckOutputTarget(const std::filesystem::path& target);

}  // namespace vortelle::hosts
