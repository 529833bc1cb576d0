// signon_fixture.h: an installation written by mkinstall for the sign-on
// tests, and TXSIGNON run on it headless: a key script in, the screen
// dumps, the exit code, stderr and the menu stand-in's journal out. The
// fake utilities program stands in for TXUTIL.EXE where a test asks.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace signon_test {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::spawn;
using test_support::wait_exit;
using test_support::write_file;

// Field n of a control file, right-trimmed.
inline std::string field(const std::string& record, int n) {
  if (record.size() < static_cast<size_t>(n) * 10) return "<short>";
  std::string v = record.substr(static_cast<size_t>(n - 1) * 10, 10);
  while (!v.empty() && v.back() == ' ') v.pop_back();
  return v;
}
inline void put_field(std::string& record, int n, const std::string& value) {
  std::string v = value.substr(0, 10);
  v.resize(10, ' ');
  record.replace(static_cast<size_t>(n - 1) * 10, 10, v);
}

struct Result {
  int exit_code = -1;
  std::string dumps;    // every screen dump, in order
  std::string err;      // stderr of the chain
  std::string journal;  // the menu stand-in's journal
};

// One installation in the test's scratch folder: drive C: in <dir>/c,
// product PT, tax year 92.
class Installation {
 public:
  explicit Installation(const std::string& name, const std::string& ws = "01") : ws_(ws) {
    dir_ = test_support::scratch(name);
    const std::string build =
        std::getenv("TX_BUILD_DIR") != nullptr ? std::getenv("TX_BUILD_DIR") : "";
    const int rc =
        wait_exit(spawn({build + "/tools/mkinstall/mkinstall", "--build", build, "--ws", ws,
                         (dir_ / "inst").string()},
                        {"PATH=/usr/bin:/bin"}, dir_ / "mkinstall.out", dir_ / "mkinstall.err"));
    EXPECT_EQ(rc, 0) << read_file(dir_ / "mkinstall.err");
  }

  fs::path root() const { return dir_ / "inst"; }
  fs::path c() const { return root() / "c"; }
  fs::path system() const { return c() / "VELTAX" / "PTPG92"; }
  fs::path common() const { return c() / "VELTAX" / "TXPG92"; }
  fs::path ws_file() const { return system() / ("PTFDSC" + ws_); }
  fs::path journal() const { return dir_ / ("journal" + ws_); }

  std::string ws_record() const { return read_file(ws_file()); }
  // Changes one field of a control file.
  void set_field(const fs::path& file, int n, const std::string& value) const {
    std::string r = read_file(file);
    put_field(r, n, value);
    write_file(file, r);
  }
  // The fake utilities program as TXUTIL.EXE.
  void install_fake_utilities() const {
    fs::copy_file(FAKE_TXUTIL_PATH, system() / "TXUTIL.EXE", fs::copy_options::overwrite_existing);
  }

  std::vector<std::string> env(const std::string& keys_file, const std::string& dump_file,
                               const std::string& ws) const {
    return {"TXDRIVES=C=" + c().string(),
            "TXCURDIR=C:\\VELTAX\\PTPG92",
            "WSID=" + ws,
            "PATH=/usr/bin:/bin",
            "TXEMSDIR=" + (dir_ / "ems").string(),
            "TXMENUJOURNAL=" + (dir_ / ("journal" + ws)).string(),
            "TXKEYS=" + keys_file,
            "TXSCREENDUMP=" + dump_file};
  }

  // Starts TXSIGNON with the command-line words and the key script; extra
  // settings are added to (or replace) the installation's.
  pid_t start(const std::vector<std::string>& words, const std::string& keys,
              const std::vector<std::string>& extra = {}, const std::string& ws = "") const {
    const std::string id = ws.empty() ? ws_ : ws;
    const fs::path keys_file = dir_ / ("keys" + id);
    write_file(keys_file, keys);
    fs::remove(dir_ / ("dump" + id));
    std::vector<std::string> env = this->env(keys_file, (dir_ / ("dump" + id)).string(), id);
    for (const std::string& e : extra) {
      const std::string name = e.substr(0, e.find('=') + 1);
      std::erase_if(env, [&](const std::string& x) { return x.rfind(name, 0) == 0; });
      env.push_back(e);
    }
    std::vector<std::string> argv = {(system() / "TXSIGNON.EXE").string()};
    argv.insert(argv.end(), words.begin(), words.end());
    return spawn(argv, env, dir_ / ("out" + id), dir_ / ("err" + id));
  }

  Result finish(pid_t pid, const std::string& ws = "") const {
    const std::string id = ws.empty() ? ws_ : ws;
    Result r;
    r.exit_code = wait_exit(pid);
    r.dumps = read_file(dir_ / ("dump" + id));
    r.err = read_file(dir_ / ("err" + id));
    r.journal = read_file(dir_ / ("journal" + id));
    return r;
  }

  Result run(const std::vector<std::string>& words, const std::string& keys,
             const std::vector<std::string>& extra = {}) const {
    fs::remove(journal());
    return finish(start(words, keys, extra));
  }

 private:
  fs::path dir_;
  std::string ws_;
};

// The screen of the last dump (its text rows, before the attributes).
inline std::string last_screen(const std::string& dumps) {
  const size_t at = dumps.rfind("\n==== ");
  const size_t from = at == std::string::npos ? 0 : at;
  const size_t end = dumps.find("---- attributes", from);
  return dumps.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Whether any dump shows text.
inline bool shows(const std::string& dumps, const std::string& text) {
  return dumps.find(text) != std::string::npos;
}

}  // namespace signon_test
