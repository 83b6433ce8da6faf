#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vortelle::fuzz {

// A private folder for one run of a harness, made with mkdtemp and removed with everything in it
// when the process exits. The harness's show plays with this folder as its drive, so nothing it
// names can resolve outside it.
class FuzzDirectory {
 public:
  explicit FuzzDirectory(const char* name) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) __builtin_trap();
    path_ = pattern;
  }
  ~FuzzDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  FuzzDirectory(const FuzzDirectory&) = delete;
  FuzzDirectory& operator=(const FuzzDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void Write(const std::string& name, const void* data, size_t size) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) __builtin_trap();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace vortelle::fuzz
