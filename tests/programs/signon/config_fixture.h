// config_fixture.h: the scratch installation of the sign-on module tests:
// the lists harness (drive C:, TMP C:\TRACE, workstation 01, error reports
// to the unattended log) with the product's system directory
// C:\VELTAX\PTPG92 and group data directory C:\VELTAX\PTDT92, home state
// NY, default pass 1, the record-manager code-list engine installed, and
// builders for D0 and DC files.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/data/btrieve_far.h"
#include "platform/memory/byte_layout.h"
#include "programs/signon/code_list_btrieve.h"
#include "tests/lib/ui/lists/lists_fixture.h"

namespace config_test {

// One entry of a D0 file.
struct D0Entry {
  int index = 0;  // 1 to 200
  std::string name;
  uint8_t flags = 0;
  int32_t id = 0;
  std::string code;
};

// An 8462-byte D0 image: byte 1 first_byte, the flags of unlisted entries
// flag_fill, the entries placed at their index.
inline std::string d0_image(const std::vector<D0Entry>& entries, char first_byte = 'V',
                            char flag_fill = '\0') {
  std::string b(8462, ' ');
  b[0] = first_byte;
  for (int i = 0; i < 200; ++i) {
    b[6001 + static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
    b[6201 + static_cast<size_t>(i)] = flag_fill;
    platform::memory::put_le(b, 6401 + static_cast<size_t>(i) * 4, 0, 4);
  }
  for (const D0Entry& e : entries) {
    const size_t i = static_cast<size_t>(e.index - 1);
    std::string name = e.name;
    name.resize(30, ' ');
    b.replace(1 + i * 30, 30, name);
    b[6201 + i] = static_cast<char>(e.flags);
    platform::memory::put_le(b, 6401 + i * 4, static_cast<uint32_t>(e.id), 4);
    std::string code = e.code;
    code.resize(6, ' ');
    b.replace(7201 + i * 6, 6, code);
  }
  return b;
}

class SignOnTest : public lists_test::ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    std::filesystem::create_directories(root_ / "VELTAX" / "PTPG92");
    std::filesystem::create_directories(root_ / "VELTAX" / "PTDT92");
    const std::pair<int16_t, const char*> fields[] = {
        {17, "NY"},       {18, "PT"}, {20, "1"},      {21, "JRS"},      {50, "VELTAX"},
        {51, "\\PTPG92"}, {52, "C"},  {53, "VELTAX"}, {54, "\\PTDT92"}, {55, "C"}};
    for (const auto& [n, value] : fields) ui_test::set_field(n, value);
    write_control_file();
    programs::signon::InstallCodeListEngine();
  }
  void TearDown() override {
    // Every record-manager file closed, so the next test (another scratch
    // folder under the same DOS names) opens its own.
    for (int16_t t = 1; t <= lib::ui::kCodeLists; ++t) {
      int16_t table = t;
      (void)op(lib::ui::kCLFree, table);
    }
    std::string key;
    int16_t len = 0;
    int16_t no = 0;
    (void)lib::data::BtrieveFar(28, no, nullptr, len, key, 0);
    lib::system::ChainCommon.BtrieveFileTable = {};
    lib::ui::SetCodeListEngine({});
    ListsTest::TearDown();
  }

  void write_host(const std::string& rel, const std::string& bytes) const {
    std::ofstream out(root_ / rel, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // The D0 file of state and pass in the system directory.
  void write_d0(const std::string& state, int pass, const std::string& image) const {
    write_host("VELTAX/PTPG92/PT" + state + "D" + std::to_string(pass) + "32", image);
  }
  // The DC file PTFDDC32 with these installed states and no passwords.
  void write_dc(const std::vector<std::string>& states) const {
    std::string b(1326, ' ');
    for (size_t i = 0; i < states.size(); ++i) b.replace(6 + 2 * i, 2, states[i]);
    write_host("VELTAX/PTPG92/PTFDDC32", b);
  }
};

}  // namespace config_test
