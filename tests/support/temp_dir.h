// A temporary directory removed with its contents when the object goes.
#pragma once

#include <filesystem>

namespace vessari::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The path with a trailing separator, the form program directories take.
    std::filesystem::path dir() const { return m_path / ""; }

private:
    std::filesystem::path m_path;
};

}  // namespace vessari::test
