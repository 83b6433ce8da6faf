// vortelle-archive run as a user runs it, on a tree of shows the test makes: folders, a zip with
// two scripts, a broken show, a show that loops and a damaged zip.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_directory.hpp"
#include "support/zip_writer.hpp"
#include "tools/tool_run.hpp"

namespace vortelle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ReadText;
using testing::RunProgram;

// The archive tool and the player both come from the build tree; the player is run beside the tool
// so that its own output can be set against what the archive made from the same show.
const fs::path kArchive = fs::path(VORTELLE_BINARY_DIR) / "src" / "vortelle-archive";
const fs::path kPlayer = fs::path(VORTELLE_BINARY_DIR) / "src" / "vortelle";
const fs::path kDemo = fs::path(VORTELLE_SOURCE_DIR) / "examples" / "demo";

// Parent folders are made first, so one call can write a file several levels down in the shows
// tree. Binary mode keeps the scripts' \r\n line ends as written.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string Demo(const std::string& name) { return ReadText(kDemo / name); }

// Every entry is deflated, so reading the zip's shows always goes through decompression.
testing::ZipEntry Entry(std::string name, std::string data) {
  testing::ZipEntry entry;
  entry.name = std::move(name);
  entry.data = std::move(data);
  entry.deflate = true;
  return entry;
}

// fs::copy_file throws if the target already exists, so each folder can be filled only once per
// fixture.
void Copy(const fs::path& folder, std::initializer_list<const char*> names) {
  fs::create_directories(folder);
  for (const char* name : names) fs::copy_file(kDemo / name, folder / name);
}

// A picture revealed and held, texts of both kinds (one with markup in it), and more.
const char* kHarbour =
    "LOAD SUNSET.PCX 1\r\nSEND 1\r\nFADE  5\r\nDELAY 2\r\nAT 02,05\r\n"
    "PRINT \"Harbour <b>lights</b> & boats\"\r\nLOCATE MIDDLE,BOTTOM\r\n"
    "FPRNT \"at night\"\r\nDELAY 1\r\nCLR 1,0\r\n";

// The tree: folders, a zip holding two shows, a show whose picture is missing, one that loops,
// a zip that is no archive at all and a show without its font.
void MakeShows(const fs::path& shows) {
  Copy(shows / "harbour", {"SUNSET.PCX", "HELV12.GFN"});
  Write(shows / "harbour" / "HARBOUR.SPT", kHarbour);
  Copy(shows / "looping", {"CITY.PCX", "HELV12.GFN"});
  Write(shows / "looping" / "AGAIN.SPT",
        "LOAD CITY.PCX 1\r\nSEND 1\r\nFADE  9\r\nDELAY 1\r\nFPRNT \"round\"\r\nLOOP\r\n");
  // The font is there but MISSING.PCX is not, so the PRINT runs before LOAD fails. The test later
  // expects the error to name MISSING.PCX and a last.png to be kept.
  Copy(shows / "broken", {"HELV12.GFN"});
  Write(shows / "broken" / "BROKEN.SPT", "PRINT \"before\"\r\nLOAD MISSING.PCX 1\r\nSEND 1\r\n");
  // Two scripts in one zip, under pair/, each becoming a site folder of its own. TWO.SPT loads no
  // picture and only prints.
  Write(shows / "disks" / "pair.zip",
        testing::MakeZip(
            {Entry("pair/HELV12.GFN", Demo("HELV12.GFN")), Entry("pair/GRID.PCX", Demo("GRID.PCX")),
             Entry("pair/ONE.SPT", "LOAD GRID.PCX 1\r\nSEND 1\r\nFADE  3\r\nDELAY 1\r\n"),
             Entry("pair/TWO.SPT", "FPRNT \"second of two\"\r\nDELAY 1\r\n")}));
  // The file begins with a zip's local-header signature but holds nothing valid after it. It still
  // gets a site folder, named for the zip alone, with status "failed".
  Write(shows / "disks" / "damaged.zip", "PK\x03\x04 this is no archive");
  // No font file is copied here, so FPRNT has to fail, and its error is expected to name
  // HELV12.GFN.
  Write(shows / "nofont" / "NOFONT.SPT", "FPRNT \"hello\"\r\nDELAY 1\r\n");
}

// The site's folders in sorted order, matching ShowFolders: the show's path, with "--" between its
// parts, then the script's stem. Seven shows: four that end or loop and three that fail, as
// SetUp's "4 built, 3 failed" expects. Index 4 is the harbour show, which the catalogue test
// relies on.
const std::vector<std::string> kSiteNames = {"broken--BROKEN",
                                             "disks--damaged.zip",
                                             "disks--pair.zip--pair--ONE",
                                             "disks--pair.zip--pair--TWO",
                                             "harbour--HARBOUR",
                                             "looping--AGAIN",
                                             "nofont--NOFONT"};

testing::ToolRun Archive(const fs::path& dir, const std::vector<std::string>& arguments) {
  return RunProgram(dir, kArchive, arguments);
}

// json::parse throws if the file is absent or not JSON, and that fails the test.
json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

// Only directories are counted, so catalogue.json and index.html, which "index" writes at the
// site's top, stay out of the comparison with kSiteNames.
std::vector<std::string> ShowFolders(const fs::path& site) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(site)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every file of a folder and those below it, by its path there, with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[entry.path().lexically_relative(folder).generic_string()] = ReadText(entry.path());
    }
  }
  return files;
}

// A PNG's pixels as 0xRRGGBB, whatever its colour type.
struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// The format is set only after begin_read, so libpng converts palette, grey or alpha pictures into
// three bytes per pixel. A row stride of 0 packs the rows. On any failure width and height stay 0
// and pixels stays empty. Example: bytes 0x12, 0x34, 0x56 become 0x123456.
Rgb ReadPng(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgb rgb;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return rgb;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return rgb;
  rgb.width = static_cast<int>(image.width);
  rgb.height = static_cast<int>(image.height);
  for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
    rgb.pixels.push_back(uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
  }
  return rgb;
}

class ArchiveTest : public ::testing::Test {
 protected:
  // The whole tree is built once before each test, with two jobs. A failed show must not stop the
  // others: the run ends with exit code 1 and the counts of shows built and failed.
  void SetUp() override {
    MakeShows(shows_);
    const testing::ToolRun built = Archive(dir_.path(), {"build", shows_, site_, "-j", "2"});
    // A failed show makes the exit code 1, never a stopped build.
    ASSERT_EQ(built.exit_code, 1) << built.errors;
    ASSERT_NE(built.errors.find("4 built, 3 failed, 0 up to date"), std::string::npos)
        << built.errors;
  }
  json Record(const std::string& name) { return ReadJson(site_ / name / "show.json"); }

  testing::TempDirectory dir_;
  // dir_ is declared before these two, so it is constructed first and its path exists when they
  // are initialised.
  fs::path shows_ = dir_.path() / "shows";
  fs::path site_ = dir_.path() / "site";
};

TEST_F(ArchiveTest, EveryShowGetsItsFolderAndRecord) {
  EXPECT_EQ(ShowFolders(site_), kSiteNames);
  const json harbour = Record("harbour--HARBOUR");
  EXPECT_EQ(harbour["status"], "ok");
  EXPECT_EQ(harbour["source"]["path"], "harbour");
  EXPECT_EQ(harbour["source"]["kind"], "folder");
  EXPECT_EQ(harbour["pictures"][0]["file"], "SUNSET.PCX");
  EXPECT_EQ(harbour["pictures"][0]["width"], 640);
  EXPECT_EQ(harbour["pictures"][0]["height"], 350);
  ASSERT_EQ(harbour["texts"].size(), 2u);
  EXPECT_EQ(harbour["texts"][0]["text"], "Harbour <b>lights</b> & boats");
  EXPECT_EQ(harbour["texts"][1]["command"], "FPRNT");
  ASSERT_EQ(harbour["chapters"].size(), 2u);
  EXPECT_EQ(harbour["chapters"][1]["text"], "CLR 1,0");
  for (const char* file : {"poster.png", "sheet.png", "last.png", "preview.gif", "show.zip",
                           "transcript.vtt", "transcript.txt", "check.txt", "show.log"}) {
    EXPECT_TRUE(fs::exists(site_ / "harbour--HARBOUR" / file)) << file;
  }
  EXPECT_NE(ReadText(site_ / "harbour--HARBOUR" / "check.txt").find("0 errors"), std::string::npos);

  // Each script of the zip is a show of its own.
  EXPECT_EQ(Record("disks--pair.zip--pair--ONE")["source"]["path"], "disks/pair.zip");
  EXPECT_EQ(Record("disks--pair.zip--pair--TWO")["texts"][0]["text"], "second of two");
  // A show that loops is played through once.
  const json looping = Record("looping--AGAIN");
  EXPECT_EQ(looping["status"], "ok");
  EXPECT_EQ(looping["texts"].size(), 1u);

  // Failures say what went wrong and keep what the show showed.
  const json broken = Record("broken--BROKEN");
  EXPECT_EQ(broken["status"], "failed");
  EXPECT_NE(broken["error"].get<std::string>().find("MISSING.PCX"), std::string::npos)
      << broken["error"];
  EXPECT_TRUE(fs::exists(site_ / "broken--BROKEN" / "last.png"));
  EXPECT_NE(Record("nofont--NOFONT")["error"].get<std::string>().find("HELV12.GFN"),
            std::string::npos);
  const json damaged = Record("disks--damaged.zip");
  EXPECT_EQ(damaged["status"], "failed");
  EXPECT_FALSE(damaged["error"].get<std::string>().empty());
  // Nothing half-made is left behind.
  for (const fs::directory_entry& entry : fs::directory_iterator(site_)) {
    // A name starting with '.' would be a folder the build did not finish; none may remain.
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

// The check report is the checker's, word for word, though the archive's first play of the show
// gives it its run: a show that ends, one that fails, one that loops, one with no font.
TEST_F(ArchiveTest, CheckReportsAreThoseOfVortelleCheckRun) {
  for (const auto& [folder, script] :
       {std::pair{"harbour", "HARBOUR.SPT"}, std::pair{"broken", "BROKEN.SPT"},
        std::pair{"looping", "AGAIN.SPT"}, std::pair{"nofont", "NOFONT.SPT"}}) {
    SCOPED_TRACE(folder);
    // The player's check is run on the same folder. The shows root is then cut from every path it
    // prints, because the archive's report names files from there. Example:
    // "<root>/harbour/HARBOUR.SPT" becomes "harbour/HARBOUR.SPT".
    const testing::ToolRun checked =
        RunProgram(dir_.path(), kPlayer, {"--check", "--run", "--script", script, shows_ / folder});
    std::string expected = checked.output;
    const std::string where = shows_.string() + "/";
    for (size_t at; (at = expected.find(where)) != std::string::npos;) {
      expected.erase(at, where.size());
    }
    // The site folder is built the same way as kSiteNames, e.g. "harbour" and HARBOUR.SPT give
    // "harbour--HARBOUR".
    const std::string name = std::string(folder) + "--" + fs::path(script).stem().string();
    EXPECT_EQ(ReadText(site_ / name / "check.txt"), expected);
  }
}

TEST_F(ArchiveTest, TranscriptTimesAreThoseOfTheLog) {
  const fs::path log = dir_.path() / "harbour.log";
  const testing::ToolRun played =
      RunProgram(dir_.path(), kPlayer, {"--headless", "--log", log.string(), shows_ / "harbour"});
  ASSERT_EQ(played.exit_code, 0) << played.errors;
  // "tick 158 pass 1 line 6: PRINT ..."
  std::vector<std::pair<int, int>> logged;
  std::istringstream lines(ReadText(log));
  for (std::string line; std::getline(lines, line);) {
    int tick = 0;
    int number = 0;
    int command_at = 0;
    // %n is not counted in sscanf's return value. command_at stays 0 when the ": " after the line
    // number did not match, so lines with no command after them are skipped, and so are lines of
    // other passes.
    if (std::sscanf(line.c_str(), "tick %d pass 1 line %d: %n", &tick, &number, &command_at) < 2 ||
        command_at == 0) {
      continue;
    }
    // The trailing space in "PRINT " and "FPRNT " keeps longer commands that begin with the same
    // letters out. On a shorter command, substr returns only what is there.
    const std::string command = line.substr(static_cast<size_t>(command_at), 6);
    if (command == "PRINT " || command == "FPRNT ") logged.emplace_back(tick, number);
  }
  const json texts = Record("harbour--HARBOUR")["texts"];
  ASSERT_EQ(texts.size(), logged.size());
  for (size_t i = 0; i < logged.size(); ++i) {
    EXPECT_EQ(texts[i]["tick"], logged[i].first) << i;
    EXPECT_EQ(texts[i]["line"], logged[i].second) << i;
  }
  const std::string vtt = ReadText(site_ / "harbour--HARBOUR" / "transcript.vtt");
  // rfind with position 0 returns 0 only when the file begins with "WEBVTT\n".
  EXPECT_EQ(vtt.rfind("WEBVTT\n", 0), 0u);
  EXPECT_NE(vtt.find("Harbour &lt;b&gt;lights&lt;/b&gt; &amp; boats"), std::string::npos) << vtt;
  EXPECT_NE(ReadText(site_ / "harbour--HARBOUR" / "transcript.txt").find("at night"),
            std::string::npos);
}

TEST_F(ArchiveTest, PosterIsTheFirstRevealedPictureAsScreenshotAtTakesIt) {
  const json reveal = Record("harbour--HARBOUR")["reveals"][0];
  const fs::path shot = dir_.path() / "shot.png";
  // The screenshot is taken one tick after the reveal's recorded tick, the moment the poster is
  // expected to show.
  const std::string at = std::to_string(reveal["tick"].get<int>() + 1) + "=" + shot.string();
  const testing::ToolRun played =
      RunProgram(dir_.path(), kPlayer, {"--headless", "--screenshot-at", at, shows_ / "harbour"});
  ASSERT_EQ(played.exit_code, 0) << played.errors;
  const Rgb screen = ReadPng(shot);
  const Rgb poster = ReadPng(site_ / "harbour--HARBOUR" / "poster.png");
  ASSERT_EQ(screen.width, 640);
  ASSERT_EQ(screen.height, 350);
  ASSERT_EQ(poster.width, 640);
  ASSERT_EQ(poster.height, 480);  // 4:3
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Poster row y is set against screenshot row y*350/480, with integer division: a nearest-row
      // stretch from 350 to 480 rows. Example: y=100 gives 35000/480 = 72, and y=479 gives 349,
      // the last row.
      wrong += poster.pixels[y * 640 + x] != screen.pixels[(y * 350 / 480) * 640 + x];
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(ArchiveTest, ReRunSkipsWhatIsUnchangedAndRebuildsWhatChanged) {
  const auto before = Contents(site_);
  // Failed shows also count as up to date here, so all seven are skipped and not one byte of the
  // site changes.
  testing::ToolRun again = Archive(dir_.path(), {"build", shows_, site_});
  EXPECT_NE(again.errors.find("0 built, 0 failed, 7 up to date"), std::string::npos)
      << again.errors;
  EXPECT_EQ(Contents(site_), before);

  // A show changed is built again; one taken away leaves the site.
  Write(shows_ / "harbour" / "HARBOUR.SPT", std::string(kHarbour) + "PRINT \"one more\"\r\n");
  fs::remove_all(shows_ / "looping");
  again = Archive(dir_.path(), {"build", shows_, site_});
  // The harbour script changed and the looping folder is gone, which leaves five of the seven
  // untouched.
  EXPECT_NE(again.errors.find("1 built, 0 failed, 5 up to date"), std::string::npos)
      << again.errors;
  EXPECT_EQ(Record("harbour--HARBOUR")["texts"].size(), 3u);
  EXPECT_FALSE(fs::exists(site_ / "looping--AGAIN"));
  // Asking for other formats is a change too.
  again = Archive(dir_.path(), {"build", shows_, site_, "--formats", "none", "--shard", "1/3"});
  EXPECT_NE(again.errors.find("1 built, 1 failed, 0 up to date"), std::string::npos)
      << again.errors;
  EXPECT_FALSE(fs::exists(site_ / "broken--BROKEN" / "preview.gif"));
}

TEST_F(ArchiveTest, ShardsIntoOneSiteMakeTheSameSiteAsOneRun) {
  const fs::path sharded = dir_.path() / "sharded";
  // GNU parallel runs both shards at once and exits with the number of jobs that failed. Without
  // it, the shards run one after the other and each exits 1.
  const bool have_parallel = std::system("command -v parallel >/dev/null 2>&1") == 0;
  if (have_parallel) {
    const testing::ToolRun run =
        RunProgram(dir_.path(), "parallel",
                   {"--will-cite", kArchive.string(), "build", shows_.string(), sharded.string(),
                    "--shard", "{}/2", ":::", "1", "2"});
    EXPECT_EQ(run.exit_code, 2) << run.errors;  // each shard holds one failed show
  } else {
    for (const char* shard : {"1/2", "2/2"}) {
      EXPECT_EQ(Archive(dir_.path(), {"build", shows_, sharded, "--shard", shard}).exit_code, 1);
    }
  }
  for (const fs::path& site : {site_, sharded}) {
    // Both sites are indexed, so that catalogue.json and index.html take part in the comparison
    // too.
    ASSERT_EQ(Archive(dir_.path(), {"index", site}).exit_code, 0);
  }
  EXPECT_EQ(Contents(sharded), Contents(site_));
  // A shard number above the count is a usage error, exit code 2.
  EXPECT_EQ(Archive(dir_.path(), {"build", shows_, sharded, "--shard", "3/2"}).exit_code, 2);
}

TEST_F(ArchiveTest, IndexListsEveryShowAndEscapesTheirTexts) {
  const testing::ToolRun indexed = Archive(dir_.path(), {"index", site_});
  ASSERT_EQ(indexed.exit_code, 0) << indexed.errors;
  const json catalogue = ReadJson(site_ / "catalogue.json");
  ASSERT_EQ(catalogue["shows"].size(), kSiteNames.size());
  // Index 4 is harbour in kSiteNames' sorted order, so the catalogue is expected in that order and
  // to hold each show.json unchanged.
  EXPECT_EQ(catalogue["shows"][4], Record("harbour--HARBOUR"));

  const std::string index = ReadText(site_ / "index.html");
  for (const std::string& name : kSiteNames) {
    EXPECT_NE(index.find("href=\"" + name + "/index.html\""), std::string::npos) << name;
  }
  // The first title on the card; the texts searched, inside the page's script, unable to end it.
  EXPECT_NE(index.find("Harbour &lt;b&gt;lights&lt;/b&gt; &amp; boats"), std::string::npos);
  EXPECT_NE(index.find("Harbour \\u003cb>lights\\u003c/b> & boats"), std::string::npos);
  // The markup never appears raw: it is escaped both in HTML and in the script.
  EXPECT_EQ(index.find("<b>lights"), std::string::npos);

  const std::string page = ReadText(site_ / "harbour--HARBOUR" / "index.html");
  // The show's page plays the show's zip with its own script in the embedded player.
  EXPECT_NE(page.find("<vortelle-player show=\"show.zip\" script=\"HARBOUR.SPT\">"),
            std::string::npos);
  EXPECT_EQ(page.find("<b>lights"), std::string::npos);
  const std::string broken = ReadText(site_ / "broken--BROKEN" / "index.html");
  EXPECT_NE(broken.find("What went wrong"), std::string::npos);
  EXPECT_NE(broken.find("last.png"), std::string::npos);
}

}  // namespace
}  // namespace vortelle
