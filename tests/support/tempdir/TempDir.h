#pragma once
// A fresh folder for one test, removed with everything in it afterwards,
// and the program-path view of it.
#include <QString>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& host() const { return m_path; }
    // Program path of the folder (no trailing backslash) or of an entry in it
    // (`relative` separates its parts with '\' or '/').
    QString program(std::string_view relative = {}) const;
    std::filesystem::path Write(std::string_view relative, const std::vector<std::uint8_t>& bytes) const;
    std::filesystem::path Write(std::string_view relative, std::string_view text) const;

private:
    std::filesystem::path m_path;
};

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path);

// Makes a folder refuse new files for as long as it lives, also for root:
// the immutable attribute when the process may set it (root on ext4 and
// the like), else the write bits taken away. Usable() is false when neither
// works on this file system.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool Usable() const { return m_usable; }

private:
    std::filesystem::path m_folder;
    bool m_immutable = false;
    bool m_usable = false;
};

}  // namespace testing_support
