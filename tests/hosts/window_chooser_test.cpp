// The list of a show's scripts that the window shows to choose from, driven by scripted keys and
// buttons on a headless host, and once in a real window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/scripted_input.hpp"
#include "hosts/window/script_chooser.hpp"
#include "hosts/window_xvfb.hpp"
#include "platform/machine.hpp"

namespace vortelle {
namespace {

std::vector<std::string> Items(int count) {
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) items.push_back("SHOW" + std::to_string(i) + ".SPT");
  return items;
}

struct Chosen {
  std::optional<size_t> item;
  std::vector<std::string> rows;  // the text screen as it was left
};

Chosen Choose(const std::string& keys, const std::vector<std::string>& items) {
  hosts::HeadlessOptions options;
  options.input = hosts::ParseScriptedInput(keys).value();
  options.pause_ticks = 0;
  hosts::HeadlessHost host(options);
  platform::Machine machine(host);
  Chosen chosen;
  chosen.item = hosts::RunChooser(machine, "show.zip holds some shows. Which one?", items);
  for (int row = 1; row <= platform::Console::kRows; ++row) {
    chosen.rows.push_back(machine.console().RowText(row));
  }
  return chosen;
}

TEST(WindowChooser, KeysAndTheMouseChooseAScript) {
  struct Case {
    std::string keys;
    int count;
    std::optional<size_t> item;
  };
  const Case kCases[] = {
      {"ENTER@1", 3, 0},
      {"DOWN@1,DOWN@2,UP@3,ENTER@4", 3, 1},
      {"UP@1,ENTER@2", 3, 0},  // the bar stays on the list
      {"END@1,ENTER@2", 30, 29},
      {"PGDN@1,PGDN@2,ENTER@3", 30, 29},
      {"END@1,HOME@2,ENTER@3", 30, 0},
      {"DOWN@1,ESC@2", 3, std::nullopt},
      {"RIGHT@1", 3, std::nullopt},
      {"DOWN@1", 3, std::nullopt},  // input runs out: nothing chosen, nothing hangs
      // The pointer starts at the middle of the screen, row 13: the eleventh item.
      {"LEFT@1", 30, 10},
      {"LEFT@1", 5, std::nullopt},  // nothing under the pointer
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Choose(c.keys, Items(c.count)).item, c.item) << c.keys << " of " << c.count;
  }
}

TEST(WindowChooser, TheListShowsWhatItHoldsAndScrolls) {
  const Chosen first = Choose("ESC@1", Items(30));
  EXPECT_EQ(first.rows[0], " show.zip holds some shows. Which one?");
  EXPECT_EQ(first.rows[2], "  SHOW0.SPT");
  EXPECT_EQ(first.rows[21], "  SHOW19.SPT");
  EXPECT_EQ(first.rows[22], "  \x19");  // more below
  EXPECT_EQ(first.rows[23], " Arrow keys and Enter, or click a show. Esc: none.");

  const Chosen last = Choose("END@1,ESC@2", Items(30));
  EXPECT_EQ(last.rows[1], "  \x18");  // more above
  EXPECT_EQ(last.rows[2], "  SHOW10.SPT");
  EXPECT_EQ(last.rows[21], "  SHOW29.SPT");

  // A name that would be a terminal's control sequence shows as plain text.
  const Chosen odd = Choose("ESC@1", {"A\x1B[2J.SPT"});
  EXPECT_EQ(odd.rows[2], "  A\\x1B[2J.SPT");
}

TEST(WindowChooser, ChoosesInAWindowOfItsOwn) {
  if (!testing::HaveProgram("Xvfb") || !testing::HaveProgram("xdotool")) {
    GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup installs them)";
  }
  testing::Xvfb xvfb;
  ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
  hosts::WindowOptions options;
  options.show_name = "show.zip";
  testing::BackgroundCommand typing(
      "xdotool search --sync --name '^Vortelle - show.zip$' windowfocus --sync && "
      "xdotool key Down Return");
  const platform::Result<std::optional<size_t>> chosen =
      hosts::ChooseInWindow(options, "show.zip holds 2 shows. Which one?", Items(2));
  EXPECT_EQ(typing.Finish(), 0);
  ASSERT_TRUE(chosen) << chosen.error().message;
  EXPECT_EQ(*chosen, std::optional<size_t>(1));
}

}  // namespace
}  // namespace vortelle
