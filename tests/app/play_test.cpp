// What the program says before the emulated PC starts, when a show cannot play.
#include "app/play.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/command_line.hpp"
#include "runner/exit_codes.hpp"
#include "runner/show_fixture.hpp"
#include "support/temp_directory.hpp"

namespace vortelle {
namespace {

// The folder holds the script and a font under a name other than HELV12.GFN, the only name the
// player loads, so PlayShow fails before the show starts, and its text must carry the hint naming
// the font found and the rename to make.
TEST(PlayShow, AnotherFontInTheFolderIsNamedWithHowToUseIt) {
  testing::TempDirectory dir;
  dir.Write("S.SPT", "PAUSE\r\n");
  dir.Write("LUTBS18.GFN", testing::EmptyFont());
  app::AppOptions options;
  options.headless = true;
  options.directory = dir.path();
  options.script = "S.SPT";
  std::ostringstream out, err;
  const app::Outcome<int> played = app::PlayShow(options, out, err);
  // ASSERT rather than EXPECT, because the lines below read error(), which only a failed outcome
  // carries.
  ASSERT_FALSE(played);
  EXPECT_EQ(played.error().code, runner::kExitShowFailure);
  EXPECT_NE(played.error().text.find("; LUTBS18.GFN is here, but the player loads only "
                                     "HELV12.GFN: copy or rename it to HELV12.GFN"),
            std::string::npos)
      << played.error().text;
}

}  // namespace
}  // namespace vortelle
