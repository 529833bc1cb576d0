// fuzz_support.h: what the fuzz targets share. A target checks the
// promises of its reader with FUZZ_CHECK (a broken promise aborts, which
// libFuzzer and the replay both report as a failure), and puts the files
// it writes in its private scratch folder.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#define FUZZ_CHECK(cond)                                                                 \
  do {                                                                                   \
    if (!(cond)) {                                                                       \
      std::fprintf(stderr, "%s:%d: FUZZ_CHECK failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

namespace fuzz {

// The input as text (bytes unchanged, NULs included).
inline std::string_view as_text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process only, made at the first call under TX_TEST_TMP
// (set by the replay tests), else the current folder, and removed at exit.
// Never destroyed itself, so the exit handler can still use it.
inline const std::filesystem::path& scratch_dir() {
  static const std::filesystem::path* dir = [] {
    const char* base = std::getenv("TX_TEST_TMP");
    std::filesystem::path parent = base && *base ? base : ".";
    std::string pattern = (parent / "fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("fuzz scratch folder");
      std::abort();
    }
    auto* made = new std::filesystem::path(std::filesystem::absolute(pattern));
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratch_dir(), ec);
    });
    return made;
  }();
  return *dir;
}

}  // namespace fuzz
