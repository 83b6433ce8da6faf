/*
 * Builds the browsable pages of a site from the show.json records already in its show folders.
 * IndexSite reads the records once through ReadRecords and optionally copies the player's two
 * files into the site root. It then writes each show's index.html, catalogue.json with every
 * record, and the top index.html, each through WriteAtomically. Every record text passes through
 * Html before it enters markup, and the search data goes through ScriptJson into a JSON script
 * element that the page's inline script reads. A failed write does not stop the others; it only
 * makes the result 1.
 */
#include "archive/site_index.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "archive/pictures.hpp"
#include "archive/show_record.hpp"

namespace vortelle::archive {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Every text of a show is the show's, never markup of the page.
std::string Html(const std::string& text) {
  // Builds a new string one character at a time, for example "a<b" becomes "a&lt;b". Both quote
  // kinds are escaped, so the result can also go inside the double-quoted href, src and data-id
  // attributes that Card and ShowPage write.
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// JSON inside a <script> element: no "</script>" or "<!--" can end it early.
std::string ScriptJson(const json& value) {
  // An indent of -1 gives compact output, and the replace handler puts a replacement character
  // where a text is not valid UTF-8 instead of throwing.
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  std::string safe;
  for (char c : text) safe += c == '<' ? std::string("\\u003c") : std::string(1, c);
  return safe;
}

// Only spaces are trimmed, not tabs or line breaks. For example, "  Hi  " has first = 2 and last =
// 3, which gives substr(2, 2) = "Hi". An empty or all-space text gives "".
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Reads the whole file as bytes, with no text-mode translation.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteAtomically(const fs::path& file, const std::string& text) {
  const fs::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary);
    out << text;
    // The flush result is checked before the stream closes at the end of this scope. On failure,
    // false is returned and the .part file is left behind.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  // The rename takes the place of any page already there.
  fs::rename(part, file, ec);
  return !ec;
}

// The records of the site's shows, sorted by id; folders without a readable one are left out.
std::vector<json> ReadRecords(const fs::path& site) {
  std::vector<json> records;
  std::error_code ec;
  // With an error code given, an unreadable site yields no entries, so the result is an empty list
  // rather than an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(site, ec)) {
    const std::string name = entry.path().filename().string();
    // Names that start with '.' are skipped, such as the hidden folders that builds use before
    // renaming them into place. Plain files are skipped too.
    if (name.empty() || name.front() == '.' || !entry.is_directory()) continue;
    std::ifstream in(entry.path() / "show.json");
    if (!in) continue;
    // Parsing with exceptions off turns bad JSON into a discarded value, which the next check
    // drops.
    json record = json::parse(in, nullptr, false);
    // The record's site_name must equal its folder name, so every link that Card and ShowPage
    // build from site_name points at the folder that holds the record.
    if (record.is_discarded() || !record.is_object() || record.value("site_name", "") != name) {
      continue;
    }
    records.push_back(std::move(record));
  }
  // Records are sorted by their id string; a record without an id sorts as "".
  std::sort(records.begin(), records.end(),
            [](const json& a, const json& b) { return a.value("id", "") < b.value("id", ""); });
  return records;
}

// Returns the first text entry that is not blank after trimming, or "" when there is none.
std::string FirstTitle(const json& record) {
  for (const json& text : record.value("texts", json::array())) {
    const std::string trimmed = Trimmed(text.value("text", ""));
    if (!trimmed.empty()) return trimmed;
  }
  return {};
}

std::string Length(const json& record) {
  // A record with no length, or no ticks in it, is shown as ShowTime(0).
  return ShowTime(record.value("length", json::object()).value("ticks", 0u));
}

// Compares each entry of the files list with the name, so only files the record lists are linked
// or shown.
bool HasFile(const json& record, const std::string& file) {
  const json files = record.value("files", json::array());
  return std::find(files.begin(), files.end(), file) != files.end();
}

// Shared by the index page and every show page.
const char* kStyle = R"(<style>
body { background: #111; color: #ddd; font-family: sans-serif; margin: 1.5em; }
a { color: #8cf; }
.grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(240px, 1fr)); gap: 1em; }
.card { background: #222; padding: .5em; text-decoration: none; color: #ddd; display: block; }
.card img { width: 100%; aspect-ratio: 4 / 3; image-rendering: pixelated; }
.card .title { color: #aaa; font-size: .9em; }
.failed { color: #f88; }
img.picture, video { max-width: 100%; image-rendering: pixelated; }
pre { white-space: pre-wrap; background: #222; padding: .5em; }
input[type=search] { font-size: 1.1em; width: 30em; max-width: 100%; margin-bottom: 1em; }
</style>
)";

// One link per show. data-id carries site_name, the same id that SearchData gives the show's
// words, so the script can pair each card with its words.
std::string Card(const json& record) {
  const std::string name = record.value("site_name", "");
  // Any status other than "ok", including a missing one, marks the show as failed.
  const bool failed = record.value("status", "") != "ok";
  std::string card =
      "<a class=\"card\" href=\"" + Html(name) + "/index.html\" data-id=\"" + Html(name) + "\">";
  if (HasFile(record, "poster.png")) {
    card += "<img loading=\"lazy\" alt=\"\" src=\"" + Html(name) + "/poster.png\">";
  }
  card += "<div><b>" + Html(record.value("name", "")) + "</b> " + Length(record) +
          (failed ? " <span class=\"failed\">failed</span>" : "") + "</div>";
  card += "<div class=\"title\">" + Html(FirstTitle(record)) + "</div>";
  card += "<div class=\"title\">" + Html(record.value("id", "")) + "</div></a>\n";
  return card;
}

// What the page searches: each show's names and every text it writes.
json SearchData(const std::vector<json>& records) {
  // Joins the name, the id and each text with line breaks. The page lowercases these words and
  // shows a card only when every query word occurs somewhere in them. For example, "blue sea"
  // matches a show with "Blue" in its name and "sea" in one of its texts.
  json data = json::array();
  for (const json& record : records) {
    std::string words = record.value("name", "") + "\n" + record.value("id", "");
    for (const json& text : record.value("texts", json::array())) {
      words.append("\n").append(text.value("text", ""));
    }
    data.push_back({{"id", record.value("site_name", "")}, {"words", words}});
  }
  return data;
}

std::string IndexPage(const std::vector<json>& records) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<title>Picture shows</title>\n" +
      std::string(kStyle) +
      "</head><body>\n<h1>Picture shows</h1>\n"
      "<input type=\"search\" id=\"search\" placeholder=\"Search names and texts\" "
      "aria-label=\"Search names and texts\">\n<p id=\"count\"></p>\n<div class=\"grid\">\n";
  for (const json& record : records) page += Card(record);
  page += "</div>\n<script type=\"application/json\" id=\"shows\">" +
          ScriptJson(SearchData(records)) + "</script>\n";
  // The script maps each card's id to its lowercased words, hides each card that lacks a query
  // word, and writes the count. It runs once at load, when an empty query matches every card, so
  // the count starts at "N of N shows".
  page += R"(<script>
const shows = JSON.parse(document.getElementById('shows').textContent);
const words = new Map(shows.map((show) => [show.id, show.words.toLowerCase()]));
const cards = [...document.querySelectorAll('.card')];
const count = document.getElementById('count');
function search(query) {
  const wanted = query.toLowerCase().split(/\s+/).filter((word) => word);
  let shown = 0;
  for (const card of cards) {
    const text = words.get(card.dataset.id) || '';
    const match = wanted.every((word) => text.includes(word));
    card.hidden = !match;
    if (match) shown++;
  }
  count.textContent = shown + ' of ' + cards.length + ' shows';
}
const box = document.getElementById('search');
box.addEventListener('input', () => search(box.value));
search(box.value);
</script>
</body></html>
)";
  return page;
}

// Used for both texts and chapters. A missing tick or line number is shown as 0.
std::string TimedList(const json& lines) {
  std::string list = "<ol>\n";
  for (const json& line : lines) {
    list += "<li>" + ShowTime(line.value("tick", 0u)) + " (line " +
            std::to_string(line.value("line", 0)) + ") " + Html(line.value("text", "")) + "</li>\n";
  }
  return list + "</ol>\n";
}

// Adds the player only when show.zip is listed. A video takes the place of the GIF preview when
// both are listed.
std::string ShowMedia(const json& record) {
  std::string media;
  if (HasFile(record, "show.zip")) {
    media += "<h2>Play</h2>\n<vortelle-player show=\"show.zip\" script=\"" +
             Html(record["source"].value("script", "")) + "\"></vortelle-player>\n";
  }
  if (HasFile(record, "show.mp4")) {
    media +=
        "<h2>Video</h2>\n<video controls src=\"show.mp4\" poster=\"poster.png\">"
        "<track kind=\"captions\" srclang=\"en\" label=\"Texts\" src=\"transcript.vtt\" "
        "default></video>\n";
  } else if (HasFile(record, "preview.gif")) {
    media += "<h2>Preview</h2>\n<img class=\"picture\" alt=\"The show\" src=\"preview.gif\">\n";
  }
  if (HasFile(record, "sheet.png")) {
    media += "<h2>Pictures</h2>\n<img class=\"picture\" alt=\"Every picture\" src=\"sheet.png\">\n";
  }
  return media;
}

// The page lives in the show's folder, so "../" reaches the site root where IndexSite writes
// index.html and copies vortelle.js. `folder` is read only for check.txt.
std::string ShowPage(const json& record, const fs::path& folder) {
  const bool failed = record.value("status", "") != "ok";
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" +
                     Html(record.value("name", "")) + "</title>\n" + kStyle +
                     "<script src=\"../vortelle.js\"></script>\n</head><body>\n" +
                     "<p><a href=\"../index.html\">All shows</a></p>\n<h1>" +
                     Html(record.value("name", "")) + "</h1>\n<p>" + Html(record.value("id", "")) +
                     ", " + Length(record) + ", " + Html(record.value("ending", "")) + "</p>\n";
  // Failed shows also get their error text and, when it is listed, the last screen.
  if (failed) {
    page += "<h2 class=\"failed\">What went wrong</h2>\n<pre>" + Html(record.value("error", "")) +
            "</pre>\n";
    if (HasFile(record, "last.png")) {
      page += "<img class=\"picture\" alt=\"The last screen\" src=\"last.png\">\n";
    }
  }
  page += ShowMedia(record);
  page += "<h2>Texts</h2>\n" + TimedList(record.value("texts", json::array()));
  page += "<h2>Chapters</h2>\n" + TimedList(record.value("chapters", json::array()));
  const json warnings = record.value("warnings", json::array());
  if (!warnings.empty()) {
    page += "<h2>Warnings</h2>\n<ul>\n";
    for (const json& warning : warnings)
      page += "<li>" + Html(warning.get<std::string>()) + "</li>\n";
    page += "</ul>\n";
  }
  if (HasFile(record, "check.txt")) {
    // check.txt is read from disk and escaped into the page; when it cannot be read, the block is
    // empty.
    page += "<h2>Check</h2>\n<pre>" + Html(ReadAll(folder / "check.txt")) + "</pre>\n";
  }
  page += "<h2>Files</h2>\n<ul>\n";
  // Each listed file is linked by its name, relative to the show's folder.
  for (const json& file : record.value("files", json::array())) {
    const std::string name = file.get<std::string>();
    page += "<li><a href=\"" + Html(name) + "\">" + Html(name) + "</a></li>\n";
  }
  return page + "</ul>\n</body></html>\n";
}

}  // namespace

// The records are read once and drive all three outputs.
int IndexSite(const fs::path& site, const fs::path& player, std::ostream& err) {
  const std::vector<json> records = ReadRecords(site);
  bool written = true;
  if (!player.empty()) {
    // Both player files are tried. A copy that fails is reported and only marks the run as failed.
    for (const char* file : {"vortelle.js", "vortelle.wasm"}) {
      std::error_code ec;
      fs::copy_file(player / file, site / file, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        err << "vortelle-archive: --player: cannot copy " << (player / file).string() << ": "
            << ec.message() << '\n';
        written = false;
      }
    }
  }
  for (const json& record : records) {
    const fs::path folder = site / record.value("site_name", "");
    // WriteAtomically comes before `&& written`, so every page is still tried after an earlier
    // failure. The same order holds in the two writes below.
    written = WriteAtomically(folder / "index.html", ShowPage(record, folder)) && written;
  }
  // The catalogue holds the program version and every record, in id order.
  json catalogue = {{"generated_by", ProgramVersion()}, {"shows", records}};
  written = WriteAtomically(site / "catalogue.json",
                            catalogue.dump(2, ' ', false, json::error_handler_t::replace) + "\n") &&
            written;
  written = WriteAtomically(site / "index.html", IndexPage(records)) && written;
  if (!written) {
    err << "vortelle-archive: cannot write the pages of " << site.string() << '\n';
    return 1;
  }
  err << "vortelle-archive: " << records.size() << " shows in " << (site / "index.html").string()
      << '\n';
  return 0;
}

}  // namespace vortelle::archive
