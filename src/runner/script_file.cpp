#include "runner/script_file.hpp"

#include <fstream>
#include <system_error>

#include "show/show_errors.hpp"

namespace vortelle::runner {

namespace {
constexpr int kCarriageReturn = '\r';
constexpr int kLineFeed = '\n';
constexpr int kEndOfFileMark = 0x1A;
// What a modern editor may put before the first line of a file it saves as UTF-8.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

ScriptFile::ScriptFile(std::unique_ptr<std::istream> in) : in_(std::move(in)) {}

ScriptFile ScriptFile::Open(const platform::Dos& dos, std::string_view name) {
  auto fail = [name](const platform::Error& error) {
    return show::FatalError(error.message, std::string(name));
  };
  platform::Result<std::filesystem::path> path = dos.Resolve(name);
  if (!path) throw fail(path.error());
  std::error_code ec;
  if (std::filesystem::is_directory(*path, ec)) {
    throw fail(platform::DosFailure(platform::DosError::AccessDenied));
  }
  auto file = std::make_unique<std::ifstream>(*path, std::ios::binary);
  if (!*file) throw fail(platform::DosFailure(platform::DosError::AccessDenied));
  return ScriptFile(std::move(file));
}

bool ScriptFile::AtEnd() {
  int c = in_->rdbuf()->sgetc();
  return c == std::char_traits<char>::eof() || c == kEndOfFileMark;
}

std::string ScriptFile::ReadLine() {
  std::streambuf& buffer = *in_->rdbuf();
  constexpr int kEof = std::char_traits<char>::eof();
  std::string line;
  for (;;) {
    int c = buffer.sgetc();
    // The Ctrl-Z stays unread, so that the next AtEnd() sees it.
    if (c == kEof || c == kEndOfFileMark) break;
    buffer.sbumpc();
    if (c == kCarriageReturn) {
      if (buffer.sgetc() == kLineFeed) buffer.sbumpc();
      break;
    }
    if (c == kLineFeed) break;
    if (line.size() >= kMaxLineBytes) {
      throw show::FatalError(show::kOutOfMemory,
                             "longer than " + std::to_string(kMaxLineBytes >> 20) + " MiB");
    }
    line.push_back(static_cast<char>(c));
  }
  if (first_line_) {
    first_line_ = false;
    if (line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
  }
  return line;
}

}  // namespace vortelle::runner
