// Temporary directories for tests.
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vessari::test {

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the created directory's
    // path.
    std::string pattern = (std::filesystem::temp_directory_path() / "vessari-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

}  // namespace vessari::test
