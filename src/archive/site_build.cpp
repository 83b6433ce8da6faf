/*
 * Builds the site of a tree of shows, one worker process per show. BuildSite clears leftover
 * building folders, finds the shows and keeps the ones of this shard whose show.json is out of
 * date. It then runs up to `jobs` workers at once, each writing into its own hidden ".building-"
 * folder, and polls for them with waitpid. Finish turns each exit into a folder put in place.
 * SIGINT and SIGTERM only set g_signal, which stops new starts, is passed on to running workers
 * and makes BuildSite return 128 + the signal once all of them are reaped.
 */
#include "archive/site_build.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "archive/show_finder.hpp"
#include "archive/show_record.hpp"
#include "platform/text.hpp"

extern char** environ;

namespace vortelle::archive {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The leading '.' keeps these folders out of RemoveGoneShows, and RemoveLeftovers finds them by
// this prefix.
constexpr const char* kBuildingPrefix = ".building-";
// A worker exits with 128 + the signal when interrupted; Finish reads any exit code above this as
// an interruption, and BuildSite returns the same sum.
constexpr int kInterrupted = 128;

volatile std::sig_atomic_t g_signal = 0;

extern "C" void NoteSignal(int signal) { g_signal = signal; }

// Ctrl+C and termination requests are noted and acted on between shows; the previous handlers
// come back when the build is over.
class SignalNote {
 public:
  SignalNote() {
    // Cleared so that a signal noted by an earlier build in this process does not stop this one.
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &old_int_);
    sigaction(SIGTERM, &action, &old_term_);
  }
  ~SignalNote() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGTERM, &old_term_, nullptr);
  }

 private:
  struct sigaction old_int_ {};
  struct sigaction old_term_ {};
};

// One show's job: folder is the hidden building folder, messages the file that takes the worker's
// output, started the time used by the progress estimate.
struct Running {
  FoundShow show;
  std::string checksum;
  fs::path folder;
  fs::path messages;
  Clock::time_point started;
};

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the worker on one show; its output goes to `messages`. No shell: every argument is
// passed as it is.
pid_t Spawn(const SiteBuildOptions& options, const Running& job) {
  std::vector<std::string> args = {options.worker.string(),
                                   "build-show",
                                   "--id",
                                   job.show.id,
                                   "--source",
                                   job.show.source.string(),
                                   "--script",
                                   job.show.script,
                                   "--zip",
                                   job.show.in_zip ? "1" : "0",
                                   "--refused",
                                   job.show.refused,
                                   "--checksum",
                                   job.checksum,
                                   "--site-name",
                                   job.show.site_name,
                                   "--folder",
                                   job.folder.string()};
  std::string formats;
  for (const std::string& format : options.formats)
    formats += (formats.empty() ? "" : ",") + format;
  args.insert(args.end(), {"--formats", formats.empty() ? "none" : formats});
  // argv points into the strings of args, so args must stay alive until posix_spawn returns.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The worker reads nothing from the terminal; stdout goes to the truncated messages file and
  // stderr is duplicated onto it, which needs the open to come first.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, job.messages.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so options.worker must be the program's path; any failure
  // reads as pid -1.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The record of a show whose build ended without one: it crashed, or could not start.
void WriteCrashRecord(const Running& job, const std::string& why,
                      const std::vector<std::string>& formats) {
  ShowRecord record;
  record.id = job.show.id;
  record.site_name = job.show.site_name;
  record.script = job.show.script;
  // Script "MOON.SPT" gives the name "MOON"; a refused archive has no script, so the stem of its
  // id is used.
  record.name = fs::path(job.show.script.empty() ? job.show.id : job.show.script).stem().string();
  record.source_kind = job.show.in_zip ? "zip" : "folder";
  record.checksum = job.checksum;
  record.formats = formats;
  record.version = ProgramVersion();
  record.failed = true;
  std::string messages = ReadAll(job.messages);
  if (messages.size() > 4000) messages = messages.substr(messages.size() - 4000);
  record.error = why + (messages.empty() ? "" : "\n" + platform::EscapeUnprintable(messages));
  std::error_code ec;
  fs::create_directories(job.folder, ec);
  std::ofstream(job.folder / "show.json")
      << ToJson(record).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

// Puts a complete folder in place of the show's old one, if any, in one step.
bool Commit(const fs::path& built, const fs::path& target) {
  // RENAME_EXCHANGE swaps the two paths in one step, but only when the target exists; for a first
  // build it fails and a plain rename moves the folder in.
  if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    std::error_code ec;
    fs::remove_all(built, ec);  // now the old folder
    return true;
  }
  return ::rename(built.c_str(), target.c_str()) == 0;
}

bool Failed(const fs::path& folder) {
  std::ifstream in(folder / "show.json");
  const nlohmann::json record = nlohmann::json::parse(in, nullptr, false);
  return record.is_discarded() || record.value("status", "failed") != "ok";
}

// Counts the shows of this shard. On a terminal one status line is redrawn in place ("\r" then
// erase to end of line); otherwise a line is written per finished show.
class Progress {
 public:
  Progress(std::ostream& err, size_t total, int jobs)
      : err_(err), total_(total), jobs_(jobs), terminal_(::isatty(STDERR_FILENO)) {}

  void Skipped() { ++skipped_; }
  void Finished(const std::string& id, bool failed, Clock::duration took) {
    ++(failed ? failed_ : done_);
    busy_ += took;
    if (!terminal_) {
      err_ << "vortelle-archive: " << (failed ? "failed  " : "built   ")
           << platform::EscapeUnprintable(id) << '\n';
    }
    Show();
  }
  void Show() {
    if (!terminal_) return;
    const size_t finished = done_ + failed_;
    const size_t left = total_ - finished - skipped_;
    std::string eta = "?";
    if (finished > 0) {
      const auto each =
          std::chrono::duration<double>(busy_).count() / static_cast<double>(finished);
      // Mean busy time per finished show, times the shows left, over the jobs run at once: 120 s
      // over 4 shows is 30 s each, and with 10 left and 2 jobs that gives 150 s, shown as "2:30".
      const long seconds = static_cast<long>(each * static_cast<double>(left) / jobs_);
      eta = std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
            std::to_string(seconds % 60);
    }
    err_ << "\r\x1b[K" << done_ << " done, " << failed_ << " failed, " << skipped_
         << " up to date, " << left << " left, about " << eta << " left" << std::flush;
  }
  void End() {
    if (terminal_) err_ << '\n';
    err_ << "vortelle-archive: " << done_ << " built, " << failed_ << " failed, " << skipped_
         << " up to date\n";
  }
  size_t failed() const { return failed_; }

 private:
  std::ostream& err_;
  size_t total_;
  int jobs_;
  bool terminal_;
  size_t done_ = 0, failed_ = 0, skipped_ = 0;
  Clock::duration busy_{};
};

// The unfinished folders of a build that was killed outright. Their names hold the building
// process's id, so that the folders of a build still running into the same site (another shard)
// are left alone.
void RemoveLeftovers(const fs::path& site) {
  std::error_code ec;
  const std::string prefix = kBuildingPrefix;
  for (const fs::directory_entry& entry : fs::directory_iterator(site, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    // From ".building-4321-MOON" strtol reads 4321 and stops at the '-'; the messages file
    // ".building-4321-MOON.txt" matches as well.
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    // Signal 0 only probes: success, or EPERM for another user's process, means the process lives
    // and its folders stay; a name that yields no positive pid is removed.
    if (pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) continue;
    std::error_code remove_ec;
    fs::remove_all(entry.path(), remove_ec);
  }
}

}  // namespace

// A rebuild is needed when show.json is missing, unreadable or not an object, or when its
// checksum, program version or formats differ from now; formats compare in order, so the same
// formats in another order count as different.
bool NeedsBuild(const fs::path& folder, const std::string& checksum,
                const std::vector<std::string>& formats) {
  std::ifstream in(folder / "show.json");
  if (!in) return true;
  const nlohmann::json record = nlohmann::json::parse(in, nullptr, false);
  if (record.is_discarded() || !record.is_object()) return true;
  const nlohmann::json* versions = record.contains("versions") ? &record["versions"] : nullptr;
  return !record.contains("source") ||
         record["source"].value("checksum", "") != "sha256:" + checksum || !versions ||
         versions->value("vortelle-archive", "") != ProgramVersion() ||
         record.value("formats", std::vector<std::string>{}) != formats;
}

namespace {

// The shows of this shard that need a build; the others are counted as up to date.
std::vector<Running> Pending(const SiteBuildOptions& options, Progress* progress,
                             const std::vector<FoundShow>& shows) {
  std::vector<Running> pending;
  const std::string own = std::to_string(::getpid());
  for (size_t i = 0; i < shows.size(); ++i) {
    // Show i goes to shard (i mod shards) + 1; with 3 shards, shard 2 takes indices 1, 4, 7 and so
    // on.
    if (static_cast<int>(i % static_cast<size_t>(options.shards)) != options.shard - 1) continue;
    const FoundShow& show = shows[i];
    const std::string checksum = SourceChecksum(show);
    if (!NeedsBuild(options.site / show.site_name, checksum, options.formats)) {
      if (progress) progress->Skipped();
      continue;
    }
    // The building folder's name holds this process's id for RemoveLeftovers; the messages file
    // lies beside it with ".txt" added.
    const fs::path folder = options.site / (kBuildingPrefix + own + "-" + show.site_name);
    pending.push_back({show, checksum, folder, fs::path(folder.string() + ".txt"), {}});
  }
  return pending;
}

// After a build of the whole tree, the folders of shows that are no longer in it go: those
// whose show.json names a show that was not found.
void RemoveGoneShows(const fs::path& site, const std::vector<FoundShow>& shows) {
  std::set<std::string> found;
  for (const FoundShow& show : shows) found.insert(show.site_name);
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(site, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.front() == '.' || found.count(name) > 0) continue;
    std::ifstream in(entry.path() / "show.json");
    const nlohmann::json record = nlohmann::json::parse(in, nullptr, false);
    // Only folders whose show.json names the folder itself as site_name are removed, so other
    // folders placed in the site stay.
    if (!record.is_object() || record.value("site_name", "") != name) continue;
    std::error_code remove_ec;
    fs::remove_all(entry.path(), remove_ec);
  }
}

size_t ShardSize(const SiteBuildOptions& options, size_t shows) {
  const auto k = static_cast<size_t>(options.shard - 1);
  const auto n = static_cast<size_t>(options.shards);
  // Counts the i below shows with i mod n equal to k, that is ceil((shows - k) / n): 10 shows, 3
  // shards, shard 2 gives (10 - 1 + 2) / 3 = 3, indices 1, 4, 7.
  return shows > k ? (shows - k + n - 1) / n : 0;
}

// A child is done: its folder goes into place, with the record of a crash when it left none.
// False when it was interrupted, so that nothing of it stays.
bool Finish(const SiteBuildOptions& options, const Running& job, int status, Progress& progress) {
  std::error_code ec;
  const bool signalled = WIFSIGNALED(status);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  const bool interrupted =
      (signalled && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGTERM)) ||
      code > kInterrupted;
  // A show that completed as the signal came is kept; one the signal cut short is not.
  if (interrupted || (g_signal != 0 && (signalled || code != 0))) {
    fs::remove_all(job.folder, ec);
    fs::remove(job.messages, ec);
    return false;
  }
  // Any other signal, a nonzero exit or a missing show.json leads to a crash record, so every
  // folder put in place holds a show.json.
  if (signalled || code != 0 || !fs::exists(job.folder / "show.json")) {
    const std::string why = signalled ? "the build of this show crashed (signal " +
                                            std::to_string(WTERMSIG(status)) + ")"
                                      : "the build of this show ended with exit code " +
                                            std::to_string(code) + " and left no record";
    WriteCrashRecord(job, why, options.formats);
  }
  fs::remove(job.messages, ec);
  const bool failed = Failed(job.folder);
  // When the commit fails, the new folder is deleted and the old one, if any, stays; the show is
  // still counted.
  if (!Commit(job.folder, options.site / job.show.site_name)) fs::remove_all(job.folder, ec);
  progress.Finished(job.show.id, failed, Clock::now() - job.started);
  return true;
}

}  // namespace

int BuildSite(const SiteBuildOptions& options, std::ostream& err) {
  std::error_code ec;
  fs::create_directories(options.site, ec);
  if (ec || !fs::is_directory(options.site)) {
    err << "vortelle-archive: cannot make the site folder " << options.site.string() << '\n';
    return 1;
  }
  RemoveLeftovers(options.site);
  const std::vector<FoundShow> shows = FindShows(options.shows, options.site);
  Progress progress(err, ShardSize(options, shows.size()), options.jobs);
  std::vector<Running> pending = Pending(options, &progress, shows);
  const SignalNote signals;
  std::map<pid_t, Running> running;
  size_t next = 0;
  progress.Show();
  // Once a signal is noted no worker starts, but the loop goes on until every running one is
  // reaped.
  while ((next < pending.size() && g_signal == 0) || !running.empty()) {
    while (g_signal == 0 && next < pending.size() &&
           running.size() < static_cast<size_t>(options.jobs)) {
      Running job = pending[next++];
      fs::remove_all(job.folder, ec);
      fs::create_directories(job.folder, ec);
      job.started = Clock::now();
      const pid_t pid = Spawn(options, job);
      if (pid < 0) {
        WriteCrashRecord(job, "the program to build the show could not be started",
                         options.formats);
        // Status 0 reads as a clean exit, so the crash record just written goes into place like
        // any finished show.
        Finish(options, job, 0, progress);
        continue;
      }
      running.emplace(pid, std::move(job));
    }
    int status = 0;
    // Polls without blocking, every 20 ms; a pid that is not one of the jobs is ignored.
    const pid_t pid = ::waitpid(-1, &status, WNOHANG);
    if (pid > 0 && running.count(pid)) {
      Finish(options, running.at(pid), status, progress);
      running.erase(pid);
      continue;
    }
    if (g_signal != 0) {
      // A termination request may have come to this process alone.
      for (const auto& [child, job] : running) ::kill(child, g_signal);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Folders of shows gone from the tree are removed only by an uninterrupted, unsharded build.
  if (g_signal == 0 && options.shards == 1) RemoveGoneShows(options.site, shows);
  if (g_signal != 0) {
    err << "\nvortelle-archive: interrupted; every show built so far is in place\n";
    return kInterrupted + g_signal;
  }
  progress.End();
  // 1 when any show failed, even though its folder is in place.
  return progress.failed() > 0 ? 1 : 0;
}

}  // namespace vortelle::archive
