#include "hosts/output_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_directory.hpp"

namespace vortelle::hosts {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t CountEntries(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// The target holds its old bytes until the commit, then the new ones; its permissions stay, and a
// link to it still names it afterwards. Nothing else is left in the directory.
TEST(AtomicFileWriter, ReplacesTheTargetOnlyWhenComplete) {
  testing::TempDirectory dir;
  const fs::path file = dir.path() / "out.log";
  dir.Write("out.log", "old");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("out.log", dir.path() / "link.log");

  platform::Result<AtomicFileWriter> out = AtomicFileWriter::Create(dir.path() / "link.log");
  ASSERT_TRUE(out.ok()) << out.error().message;
  out->stream() << "new " << 42;
  out->stream().flush();
  EXPECT_EQ(ReadText(file), "old");
  ASSERT_TRUE(out->Commit().ok());
  EXPECT_EQ(ReadText(file), "new 42");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.log"));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(CountEntries(dir.path()), 2u);
}

TEST(AtomicFileWriter, AnAbandonedWriteLeavesTheTargetAlone) {
  testing::TempDirectory dir;
  dir.Write("shot.png", "old");
  {
    platform::Result<AtomicFileWriter> out = AtomicFileWriter::Create(dir.path() / "shot.png");
    ASSERT_TRUE(out.ok());
    out->stream() << "half a picture";
    EXPECT_EQ(CountEntries(dir.path()), 2u);  // the temporary file beside it
  }
  EXPECT_EQ(ReadText(dir.path() / "shot.png"), "old");
  EXPECT_EQ(CountEntries(dir.path()), 1u);
  ASSERT_TRUE(CheckOutputTarget(dir.path() / "new.png").ok());
  EXPECT_EQ(CountEntries(dir.path()), 1u);
}

}  // namespace
}  // namespace vortelle::hosts
