#include "hosts/output_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <span>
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

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// No target of a set exists or changes before the commit; then all of them do, and only they are
// left in the directory.
TEST(AtomicFileSet, TargetsAppearTogetherAtTheCommit) {
  testing::TempDirectory dir;
  dir.Write("001.png", "old");
  AtomicFileSet set;
  for (const char* name : {"000.png", "001.png", "002.png"}) {
    ASSERT_TRUE(set.Add(dir.path() / name, Bytes(std::string("frame ") + name)).ok());
  }
  EXPECT_FALSE(fs::exists(dir.path() / "000.png"));
  EXPECT_EQ(ReadText(dir.path() / "001.png"), "old");
  EXPECT_EQ(CountEntries(dir.path()), 4u);  // three temporary files beside the old one
  ASSERT_TRUE(set.Commit().ok());
  for (const char* name : {"000.png", "001.png", "002.png"}) {
    EXPECT_EQ(ReadText(dir.path() / name), std::string("frame ") + name);
  }
  EXPECT_EQ(CountEntries(dir.path()), 3u);
}

TEST(AtomicFileSet, AnUncommittedSetLeavesNothingAndRefusesWhatIsNoFile) {
  testing::TempDirectory dir;
  dir.Write("001.png", "old");
  fs::create_directory(dir.path() / "002.png");
  {
    AtomicFileSet set;
    ASSERT_TRUE(set.Add(dir.path() / "000.png", Bytes("a")).ok());
    ASSERT_TRUE(set.Add(dir.path() / "001.png", Bytes("b")).ok());
    platform::Result<void> refused = set.Add(dir.path() / "002.png", Bytes("c"));
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("002.png"), std::string::npos);
  }
  EXPECT_EQ(ReadText(dir.path() / "001.png"), "old");
  EXPECT_EQ(CountEntries(dir.path()), 2u);
}

}  // namespace
}  // namespace vortelle::hosts
