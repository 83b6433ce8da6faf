#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vortelle::archive {

// A line of the show at the moment it started: a text it writes (PRINT, FPRNT), a chapter (FADE,
// CLR) or a picture it revealed (FADE, timed when the picture stands whole).
struct TimedLine {
  uint32_t tick = 0;
  int64_t line = 0;
  std::string command;  // PRINT, FPRNT, FADE, CLR
  std::string text;     // the text written, or the line as written; escaped as the log writes it
};

// A picture file the show loads, with its size in bytes and, for a PCX, in pixels.
struct PictureFile {
  std::string name;
  int64_t bytes = -1;
  int width = 0;
  int height = 0;
};

// Everything the archive keeps about a show; show.json holds it.
struct ShowRecord {
  std::string id;
  std::string site_name;
  std::string name;         // the script's name
  std::string source_path;  // the folder or the archive, below the top of the tree
  std::string source_kind;  // "folder" or "zip"
  std::string script;
  std::string checksum;
  bool failed = false;
  std::string error;   // what went wrong, for a failed show
  std::string ending;  // how the show ended, in words
  int exit_code = 0;
  uint32_t length_ticks = 0;
  std::vector<PictureFile> pictures;
  std::vector<TimedLine> reveals;
  std::vector<TimedLine> texts;
  std::vector<TimedLine> chapters;
  std::vector<std::string> warnings;
  std::vector<std::string> formats;
  std::vector<std::string> files;  // the files of its folder, by name
  std::string version;
  std::string libraries;
};

// The seconds of a tick count, to the millisecond.
double Seconds(uint32_t ticks);

nlohmann::ordered_json ToJson(const ShowRecord& record);

// The texts as WebVTT captions: each from its tick until the next text (at least two seconds),
// the last until the end of the show.
std::string WebVtt(const ShowRecord& record);

// The texts as plain lines: "0:05.2  An evening by the sea".
std::string PlainTranscript(const ShowRecord& record);

// "vortelle-archive VERSION": what made a site; with the formats asked for, what a re-run
// compares besides the checksum.
std::string ProgramVersion();

}  // namespace vortelle::archive
