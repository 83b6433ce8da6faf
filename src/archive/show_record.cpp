/*
 * Turns a ShowRecord into the files that describe a show: show.json through ToJson, WebVTT
 * captions and a plain transcript. Ticks become seconds rounded to the millisecond, through
 * Seconds for the JSON and VttTime for the captions, and every text is trimmed of its placing
 * blanks before it is written out.
 */
#include "archive/show_record.hpp"

#include <cmath>
#include <cstdio>

#include "archive/pictures.hpp"
#include "platform/clock.hpp"

#ifndef VORTELLE_VERSION
// With no version defined by the build, ProgramVersion reads "vortelle-archive unknown", and
// NeedsBuild compares that string like any other.
#define VORTELLE_VERSION "unknown"
#endif

namespace vortelle::archive {
namespace {

using json = nlohmann::ordered_json;

constexpr uint32_t kShortestCueTicks = 36;  // about two seconds

json TimedLines(const std::vector<TimedLine>& lines, bool with_command) {
  json list = json::array();
  for (const TimedLine& line : lines) {
    json item = {{"tick", line.tick},
                 {"seconds", Seconds(line.tick)},
                 {"line", line.line},
                 {"text", line.text}};
    // Reveals are written without a command field; texts and chapters carry one.
    if (with_command) item["command"] = line.command;
    list.push_back(std::move(item));
  }
  return list;
}

std::string VttTime(uint32_t ticks) {
  // Worked example: 3,723,456 ms gives "01:02:03.456"; hours are not wrapped at 24.
  const auto ms = static_cast<uint64_t>(std::llround(ticks / platform::kTicksPerSecond * 1000));
  char text[32];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%03llu",
                static_cast<unsigned long long>(ms / 3'600'000),
                static_cast<unsigned long long>(ms / 60'000 % 60),
                static_cast<unsigned long long>(ms / 1000 % 60),
                static_cast<unsigned long long>(ms % 1000));
  return text;
}

// A cue's text may hold no "-->" and no markup of its own.
std::string VttText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    // Each character is looked at once, so nothing is escaped twice; a "-->" comes out as
    // "--&gt;".
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// A text as a reader reads it: without the blanks that place it on the screen.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // "  Hi there " gives "Hi there"; only spaces are trimmed, not tabs, and an all-space text gives
  // an empty one.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

double Seconds(uint32_t ticks) {
  // Multiplying by 1000, rounding and dividing back keeps three decimals.
  return std::round(ticks / platform::kTicksPerSecond * 1000) / 1000;
}

json ToJson(const ShowRecord& record) {
  json pictures = json::array();
  for (const PictureFile& picture : record.pictures) {
    pictures.push_back({{"file", picture.name},
                        {"bytes", picture.bytes},
                        {"width", picture.width},
                        {"height", picture.height}});
  }
  return {
      {"id", record.id},
      {"name", record.name},
      {"site_name", record.site_name},
      {"source",
       {{"path", record.source_path},
        {"kind", record.source_kind},
        {"script", record.script},
        {"checksum", "sha256:" + record.checksum}}},
      {"status", record.failed ? "failed" : "ok"},
      {"error", record.error},
      {"ending", record.ending},
      {"exit_code", record.exit_code},
      {"length", {{"ticks", record.length_ticks}, {"seconds", Seconds(record.length_ticks)}}},
      {"pictures", std::move(pictures)},
      {"reveals", TimedLines(record.reveals, false)},
      {"texts", TimedLines(record.texts, true)},
      {"chapters", TimedLines(record.chapters, true)},
      {"warnings", record.warnings},
      {"files", record.files},
      {"formats", record.formats},
      {"versions", {{"vortelle-archive", record.version}, {"libraries", record.libraries}}},
  };
}

std::string WebVtt(const ShowRecord& record) {
  std::string vtt = "WEBVTT\n";
  for (size_t i = 0; i < record.texts.size(); ++i) {
    const uint32_t start = record.texts[i].tick;
    uint32_t end = i + 1 < record.texts.size() ? record.texts[i + 1].tick : record.length_ticks;
    // Cues may overlap: texts at ticks 100 and 110 give a first cue from 100 to 136. The last cue
    // runs to length_ticks, or for 36 ticks when the show ends sooner.
    end = std::max(end, start + kShortestCueTicks);
    // Cues are numbered from 1, each after a blank line.
    vtt.append("\n").append(std::to_string(i + 1)).append("\n");
    vtt.append(VttTime(start)).append(" --> ").append(VttTime(end)).append("\n");
    vtt.append(VttText(Trimmed(record.texts[i].text))).append("\n");
  }
  return vtt;
}

std::string PlainTranscript(const ShowRecord& record) {
  std::string text;
  for (const TimedLine& line : record.texts) {
    text += ShowTime(line.tick) + "  " + Trimmed(line.text) + "\n";
  }
  return text;
}

std::string ProgramVersion() { return "vortelle-archive " VORTELLE_VERSION; }

}  // namespace vortelle::archive
