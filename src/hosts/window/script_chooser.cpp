/*
 * Shows a scrolling list on a machine's 80 x 25 text screen and returns the index of the chosen
 * item, or nothing. Run sets the text mode, resets and shows the mouse, and draws. It then loops:
 * each wake from waiting for input checks the mouse once, then polls queued keys while the outcome
 * is still Open. Both mouse and keys move the bar through Select, which clamps the choice, scrolls
 * the 20-row window so the bar stays visible, and redraws the whole screen. The chooser holds
 * references to the heading and items, so they must outlive Run.
 */
#include "hosts/window/script_chooser.hpp"

#include <algorithm>
#include <utility>

#include "platform/keyboard.hpp"
#include "platform/text.hpp"

namespace vortelle::hosts {

namespace {

using platform::Console;

constexpr int kHeadingRow = 1;
constexpr int kFirstItemRow = 3;
// Items fill rows 3 to 22; the down arrow goes on row 23 and the hint on row 24.
constexpr int kShownItems = 20;
constexpr int kHintRow = 24;
// The bar spans these columns; an item's text starts one further in.
constexpr int kBarColumn = 2;
constexpr int kBarWidth = 78;
// In OnMouse, a pointer y of 42 gives 42 / 14 + 1 = row 4, which is the second shown item.
constexpr int kCellHeight = 14;  // the 8 x 14 characters of the text screen, in driver pixels

// The colours of the list: a blue screen, grey text, a cyan bar, as menus of the time looked.
constexpr int kScreenBackground = 1;
constexpr int kText = 7;
constexpr int kHeading = 15;
constexpr int kBarText = 15;
constexpr int kBarBackground = 3;
// Code page 437's arrows up and down, for the marks of items above and below the list.
constexpr char kArrowUp = '\x18';
constexpr char kArrowDown = '\x19';

constexpr const char* kHint = "Arrow keys and Enter, or click a show. Esc: none.";

// Longer text is cut to width - 3 characters plus "...", so an 80-character name at width 78 keeps
// 75. Padding to the full width makes each write repaint the whole bar span in its colours.
std::string Fitted(std::string text, size_t width) {
  if (text.size() > width) text = text.substr(0, width - 3) + "...";
  text.resize(width, ' ');
  return text;
}

class Chooser {
 public:
  Chooser(platform::Machine& machine, const std::string& heading,
          const std::vector<std::string>& items)
      : machine_(machine), heading_(heading), items_(items) {}

  std::optional<size_t> Run();

 private:
  enum class Outcome { Open, Chosen, None };

  void Draw();
  void WriteAt(int row, int foreground, int background, const std::string& text);
  void Select(int item);
  Outcome OnKey(const std::string& key);
  Outcome OnMouse();
  // The item under the text row `row`, or -1.
  int ItemAtRow(int row) const;

  platform::Machine& machine_;
  const std::string& heading_;
  const std::vector<std::string>& items_;
  // Select keeps first_shown_ <= selected_ < first_shown_ + kShownItems.
  int selected_ = 0;
  int first_shown_ = 0;
  // The mouse state seen at the previous OnMouse, compared with the current one to detect movement
  // and new presses.
  platform::Mouse::State mouse_{};
};

void Chooser::WriteAt(int row, int foreground, int background, const std::string& text) {
  Console& console = machine_.console();
  console.SetColours(foreground, background, 0);
  console.Locate(row, kBarColumn);
  console.Write(Fitted(text, kBarWidth));
}

void Chooser::Draw() {
  Console& console = machine_.console();
  console.SetColours(kText, kScreenBackground, 0);
  console.Clear();
  WriteAt(kHeadingRow, kHeading, kScreenBackground, platform::EscapeUnprintable(heading_));
  const int count = static_cast<int>(items_.size());
  // The up arrow on row 2 marks items scrolled off above.
  if (first_shown_ > 0) WriteAt(kFirstItemRow - 1, kText, kScreenBackground, {' ', kArrowUp});
  for (int row = 0; row < kShownItems && first_shown_ + row < count; ++row) {
    const int item = first_shown_ + row;
    const bool bar = item == selected_;
    // Built by appending: g++ 12 at -O3 misreads " " + string as an overlapping copy.
    std::string line(1, ' ');
    line += platform::EscapeUnprintable(items_[static_cast<size_t>(item)]);
    WriteAt(kFirstItemRow + row, bar ? kBarText : kText, bar ? kBarBackground : kScreenBackground,
            line);
  }
  if (first_shown_ + kShownItems < count) {
    WriteAt(kFirstItemRow + kShownItems, kText, kScreenBackground, {' ', kArrowDown});
  }
  WriteAt(kHintRow, kText, kScreenBackground, kHint);
}

void Chooser::Select(int item) {
  const int count = static_cast<int>(items_.size());
  // count - 1 is at least 0 because Run returns early on an empty list. PageUp from item 5 asks
  // for -15 and clamps to 0. Selecting 25 while first_shown_ is 0 scrolls first_shown_ to 25 - 20
  // + 1 = 6, so item 25 sits on the last row.
  selected_ = std::clamp(item, 0, count - 1);
  if (selected_ < first_shown_) first_shown_ = selected_;
  if (selected_ >= first_shown_ + kShownItems) first_shown_ = selected_ - kShownItems + 1;
  Draw();
}

Chooser::Outcome Chooser::OnKey(const std::string& key) {
  using platform::ExtendedKey;
  using platform::ScanCode;
  if (key == "\r") return Outcome::Chosen;
  if (key == "\x1B") return Outcome::None;
  // Unrecognised keys fall through every test and leave the outcome Open.
  if (key == ExtendedKey(ScanCode::Up)) Select(selected_ - 1);
  if (key == ExtendedKey(ScanCode::Down)) Select(selected_ + 1);
  if (key == ExtendedKey(ScanCode::PageUp)) Select(selected_ - kShownItems);
  if (key == ExtendedKey(ScanCode::PageDown)) Select(selected_ + kShownItems);
  if (key == ExtendedKey(ScanCode::Home)) Select(0);
  if (key == ExtendedKey(ScanCode::End)) Select(static_cast<int>(items_.size()) - 1);
  return Outcome::Open;
}

int Chooser::ItemAtRow(int row) const {
  const int shown = row - kFirstItemRow;
  const int item = first_shown_ + shown;
  // -1 for rows above the list, below its 20 rows, or past the last item of a short list.
  if (shown < 0 || shown >= kShownItems || item >= static_cast<int>(items_.size())) return -1;
  return item;
}

Chooser::Outcome Chooser::OnMouse() {
  const platform::Mouse::State now = machine_.mouse().GetState();
  // The current state becomes the baseline for the next call.
  const platform::Mouse::State before = std::exchange(mouse_, now);
  const int item = ItemAtRow(now.y / kCellHeight + 1);
  const bool moved = now.x != before.x || now.y != before.y;
  // Only movement moves the bar, so a pointer resting over an item does not undo moves made with
  // the keys.
  if (moved && item >= 0 && item != selected_) Select(item);
  const auto pressed = [&](uint16_t button) {
    // A press is a button down now but up before, so a held button counts once.
    return (now.buttons & button) != 0 && (before.buttons & button) == 0;
  };
  if (pressed(platform::kMouseRight)) return Outcome::None;
  if (pressed(platform::kMouseLeft) && item >= 0) {
    selected_ = item;
    return Outcome::Chosen;
  }
  return Outcome::Open;
}

std::optional<size_t> Chooser::Run() {
  // An empty list returns at once, before any drawing.
  if (items_.empty()) return std::nullopt;
  machine_.SetBiosVideoMode(platform::BiosVideoMode::Text80x25);
  machine_.mouse().Reset();
  machine_.mouse().Show();
  // Taking the baseline here keeps a button already held at the start from counting as a press.
  mouse_ = machine_.mouse().GetState();
  Draw();
  try {
    for (;;) {
      machine_.Idle(platform::WaitKind::Input);
      Outcome outcome = OnMouse();
      // Polling stops at the first key that ends the choice, so later keys stay queued.
      for (std::string key = machine_.keyboard().Poll(); outcome == Outcome::Open && !key.empty();
           key = machine_.keyboard().Poll()) {
        outcome = OnKey(key);
      }
      if (outcome == Outcome::Chosen) return static_cast<size_t>(selected_);
      if (outcome == Outcome::None) return std::nullopt;
    }
  } catch (const platform::StopRequested&) {
    // The window closed, Ctrl+Q or Ctrl+C: nothing chosen.
    return std::nullopt;
  }
}

}  // namespace

std::optional<size_t> RunChooser(platform::Machine& machine, const std::string& heading,
                                 const std::vector<std::string>& items) {
  return Chooser(machine, heading, items).Run();
}

platform::Result<std::optional<size_t>> ChooseInWindow(const WindowOptions& options,
                                                       const std::string& heading,
                                                       const std::vector<std::string>& items) {
  // The host is owned here and destroyed when this returns, so the window lasts only for the
  // choice.
  platform::Result<std::unique_ptr<WindowHost>> host = WindowHost::Open(options);
  if (!host) return host.error();
  platform::Machine machine(**host);
  return RunChooser(machine, heading, items);
}

}  // namespace vortelle::hosts
