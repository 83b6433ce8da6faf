// The vortelle-archive program: turns a tree of shows into a site of their pages and records.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "archive/show_build.hpp"
#include "archive/show_finder.hpp"
#include "archive/show_record.hpp"
#include "archive/site_build.hpp"
#include "archive/site_index.hpp"

namespace {

using namespace vortelle::archive;
namespace fs = std::filesystem;

// Splits a comma list, dropping empty items and "none" and keeping each name once, then sorts it:
// "mp4,gif,,mp4" gives {gif, mp4} and "none" gives an empty list, so no videos are made.
std::vector<std::string> SplitFormats(const std::string& text) {
  std::vector<std::string> formats;
  std::istringstream in(text);
  for (std::string format; std::getline(in, format, ',');) {
    if (format == "none" || format.empty()) continue;
    if (std::find(formats.begin(), formats.end(), format) == formats.end()) {
      formats.push_back(format);
    }
  }
  std::sort(formats.begin(), formats.end());
  return formats;
}

// The program itself, which builds each show in a process of its own.
fs::path SelfPath(const char* argv0) {
  // /proc/self/exe names the running binary on Linux; where it cannot be read, argv[0] made
  // absolute against the current folder is used instead.
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::absolute(argv0) : self;
}

// Reads "K/N" into options.shard and options.shards, returning 0, or 2 after printing why; any
// parse exception sets shard to 0 so that the range check below reports it.
int ParseShard(const std::string& text, SiteBuildOptions& options) {
  const size_t slash = text.find('/');
  try {
    if (slash == std::string::npos) throw std::invalid_argument(text);
    size_t used = 0;
    options.shard = std::stoi(text.substr(0, slash), &used);
    // stoi stops at the first non-digit, so comparing the count it used with the part's length
    // rejects trailing text such as the "x" in "2x/4".
    if (used != slash) throw std::invalid_argument(text);
    options.shards = std::stoi(text.substr(slash + 1), &used);
    if (used != text.size() - slash - 1) throw std::invalid_argument(text);
  } catch (const std::exception&) {
    options.shard = 0;
  }
  // Also rejects "0/3" and "5/4": K must lie in 1..N.
  if (options.shard < 1 || options.shards < 1 || options.shard > options.shards) {
    std::cerr << "vortelle-archive: --shard " << text
              << ": give K/N with 1 <= K <= N, such as 2/4\n";
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    CLI::App app{"vortelle-archive: turns a tree of picture shows into a browsable site"};
    app.set_version_flag("--version", ProgramVersion());
    // Exactly one subcommand must be given; CLI11 reports anything else as a usage error.
    app.require_subcommand(1);

    SiteBuildOptions build;
    std::string formats = "gif";
    std::string shard = "1/1";
    // hardware_concurrency can return 0 when the count is unknown, so the default is at least one
    // job.
    build.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    CLI::App* build_command = app.add_subcommand("build", "build the pages of every show");
    build_command->add_option("SHOWS", build.shows, "the tree of shows: folders and zips")
        ->required()
        ->check(CLI::ExistingDirectory);
    build_command->add_option("SITE", build.site, "the folder of the site")->required();
    build_command->add_option("-j,--jobs", build.jobs, "shows built at once (default: the cores)")
        ->check(CLI::Range(1, 1024));
    build_command->add_option("--formats", formats, "videos to make: gif, mp4, both or none");
    build_command->add_option("--shard", shard, "K/N: build only the shows K, K + N, K + 2N, ...");

    fs::path index_site, player;
    CLI::App* index_command = app.add_subcommand("index", "write the site's index and pages");
    index_command->add_option("SITE", index_site, "the folder of the site")
        ->required()
        ->check(CLI::ExistingDirectory);
    index_command
        ->add_option("--player", player,
                     "copy the browser player (vortelle.js, vortelle.wasm) from this folder")
        ->check(CLI::ExistingDirectory);

    // One show, in a process of its own: what `build` runs for each.
    ShowBuild one;
    std::string zip, show_formats;
    // The empty group keeps build-show out of the help text; it is the command each show's own
    // process is started with.
    CLI::App* show_command = app.add_subcommand("build-show", "")->group("");
    show_command->add_option("--id", one.show.id)->required();
    show_command->add_option("--source", one.show.source)->required();
    show_command->add_option("--script", one.show.script);
    show_command->add_option("--zip", zip);
    show_command->add_option("--refused", one.show.refused);
    show_command->add_option("--checksum", one.checksum);
    show_command->add_option("--site-name", one.show.site_name);
    show_command->add_option("--folder", one.folder)->required();
    show_command->add_option("--formats", show_formats);

    // CLI11_PARSE returns from main itself on --help, --version or a parse error, with CLI11's
    // exit code.
    CLI11_PARSE(app, argc, argv);
    if (*build_command) {
      build.formats = SplitFormats(formats);
      for (const std::string& format : build.formats) {
        if (format != "gif" && format != "mp4") {
          std::cerr << "vortelle-archive: --formats: no format '" << format
                    << "' (gif, mp4, none)\n";
          return 2;
        }
      }
      if (const int wrong = ParseShard(shard, build)) return wrong;
      std::error_code ec;
      // Both paths are resolved as far as they exist, so "site" and "./site/" compare equal and
      // are refused alike.
      if (fs::weakly_canonical(build.site, ec) == fs::weakly_canonical(build.shows, ec)) {
        std::cerr << "vortelle-archive: the site cannot be the folder of shows itself; give it a "
                     "folder of its own\n";
        return 2;
      }
      // The worker is this program's own path, which BuildSite runs with build-show for each show.
      build.worker = SelfPath(argv[0]);
      return BuildSite(build, std::cerr);
    }
    if (*index_command) return IndexSite(index_site, player, std::cerr);
    // Only the literal "1" marks the show as read from a zip; any other --zip value means a
    // folder.
    one.show.in_zip = zip == "1";
    one.formats = SplitFormats(show_formats);
    // Reached only for build-show, since require_subcommand(1) leaves no other case.
    return BuildShow(one);
  } catch (const std::exception& error) {
    std::cerr << "vortelle-archive: internal error: " << error.what() << '\n';
    return 1;
  }
}
