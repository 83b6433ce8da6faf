#include "archive/show_build.hpp"

#include <minizip/zip.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "app/check_mode.hpp"
#include "app/command_line.hpp"
#include "app/host_stack.hpp"
#include "app/recording.hpp"
#include "app/version.hpp"
#include "archive/pictures.hpp"
#include "archive/show_capture.hpp"
#include "archive/show_record.hpp"
#include "hosts/recorder/interruption.hpp"
#include "platform/clock.hpp"
#include "platform/dos.hpp"
#include "platform/machine.hpp"
#include "platform/text.hpp"
#include "runner/exit_codes.hpp"
#include "runner/player.hpp"
#include "runner/show_files.hpp"
#include "runner/show_log.hpp"

namespace vortelle::archive {

namespace fs = std::filesystem;

namespace {

// A show is stopped after an hour of its own time: an archive's page needs no more, and no
// show can hold a build up longer than that.
constexpr uint32_t kLongestTicks = static_cast<uint32_t>(60 * 60 * platform::kTicksPerSecond);
constexpr int kInterrupted = 128;

// What one play of the show left: how it ended, its log, its messages, the last graphics
// screen and what the capture kept.
struct PlayedShow {
  int exit_code = 0;
  runner::ShowEnding ending = runner::ShowEnding::EndOfScript;
  std::string how;
  uint32_t end_tick = 0;
  std::string messages;  // what the show and the recording wrote on the terminal
  std::string log;
  std::vector<uint8_t> last_screen;
  std::unique_ptr<ShowCapture> capture;
  std::chrono::steady_clock::duration took{};  // on the wall clock
};

bool Wants(const ShowBuild& build, const std::string& format) {
  return std::find(build.formats.begin(), build.formats.end(), format) != build.formats.end();
}

// The options a player's command line would give for this show, headless.
app::Outcome<app::AppOptions> OptionsFor(const FoundShow& show) {
  const std::string source = fs::absolute(show.source).string();
  std::vector<const char*> argv = {"vortelle", "--headless", "--script", show.script.c_str(),
                                   source.c_str()};
  VORTELLE_TRY_ASSIGN(app::AppOptions options,
                      app::ParseCommandLine(static_cast<int>(argv.size()), argv.data()));
  options.max_ticks = kLongestTicks;
  return options;
}

// Plays the show once on the headless host, recording it to `video` when given.
app::Outcome<PlayedShow> Play(app::AppOptions options, const std::optional<fs::path>& video,
                              hosts::RecordFormat format) {
  PlayedShow played;
  std::ostringstream out, err, log_text;
  runner::ShowLog log(log_text);
  played.capture = std::make_unique<ShowCapture>(&log);
  std::unique_ptr<app::Recording> recording;
  std::vector<hosts::ClockWatcher*> watchers;
  if (video) {
    options.record = *video;
    options.record_format = format;
    VORTELLE_TRY_ASSIGN(recording, app::Recording::Start(options, out, err));
    watchers.push_back(&recording->watcher());
  }
  VORTELLE_TRY_ASSIGN(const std::unique_ptr<hosts::TickEventsHost> host,
                      app::MakeHost(options, options.script, watchers, err));
  const platform::MachineOptions machine_options =
      recording ? app::MachineOptionsFor(options, recording->ShowOut(), recording->ShowErr())
                : app::MachineOptionsFor(options, out, err);
  runner::PlayerOptions player_options;
  player_options.command_tail = options.script;
  player_options.passes = 1;
  player_options.observer =
      recording ? recording->Observer(played.capture.get()) : played.capture.get();
  platform::Machine machine(*host, machine_options);
  runner::Player player(machine, player_options);
  const auto start = std::chrono::steady_clock::now();
  played.exit_code = recording ? recording->Play(player, machine) : player.Run();
  played.took = std::chrono::steady_clock::now() - start;
  played.ending = player.ending();
  played.how = player.how();
  played.end_tick = machine.clock().Ticks();
  played.last_screen = FrontPageColours(machine.video());
  played.messages = out.str() + err.str();
  played.log = log_text.str();
  return played;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(platform::EscapeUnprintable(line));
  }
  return lines;
}

bool WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

// The pictures the show loaded: bytes, and the size a PCX header states.
std::vector<PictureFile> PictureFiles(const app::AppOptions& options,
                                      const std::vector<std::string>& names) {
  const platform::Dos dos(options.directory, platform::Dos::kDefaultFreeMemory, options.root,
                          nullptr, options.files);
  std::vector<PictureFile> pictures;
  for (const std::string& name : names) {
    PictureFile picture{platform::EscapeUnprintable(name), dos.FindFileSize(name), 0, 0};
    platform::Result<std::vector<uint8_t>> bytes = dos.ReadFile(name, 128);
    if (bytes && bytes->size() >= 12 && (*bytes)[0] == 0x0A) {
      const auto word = [&](size_t at) { return (*bytes)[at] | (*bytes)[at + 1] << 8; };
      picture.width = word(8) - word(4) + 1;
      picture.height = word(10) - word(6) + 1;
    }
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

ShowRecord RecordOf(const ShowBuild& build) {
  const FoundShow& show = build.show;
  ShowRecord record;
  record.id = show.id;
  record.site_name = show.site_name;
  record.script = show.script;
  record.name = fs::path(show.script.empty() ? show.id : show.script).stem().string();
  record.source_kind = show.in_zip ? "zip" : "folder";
  record.source_path =
      show.in_zip
          ? show.id.substr(0, show.id.size() - show.script.size() - (show.script.empty() ? 0 : 1))
          : fs::path(show.id).parent_path().generic_string();
  record.checksum = build.checksum;
  record.formats = build.formats;
  record.version = ProgramVersion();
  const std::string version = app::VersionText();
  record.libraries = version.substr(version.find('\n') + 1);
  return record;
}

// How the show failed, in words, or nothing when it played as it should.
std::optional<std::string> FailureOf(const PlayedShow& played) {
  if (played.ending == runner::ShowEnding::Starved) {
    return "the show waits for input that cannot come (" + played.how + ")";
  }
  if (played.exit_code == runner::kExitOk) return std::nullopt;
  std::string why = played.how;
  for (const std::string& line : Lines(played.messages)) {
    if (line != played.how) why += "\n" + line;
  }
  return why;
}

void WritePictures(const PlayedShow& played, const fs::path& folder, ShowRecord& record) {
  const ShowCapture& capture = *played.capture;
  const std::vector<uint8_t>& poster =
      capture.reveals.empty() ? played.last_screen : capture.reveals.front().screen;
  std::vector<SheetPicture> sheet;
  for (const Reveal& reveal : capture.reveals) {
    sheet.push_back({reveal.screen.data(), reveal.when.tick});
    record.reveals.push_back(reveal.when);
  }
  for (const auto& [file, picture] :
       {std::pair{"poster.png", FourByThree(poster.data())},
        std::pair{"sheet.png", ContactSheet(sheet)},
        std::pair{"last.png", FourByThree(played.last_screen.data())}}) {
    platform::Result<void> written = WriteColourPng(picture, folder / file);
    if (!written) record.warnings.push_back(written.error().message);
  }
}

void WriteRecord(const fs::path& folder, ShowRecord& record) {
  WriteText(folder / "transcript.vtt", WebVtt(record));
  WriteText(folder / "transcript.txt", PlainTranscript(record));
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    files.push_back(entry.path().filename().string());
  }
  files.push_back("show.json");
  std::sort(files.begin(), files.end());
  record.files = files;
  WriteText(folder / "show.json.part",
            ToJson(record).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  fs::rename(folder / "show.json.part", folder / "show.json");
}

// The play as the check report's run: the same show under the same options, one pass, so the same
// ending at the same line and tick, unless it met a limit the checker's run does not share (the
// archive's hour of show against the checker's day; the checker's wall time, which recording the
// play may have spent), or the recording failed under it: then there is none, and the checker
// plays the show itself.
std::optional<app::PlayedRun> AsCheckRun(const PlayedShow& played) {
  if (played.capture->finished != played.exit_code ||
      played.capture->finished_tick >= kLongestTicks ||
      played.took >= app::kLongestCheckRunTime / 2) {
    return std::nullopt;
  }
  app::PlayedRun run;
  run.exit_code = played.exit_code;
  run.ending = played.ending;
  run.how = played.how;
  run.line_number = played.capture->last_line;
  run.raw_line = played.capture->last_raw_line;
  run.ticks = played.capture->finished_tick;
  return run;
}

// The check report, as `vortelle --check --run` writes it, with the show's folder named as the
// tree names it rather than where the tree lay on the machine that built the site.
void WriteCheck(app::AppOptions options, const ShowRecord& record, const fs::path& folder,
                const std::optional<app::PlayedRun>& played) {
  options.check = true;
  options.run = true;
  std::ostringstream report;
  app::RunCheckMode(options, report, played ? &*played : nullptr);
  std::string text = report.str();
  const std::string where = fs::absolute(options.directory).lexically_normal().string();
  std::string shown = record.source_path;
  if (!shown.empty()) shown += "/";
  for (size_t at; !where.empty() && (at = text.find(where + "/")) != std::string::npos;) {
    text.replace(at, where.size() + 1, shown);
  }
  WriteText(folder / "check.txt", text);
}

// The show as the browser player takes it: the archive as it is, or a zip of the files the
// script reads (the script, the font, the pictures), by their paths in the show's folder.
bool WriteShowZip(const ShowBuild& build, const fs::path& folder) {
  std::error_code ec;
  if (build.show.in_zip) return fs::copy_file(build.show.source, folder / "show.zip", ec);
  const platform::Dos dos(build.show.source, platform::Dos::kDefaultFreeMemory, build.show.source);
  const std::vector<runner::ShowFile> files = runner::ShowFiles(dos, build.show.script);
  zipFile zip = zipOpen((folder / "show.zip").c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool written = true;
  for (const runner::ShowFile& file : files) {
    std::ifstream in(file.path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string name = file.path.lexically_relative(dos.Root()).generic_string();
    written = written && zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0,
                                             nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
    written = written &&
              zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    written = written && zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && written;
}

bool Interrupted(const PlayedShow& played) { return played.exit_code > kInterrupted; }

}  // namespace

int BuildShow(const ShowBuild& build) {
  ShowRecord record = RecordOf(build);
  const fs::path& folder = build.folder;
  app::Outcome<app::AppOptions> options =
      build.show.refused.empty() ? OptionsFor(build.show) : app::Failure(build.show.refused);
  if (!options) {
    record.failed = true;
    record.error = platform::EscapeUnprintable(options.error().text);
    WriteRecord(folder, record);
    return 0;
  }
  if (options->source) record.warnings = options->source->notes;
  const std::optional<fs::path> gif =
      Wants(build, "gif") ? std::optional(folder / "preview.gif") : std::nullopt;
  app::Outcome<PlayedShow> played = Play(*options, gif, hosts::RecordFormat::Gif);
  if (!played) {
    record.failed = true;
    record.error = platform::EscapeUnprintable(played.error().text);
    WriteRecord(folder, record);
    return 0;
  }
  if (Interrupted(*played)) return played->exit_code;
  WriteText(folder / "show.log", played->log);
  const std::optional<std::string> failure = FailureOf(*played);
  record.failed = failure.has_value();
  record.error = failure.value_or("");
  record.ending = played->how;
  record.exit_code = played->exit_code;
  record.length_ticks = played->end_tick;
  record.texts = played->capture->texts;
  record.chapters = played->capture->chapters;
  record.pictures = PictureFiles(*options, played->capture->loaded);
  if (!record.failed) {
    for (const std::string& line : Lines(played->messages)) record.warnings.push_back(line);
  }
  WritePictures(*played, folder, record);
  if (!WriteShowZip(build, folder)) record.warnings.push_back("show.zip could not be written");
  if (Wants(build, "mp4") && !record.failed) {
    app::Outcome<PlayedShow> video = Play(*options, folder / "show.mp4", hosts::RecordFormat::Mp4);
    if (video && Interrupted(*video)) return video->exit_code;
    if (!video) record.warnings.push_back("show.mp4: " + video.error().text);
    if (video && video->exit_code != runner::kExitOk) {
      for (const std::string& line : Lines(video->messages)) record.warnings.push_back(line);
    }
  }
  if (hosts::InterruptSignal() != 0) return kInterrupted + hosts::InterruptSignal();
  WriteCheck(*options, record, folder, AsCheckRun(*played));
  WriteRecord(folder, record);
  return 0;
}

}  // namespace vortelle::archive
