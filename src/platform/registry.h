#pragma once
// A file-backed registry with the Windows keys, value names and types the
// program uses. The store is a human-readable text file:
//
//   [HKEY_CLASSES_ROOT\Word.Application\CurVer]
//   @=REG_SZ:Word.Application.11
//   EditFlags=REG_DWORD:0x00010000
//
// "@" is the key's default value. Key and value names compare ignoring
// case.
//
// Two files make up the store, as HKEY_CLASSES_ROOT merges the machine's and
// the user's classes on Windows:
//   - the per-user store, $TESSALY_REGISTRY, else
//     $XDG_CONFIG_HOME/tessaly/registry.ini (~/.config when unset): every
//     write goes here, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT included;
//   - the system-wide store written by the install step
//     (<sysconfdir>/tessaly/registry.ini: /usr/local/etc for a default
//     `cmake --install`, /etc for the package), read by every user's
//     programs and never written by them. $TESSALY_SYSTEM_REGISTRY names
//     another file; a set $TESSALY_REGISTRY alone leaves it out, so a test's
//     store is all the test sees.
// A key exists when either file has it; a value of the per-user store hides
// the system-wide value of the same name.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace platform {

enum class HKey { ClassesRoot, CurrentUser, LocalMachine };
enum class RegAccess { Read, AllAccess };

// Win32 error codes, as the registry calls return them.
constexpr long kErrorSuccess = 0;
constexpr long kErrorFileNotFound = 2;
constexpr long kErrorAccessDenied = 5;
constexpr long kErrorInvalidData = 13;
constexpr long kErrorMoreData = 234;

constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_DWORD = 4;

// The per-user store, where every write goes.
std::filesystem::path RegistryFilePath();
// The system-wide store, or nullopt when none is read (see above).
std::optional<std::filesystem::path> SystemRegistryFilePath();
QString RootName(HKey root);

class RegKey {
public:
    RegKey() = default;
    // Opens an existing key. AllAccess also needs the per-user store to be
    // writable (a key only the system-wide store holds opens too: its new
    // values go into the per-user store).
    long Open(HKey root, const QString& subkey, RegAccess access);
    // Opens the key, creating it in the per-user store when neither store
    // has it.
    long Create(HKey root, const QString& subkey);
    void Close();
    bool IsOpen() const { return m_open; }

    // RegQueryValueEx: `data` receives the value (REG_SZ as UTF-16LE with
    // its terminating NUL, REG_DWORD as 4 little-endian bytes); `size` is
    // set to the bytes needed. kErrorMoreData when `data` is too small.
    long QueryValue(const QString& name, std::uint32_t* type, std::span<std::byte> data, std::uint32_t* size) const;
    // Convenience reads; false when missing or of another type.
    bool QueryString(const QString& name, QString* value) const;
    bool QueryDword(const QString& name, std::uint32_t* value) const;

    long SetString(const QString& name, const QString& value);
    long SetDword(const QString& name, std::uint32_t value);
    // Removes the per-user value (a system-wide value of that name shows
    // again); a value only the system-wide store holds cannot be removed
    // from a user's program: kErrorAccessDenied, nothing changed.
    long DeleteValue(const QString& name);

private:
    QString m_keyPath;  // "HKEY_CLASSES_ROOT\Word.Application\CurVer"
    bool m_open = false;
    bool m_writable = false;
};

}  // namespace platform
