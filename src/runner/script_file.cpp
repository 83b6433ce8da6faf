#include "runner/script_file.hpp"

#include <array>
#include <utility>

#include "show/show_errors.hpp"

namespace vortelle::runner {

namespace {
constexpr int kCarriageReturn = '\r';
constexpr int kLineFeed = '\n';
constexpr int kEndOfFileMark = 0x1A;
// What a modern editor may put before the first line of a file it saves as UTF-8.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The script's bytes, read through the DOS file services in blocks.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(platform::ReadOnlyFile file) : file_(std::move(file)) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    platform::Result<size_t> got =
        file_.Read({reinterpret_cast<uint8_t*>(buffer_.data()), buffer_.size()});
    // A read error ends the script as its end would.
    if (!got || *got == 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + *got);
    return traits_type::to_int_type(*gptr());
  }

 private:
  platform::ReadOnlyFile file_;
  std::array<char, 16 * 1024> buffer_{};
};

class FileStream : public std::istream {
 public:
  explicit FileStream(platform::ReadOnlyFile file)
      : std::istream(nullptr), buffer_(std::move(file)) {
    rdbuf(&buffer_);
  }

 private:
  FileBuffer buffer_;
};

}  // namespace

ScriptFile::ScriptFile(std::unique_ptr<std::istream> in) : in_(std::move(in)) {}

ScriptFile ScriptFile::Open(const platform::Dos& dos, std::string_view name) {
  auto fail = [name](const platform::Error& error) {
    return show::FatalError(error.message, std::string(name));
  };
  platform::Result<platform::ReadOnlyFile> file = dos.Open(name);
  if (!file) throw fail(file.error());
  return ScriptFile(std::make_unique<FileStream>(std::move(*file)));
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
                             "longer than " + std::to_string(kMaxLineBytes >> 10) + " KiB");
    }
    line.push_back(static_cast<char>(c));
  }
  if (first_line_) {
    first_line_ = false;
    if (line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
  }
  return line;
}

std::vector<std::string> ReadScriptLines(const platform::Dos& dos, std::string_view name) {
  std::vector<std::string> lines;
  try {
    ScriptFile script = ScriptFile::Open(dos, name);
    while (!script.AtEnd()) lines.push_back(script.ReadLine());
  } catch (const show::FatalError&) {
    // A line too long to hold ends the reading, as it ends the show.
  }
  return lines;
}

}  // namespace vortelle::runner
