#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/exit.hpp"
#include "app/show_moment.hpp"
#include "app/show_source.hpp"
#include "hosts/headless/headless_host.hpp"
#include "hosts/headless/scripted_input.hpp"
#include "hosts/recorder/record_format.hpp"
#include "hosts/tick_events_host.hpp"
#include "platform/dos.hpp"
#include "platform/machine.hpp"
#include "platform/speed.hpp"
#include "platform/video_bios.hpp"

namespace vortelle::app {

// Everything the command line can say.
struct AppOptions {
  std::string script;  // as given; start-up drops leading blanks and upper-cases it
  std::filesystem::path directory = ".";
  // The folder the emulated drive C: stands for (empty: the show's directory).
  std::filesystem::path root;
  // A show given as its folder or its zip archive; the zip's files, read into memory, which the
  // drive C: then holds (`directory` a folder below their root). When the source holds several
  // scripts and none was named, the window lets the viewer choose (ChooseScript).
  std::optional<ShowSource> source;
  std::shared_ptr<const platform::MemoryTree> files;
  bool choose_script = false;
  bool headless = false;
  // The window: square pixels instead of the 4:3 picture, the starting size in whole steps (0:
  // the largest that fits the desktop), full screen from the start.
  bool square_pixels = false;
  int scale = 0;
  bool fullscreen = false;
  std::optional<std::filesystem::path> screenshot;
  std::vector<hosts::TimedScreenshot> screenshots_at;
  std::vector<hosts::ScriptedInput> keys;
  uint32_t pause_ticks = hosts::HeadlessOptions{}.pause_ticks;
  std::optional<uint32_t> max_ticks;
  std::optional<int> passes;  // default: unlimited in the window, 1 headless
  std::optional<std::filesystem::path> log;
  platform::AdapterKind adapter = platform::AdapterKind::Vga;
  bool mouse = true;
  platform::Speed speed = platform::Speed::Period;
  int64_t free_memory = platform::Dos::kDefaultFreeMemory;
  // Check the show instead of playing it; also play it on the virtual clock; count warnings as
  // failures.
  bool check = false;
  bool run = false;
  bool strict = false;
  // --record: the output ("-" is standard output) in its format; frames a second (for GIF the
  // most it may have).
  std::optional<std::filesystem::path> record;
  hosts::RecordFormat record_format = hosts::RecordFormat::Gif;
  std::optional<uint32_t> fps;
  // Video: the encoder's quality, the frame height and colour resolution (0 and 4:2:0: the
  // defaults; both also for Y4M) and the codec.
  hosts::VideoQuality video_quality = hosts::VideoQuality::Medium;
  int video_height = 0;
  hosts::Chroma video_chroma = hosts::Chroma::Half;
  hosts::VideoCodec video_codec = hosts::VideoCodec::Default;
  // No recording progress line and no warnings about the show's files while it plays.
  bool quiet = false;
  // The window reloads the show when its files are written.
  bool watch = false;
  // Where the show is taken up (the window, --headless, --record) and where a recording ends.
  std::optional<ShowMoment> start_at;
  std::optional<ShowMoment> stop_at;
};

// Reads the command line in three steps: declares the options, validates what was given, and
// resolves it into the options (the show's directory, its root, the recording's format, the
// scripted input). Returns the options, or the Exit when the program is done already: --help or
// --version (code 0, the text for standard output), a wrong option or value (code 2, one line
// naming it and the usage hint), --demo without its show (code 1).
Outcome<AppOptions> ParseCommandLine(int argc, const char* const* argv);

// The emulated PC the options ask for: adapter, mouse, memory, speed, the show's directory and
// its root. The show's text goes to `out` and `err`.
platform::MachineOptions MachineOptionsFor(const AppOptions& options, std::ostream& out,
                                           std::ostream& err);

}  // namespace vortelle::app
