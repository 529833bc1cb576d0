// mkinstall: the control files' bytes, the directories their fields name,
// the settings files, and the options it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
  const char* tmp = std::getenv("TX_TEST_TMP");
  EXPECT_NE(tmp, nullptr);
  fs::path p = fs::path(tmp) / name;
  fs::remove_all(p);
  return p;
}

// Runs a program without a shell; returns its exit code (-1 when killed).
int run(const std::vector<std::string>& args, const std::string& out_file = "/dev/null") {
  pid_t pid = fork();
  if (pid == 0) {
    std::FILE* out = std::freopen(out_file.c_str(), "w", stdout);
    if (out == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string raw_field(const std::string& record, int n) {
  return record.substr((n - 1) * 10, 10);
}

std::string field(const std::string& record, int n) {
  std::string f = raw_field(record, n);
  while (!f.empty() && f.back() == ' ') f.pop_back();
  return f;
}

// The directory builders of the system, long form (every directory of the
// installation lies on the system drive): drive field + ":\" + first part
// + ("\" for product "UT" where the builder inserts it) + second part.
std::string built_dir(const std::string& r, int first, bool sep_for_ut) {
  std::string sep = sep_for_ut && field(r, 18) == "UT" ? "\\" : "";
  return field(r, first + 2) + ":\\" + field(r, first) + sep + field(r, first + 1);
}

// A valid 8.3 DOS name: 1-8 characters, optionally "." and 1-3 more, of
// letters, digits and the few marks DOS allows.
bool is_8_3(const std::string& name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (char c : base + ext)
    if (!std::isupper(static_cast<unsigned char>(c)) &&
        !std::isdigit(static_cast<unsigned char>(c)) &&
        std::string("_-$~!#%&").find(c) == std::string::npos)
      return false;
  return true;
}

struct Install {
  std::vector<std::string> options;
  std::string product;
  std::string ws;
  bool workstation_file;
  const char* system_second;  // field 51
};

const Install kInstalls[] = {
    {{}, "PT", "01", true, "\\PTPG92"},
    {{"--product", "ut", "--ws", "2"}, "UT", "2", true, "UTPG92"},  // "UT": the builder adds "\"
    {{"--ws", "02", "--no-workstation-file"}, "PT", "02", false, "\\PTPG92"},
    {{"--ws", ""}, "PT", "", true, "\\PTPG92"},  // a single workstation: "PTFDSC"
};

TEST(Mkinstall, ControlFilesHoldTheChosenFieldsBlankPadded) {
  for (const Install& c : kInstalls) {
    SCOPED_TRACE(c.product + c.ws);
    fs::path dir = scratch("control");
    std::vector<std::string> args{MKINSTALL};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(dir.string());
    ASSERT_EQ(run(args), 0);

    fs::path system = dir / "c" / "VELTAX" / (c.product + "PG92");
    fs::path common = dir / "c" / "VELTAX" / "TXPG92";
    const std::string master = read_bytes(system / (c.product + "FDSCTL"));
    ASSERT_EQ(master.size(), 3000u);
    EXPECT_EQ(master.find('\0'), std::string::npos);
    EXPECT_EQ(raw_field(master, 18), c.product + "        ");
    EXPECT_EQ(field(master, 9), "92");
    EXPECT_EQ(field(master, 7), "32");
    EXPECT_EQ(raw_field(master, 50), "VELTAX    ");
    EXPECT_EQ(field(master, 51), c.system_second);
    EXPECT_EQ(field(master, 52), "C");
    EXPECT_EQ(field(master, 87), "VELTAX");
    EXPECT_EQ(field(master, 88), "\\TXPG92");
    EXPECT_EQ(field(master, 89), "C");
    EXPECT_EQ(field(master, 139), "X");
    EXPECT_EQ(field(master, 126), "");  // no operator: the workstation is free
    EXPECT_EQ(field(master, 70), "C");  // the prior-year drive is one letter

    fs::path ws_file = system / (c.product + "FDSC" + c.ws);
    EXPECT_EQ(fs::exists(ws_file), c.workstation_file);
    if (c.workstation_file) {
      EXPECT_EQ(read_bytes(ws_file), master);
    }

    const std::string tx = read_bytes(common / "TXFDSCTL");
    ASSERT_EQ(tx.size(), 3000u);
    EXPECT_EQ(field(tx, 18), "TX");
    EXPECT_EQ(field(tx, 1), "1.00");       // the common release ...
    EXPECT_EQ(field(master, 13), "1.00");  // ... is the one the product requires
  }
}

TEST(Mkinstall, EveryDirectoryTheFieldsNameExists) {
  for (const Install& c : kInstalls) {
    SCOPED_TRACE(c.product);
    fs::path dir = scratch("dirs");
    std::vector<std::string> args{MKINSTALL};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(dir.string());
    ASSERT_EQ(run(args), 0);
    const std::string r =
        read_bytes(dir / "c" / "VELTAX" / (c.product + "PG92") / (c.product + "FDSCTL"));
    ASSERT_EQ(r.size(), 3000u);
    const std::vector<std::string> dirs = {
        built_dir(r, 50, true),    // system
        built_dir(r, 53, false),   // group data
        built_dir(r, 59, true),    // work
        built_dir(r, 65, false),   // laser forms
        built_dir(r, 68, false),   // prior year
        built_dir(r, 72, false),   // laser work files
        built_dir(r, 81, false),   // common laser forms
        built_dir(r, 87, false),   // common
        built_dir(r, 249, false),  // control data
    };
    for (const std::string& d : dirs) {
      SCOPED_TRACE(d);
      ASSERT_EQ(d.substr(0, 3), "C:\\");
      std::string rest = d.substr(3);
      std::string host = (dir / "c").string();
      std::stringstream parts(rest);
      std::string part;
      while (std::getline(parts, part, '\\')) {
        EXPECT_TRUE(is_8_3(part)) << part;
        host += "/" + part;
      }
      EXPECT_TRUE(fs::is_directory(host));
    }
    // The prior-year directory has the fixed form d:\RRRRRR\ppPGyy that the
    // removal of last year's system cuts at fixed positions.
    EXPECT_EQ(dirs[4], "C:\\VELTAX\\" + c.product + "PG91");
  }
}

TEST(Mkinstall, NamesBuiltFromTheFieldsAreDosNames) {
  fs::path dir = scratch("names");
  ASSERT_EQ(run({MKINSTALL, dir.string()}), 0);
  const std::string r = read_bytes(dir / "c" / "VELTAX" / "PTPG92" / "PTFDSCTL");
  ASSERT_EQ(r.size(), 3000u);
  const std::string p = field(r, 18), f7 = field(r, 7), f9 = field(r, 9), st = field(r, 17);
  const std::string names[] = {
      p + "FDDC" + f7,  // DC file
      "TXFSEH" + f7,
      "TXFSHL" + f7,  // exception and product help
      p + "FSNM" + f7 + ".BTV",
      p + "FSSD" + f7 + ".BTV",
      p + "FSPF" + f7 + ".BTV",
      p + st + "D" + field(r, 20) + f7 + field(r, 105),  // default configuration
      p + st + "P5" + f7,
      p + st + "PX" + f7,  // page and position files
      "BE" + std::string("ABC") + field(r, 4) + ".BTV",
      "TXSYCL" + f9 + ".EXE",
  };
  for (const std::string& n : names) EXPECT_TRUE(is_8_3(n)) << n;

  // One install-log name, whichever way it is built: from field 7, from the
  // tax year's last digit plus 1, and (for last year's log) from the
  // current year's last digit.
  const std::string from_f7 = p + "AX" + f7.substr(0, 1) + "100";
  const std::string from_year = p + "AX" + std::to_string((f9[1] - '0') + 1) + "100";
  EXPECT_EQ(from_f7, from_year);
  EXPECT_TRUE(is_8_3(from_f7));
  // The logs lie in the root of the installations: the first 10
  // characters of the system directory, which are also where last year's
  // log is looked for (characters 1-12 of the prior-year directory).
  const std::string system = built_dir(r, 50, true) + "\\";
  const std::string prior = built_dir(r, 68, false);
  EXPECT_EQ(system.substr(0, 10), "C:\\VELTAX\\");
  EXPECT_EQ(prior.substr(0, 12), system.substr(0, 10) + p);
}

TEST(Mkinstall, SettingsFilesMapTheDriveAndStartInTheSystemDirectory) {
  fs::path dir = scratch("it's here");  // a quote and a blank in the host path
  ASSERT_EQ(run({MKINSTALL, "--ws", "07", dir.string()}), 0);
  EXPECT_EQ(read_bytes(dir / "txdrives"), "C=" + (dir / "c").string() + "\n");
  // What a shell that reads the env file sees.
  fs::path seen = dir.parent_path() / "seen";
  ASSERT_EQ(run({"/bin/sh", "-c",
                 ". \"$0\"; printf '%s|%s|%s|%s' \"$TXDRIVES\" \"$TXCURDIR\" "
                 "\"$WSID\" \"${TMP-unset}\"",
                 (dir / "env").string()},
                seen.string()),
            0);
  EXPECT_EQ(read_bytes(seen), "C=" + (dir / "c").string() + "|C:\\VELTAX\\PTPG92|07|unset");
}

// Every data file mkinstall writes (control files with the TIN, the DC
// file with the passwords, record-manager files) is owner and group only,
// under the host's usual umask (022) too, and no temporary of its writes
// is left; only the programs are for everyone to run.
TEST(Mkinstall, WritesItsFilesOwnerAndGroupOnly) {
  fs::path dir = scratch("modes");
  const mode_t mask = ::umask(022);
  const int rc = run({MKINSTALL, dir.string()});
  ::umask(mask);
  ASSERT_EQ(rc, 0);
  int checked = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    const auto perms = e.status().permissions();
    if ((perms & fs::perms::owner_exec) != fs::perms::none) continue;  // a program
    EXPECT_EQ(perms & fs::perms::others_all, fs::perms::none) << e.path();
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

TEST(Mkinstall, RefusesBadOptionsAndWritesNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"--product", "P1"}, {"--product", "PTX"}, {"--ws", "ABC"},
      {"--ws", "0!"},      {"--ws", "TL"},  // the masters' suffix: a program would refuse it
      {"--ws", "tl"},      {"--ws", " 1"},       {"--ws", "\xC7"},
      {"--bogus"},         {"--product"},
  };
  for (const auto& options : cases) {
    SCOPED_TRACE(options[0] + " " + (options.size() > 1 ? options[1] : ""));
    fs::path dir = scratch("refused");
    std::vector<std::string> args{MKINSTALL};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(dir.string());
    EXPECT_NE(run(args), 0);
    EXPECT_FALSE(fs::exists(dir));
  }
  fs::path odd = scratch("a;b");  // ';' cannot be written in the drive map
  EXPECT_NE(run({MKINSTALL, odd.string()}), 0);
  EXPECT_FALSE(fs::exists(odd));
}

}  // namespace

namespace {

TEST(Mkinstall, PrintingFilesAndPrinterSlots) {
  fs::path dir = scratch("printing");
  ASSERT_EQ(run({MKINSTALL, "--ws", "03", dir.string()}), 0);
  const fs::path common = dir / "c" / "VELTAX" / "TXPG92";
  const std::string master = read_bytes(dir / "c" / "VELTAX" / "PTPG92" / "PTFDSCTL");
  // Characters 3-10 of the five slot fields: one slot selected.
  EXPECT_EQ(raw_field(master, 36).substr(2), "01   *15");
  EXPECT_EQ(raw_field(master, 117).substr(2), "12NA  00");
  int selected = 0;
  for (int n : {36, 40, 117, 121, 125}) selected += raw_field(master, n)[7] == '*';
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(field(master, 41), "CAPTURE");

  const std::string codes = read_bytes(common / "EXTRPRNT");
  ASSERT_GT(codes.size(), 29u * 38u);
  // Entry 1's block position points just past the 29 entries of 38 bytes.
  EXPECT_EQ(codes.substr(38 + 32, 6), std::to_string(29 * 38 + 1) + "  ");
  // Type 1's string 1 (10 per inch, 6 lines, draft): reset, pitch, spacing, draft.
  EXPECT_EQ(codes[29 * 38], 10);
  EXPECT_EQ(codes.substr(29 * 38 + 1, 10),
            "\x1b@\x12\x1bP\x1b"
            "2\x1bx0");
  const std::string custom = read_bytes(common / "EXTRUNSP");
  EXPECT_EQ(custom.substr(38, 20), "Customizable printer");

  const std::string commands = read_bytes(common / "TXFDNTSP");
  ASSERT_EQ(commands.size(), 2250u);
  EXPECT_EQ(commands.substr(0, 36), "CAPTURE L=1 Q=PRINTQ_0 NB TI=5 >NUL ");
  EXPECT_EQ(commands.substr(1125 + 150, 25), "NPRINT Q=PRINTQ_0 NB >NUL");

  const std::string bc = read_bytes(dir / "c" / "VELTAX" / "PTWK92" / "BC_03.TMP");
  ASSERT_EQ(bc.size(), 20u + 3 * 7);
  EXPECT_EQ(bc[11], 3);  // the count, low byte first
  EXPECT_EQ(bc[12], 0);
  EXPECT_EQ(bc.substr(32, 9), "001002003");
}

// The programs are installed stripped of symbols and debug information,
// and still start; the build tree keeps its own copies whole.
TEST(Mkinstall, ProgramsAreInstalledStripped) {
  const fs::path tree = fs::path(MKINSTALL).parent_path().parent_path().parent_path();
  const fs::path built = tree / "programs" / "signon" / "TXSIGNON";
  if (!fs::exists(built)) GTEST_SKIP() << "TXSIGNON is not built";
  const fs::path dir = scratch("stripped");
  ASSERT_EQ(run({MKINSTALL, dir.string()}), 0);
  const fs::path installed = dir / "c" / "VELTAX" / "PTPG92" / "TXSIGNON.EXE";
  const std::string whole = read_bytes(built);
  const std::string copy = read_bytes(installed);
  EXPECT_NE(whole.find(".debug_info"), std::string::npos);
  EXPECT_EQ(copy.find(".debug_info"), std::string::npos);
  EXPECT_EQ(copy.find(".symtab"), std::string::npos);
  EXPECT_LT(copy.size(), whole.size());
  // Started with no settings at all it finds no control file and ends as
  // the built program does.
  const fs::path out = dir / "out";
  EXPECT_EQ(run({installed.string()}, out.string()), run({built.string()}, out.string()));
}

}  // namespace
