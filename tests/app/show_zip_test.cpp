// A show's zip archive read into memory, with the archives a hostile show could be: names that
// climb out, absolute names, bombs past the caps, overlapping entries.
#include "app/show_zip.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/zip_writer.hpp"

namespace vortelle::app {
namespace {

using testing::MakeZip;
using testing::ZipEntry;

// One entry for MakeZip; stored as is unless deflate is set.
ZipEntry File(std::string name, std::string data, bool deflate = false) {
  ZipEntry entry;
  entry.name = std::move(name);
  entry.data = std::move(data);
  entry.deflate = deflate;
  return entry;
}

// Takes a copy of the entry, lets the lambda set the fields that make it odd, and returns it, so a
// case can be written in one expression.
template <typename Change>
ZipEntry With(ZipEntry entry, Change change) {
  change(entry);
  return entry;
}

// Builds the archive in memory and reads it as if it lay at /shows/s.zip, with the default caps
// unless others are given.
platform::Result<ShowZip> Read(const std::vector<ZipEntry>& entries, const ZipLimits& limits = {}) {
  const std::string zip = MakeZip(entries);
  return ReadShowZip({reinterpret_cast<const uint8_t*>(zip.data()), zip.size()}, "/shows/s.zip",
                     limits);
}

// Reads at most 64 KiB of one file from the tree; a file that cannot be opened gives its error
// message in parentheses, so a failed comparison shows why.
std::string Text(const platform::MemoryTree& files, const std::string& path) {
  platform::Result<platform::ReadOnlyFile> file = files.Open(files.Root() / path);
  if (!file) return "(" + file.error().message + ")";
  std::vector<uint8_t> bytes(1 << 16);
  bytes.resize(file->Read(bytes).value());
  return {bytes.begin(), bytes.end()};
}

TEST(ShowZip, KeepsTheShowsFilesAndLeavesOutNamesThatLeaveItsFolder) {
  // Only the first two entries are a show's files; ./empty/ gives a folder, and each of the others
  // breaks one rule on names.
  const platform::Result<ShowZip> zip = Read({
      File("SHOW.SPT", "LOAD PICS\\SUN.PCX 1\r\n", true),
      File("pics\\SUN.PCX", "sun"),  // '\' as old archivers wrote it
      File("./empty/", ""),
      File("../EVIL.PCX", "x"),
      File("pics/../../EVIL.PCX", "x"),
      File("/etc/passwd", "x"),
      File("C:\\AUTOEXEC.BAT", "x"),
      File("A\x1B]0;T\x07.PCX", "x"),
  });
  ASSERT_TRUE(zip) << zip.error().message;
  EXPECT_EQ(zip->files->Root(), "/shows/s.zip");
  // Lists files only: the folder from ./empty/ is not among them, and the backslash in
  // pics\SUN.PCX comes out as a slash.
  EXPECT_EQ(zip->files->Files(), (std::vector<std::string>{"SHOW.SPT", "pics/SUN.PCX"}));
  EXPECT_EQ(Text(*zip->files, "SHOW.SPT"), "LOAD PICS\\SUN.PCX 1\r\n");
  EXPECT_EQ(Text(*zip->files, "pics/SUN.PCX"), "sun");
  EXPECT_EQ(zip->files->KindOf("/shows/s.zip/empty"), platform::MemoryTree::Kind::Directory);
  // Each left-out name comes with its reason, and control bytes in a name appear written out as \x
  // escapes rather than raw.
  EXPECT_EQ(zip->left_out, (std::vector<std::string>{
                               "../EVIL.PCX: its name climbs out of the show's folder",
                               "pics/../../EVIL.PCX: its name climbs out of the show's folder",
                               "/etc/passwd: its name is absolute",
                               "C:\\AUTOEXEC.BAT: its name is absolute",
                               "A\\x1B]0;T\\x07.PCX: its name holds control characters",
                           }));
}

TEST(ShowZip, NoEntryInflatesPastTheCaps) {
  // 9 << 20 is 9,437,184 bytes of zeros, which deflate to very little while stating a size above
  // the default 8 MiB cap.
  const std::string nine_mib(9u << 20, '\0');
  // A bomb that says its size is left out before anything is inflated.
  const platform::Result<ShowZip> bomb = Read({
      File("BOMB.DAT", nine_mib, true),
      File("SHOW.SPT", "BORDER 1\r\n"),
  });
  ASSERT_TRUE(bomb) << bomb.error().message;
  EXPECT_EQ(bomb->files->Files(), std::vector<std::string>{"SHOW.SPT"});
  EXPECT_EQ(bomb->left_out, std::vector<std::string>{"BOMB.DAT: it inflates to more than 8 MiB"});
  // One that understates it inflates no further than it says, and its check sum then fails.
  const platform::Result<ShowZip> liar =
      Read({With(File("LIAR.DAT", nine_mib, true), [](ZipEntry& e) { e.stated_size = 100; })});
  ASSERT_FALSE(liar);
  EXPECT_EQ(liar.error().message, "LIAR.DAT is damaged");

  // Entries each within their cap that together pass the cap of all refuse the archive.
  ZipLimits small;
  small.most_entry_bytes = 1u << 20;
  small.most_total_bytes = 2u << 20;
  // A and B are each exactly at the 1 MiB entry cap, so neither is left out alone, but with C's
  // one byte the total is 2 MiB plus 1, past the 2 MiB total cap.
  const std::string most(small.most_entry_bytes, 'x');
  const platform::Result<ShowZip> many =
      Read({File("A", most, true), File("B", most, true), File("C", "x", true)}, small);
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error().message, "its files inflate to more than 2 MiB");
}

TEST(ShowZip, RefusesArchivesThatAreNotAShowsFolder) {
  const std::string picture(1000, 'p');
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    std::string why;
  };
  // Each case refuses the whole archive: B reusing the bytes of entry 0, a name used both as a
  // file and as a folder, ./A.PCX naming the same file as A.PCX, and a check sum that does not
  // match.
  const std::vector<Case> cases = {
      {"overlapping entries",
       {File("A.PCX", picture, true),
        With(File("B.PCX", picture, true), [](ZipEntry& e) { e.same_bytes_as = 0; })},
       "the entries A.PCX and B.PCX overlap: they share their bytes, as only an archive made to "
       "inflate far past its size does"},
      {"a file and a folder",
       {File("PICS", "x"), File("PICS/SUN.PCX", "x")},
       "PICS is a file and a folder"},
      {"a name twice", {File("A.PCX", "x"), File("./A.PCX", "y")}, "A.PCX is there twice"},
      {"damaged",
       {With(File("A.PCX", picture, true), [](ZipEntry& e) { e.wrong_check_sum = true; })},
       "A.PCX is damaged"},
  };
  for (const Case& c : cases) {
    const platform::Result<ShowZip> zip = Read(c.entries);
    ASSERT_FALSE(zip) << c.what;
    EXPECT_EQ(zip.error().message, c.why) << c.what;
  }
  // A plain script is given where an archive is expected.
  const std::string not_zip = "BORDER 1\r\n";
  const platform::Result<ShowZip> script =
      ReadShowZip({reinterpret_cast<const uint8_t*>(not_zip.data()), not_zip.size()}, "/x.zip");
  ASSERT_FALSE(script);
  EXPECT_EQ(script.error().message, "it is not a zip archive");
}

TEST(ShowZip, LeavesOutWhatItCannotRead) {
  const platform::Result<ShowZip> zip = Read(
      {With(File("SECRET.PCX", "x"), [](ZipEntry& e) { e.flags = 1; }), File("SHOW.SPT", "x")});
  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->files->Files(), std::vector<std::string>{"SHOW.SPT"});
  EXPECT_EQ(zip->left_out, std::vector<std::string>{"SECRET.PCX: it is encrypted"});
}

}  // namespace
}  // namespace vortelle::app
