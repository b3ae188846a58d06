/*
 * Exercises the file-backed registry: RegKey opens, creates, reads and writes keys under HKey
 * roots, with key and value names matched ignoring case. RegistryFile points TESSALY_REGISTRY at a
 * per-test file for the single-store tests; LayeredRegistry also points TESSALY_SYSTEM_REGISTRY at
 * a system-wide file, and there reads look in the user file first and then the system one, while
 * writes, creates and deletes touch the user file alone. A store is text with one section per key
 * and lines of name=TYPE:data, where @ is the default value and a backslash is written doubled.
 * The last test shows which files make the store when the variables are unset.
 */
#include "platform/registry.h"
#include "tempdir/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using testing_support::TempDir;

namespace {
class RegistryFile : public ::testing::Test {
protected:
    // The variable is set before each test and removed after it, so every store file lives and
    // dies with the test's TempDir.
    void SetUp() override { ::setenv("TESSALY_REGISTRY", (dir.host() / "reg.ini").c_str(), 1); }
    void TearDown() override { ::unsetenv("TESSALY_REGISTRY"); }
    TempDir dir;
};
}  // namespace

TEST_F(RegistryFile, ValuesRoundTripThroughTheStore) {
    platform::RegKey key;
    ASSERT_EQ(key.Create(platform::HKey::ClassesRoot, "Word.Application\\CurVer"), platform::kErrorSuccess);
    // An empty value name addresses the key's default value.
    ASSERT_EQ(key.SetString("", "Word.Application.11"), platform::kErrorSuccess);
    ASSERT_EQ(key.SetDword("EditFlags", 0x10000), platform::kErrorSuccess);
    // A newline and a backslash in the data must survive the store's text form unchanged.
    ASSERT_EQ(key.SetString("Odd", "line\nwith \\ backslash"), platform::kErrorSuccess);

    platform::RegKey read;
    // The key path and, below, the value name are given in other case than when written, and still
    // match.
    ASSERT_EQ(read.Open(platform::HKey::ClassesRoot, "WORD.APPLICATION\\curver", platform::RegAccess::Read),
              platform::kErrorSuccess);
    QString s;
    ASSERT_TRUE(read.QueryString("", &s));
    EXPECT_EQ(s, "Word.Application.11");
    std::uint32_t flags = 0;
    ASSERT_TRUE(read.QueryDword("editflags", &flags));
    EXPECT_EQ(flags, 0x10000u);
    ASSERT_TRUE(read.QueryString("Odd", &s));
    EXPECT_EQ(s, "line\nwith \\ backslash");

    // The raw query: UTF-16LE with its NUL; too small a buffer says so.
    std::byte buf[260];
    std::uint32_t type = 0, size = 0;
    ASSERT_EQ(read.QueryValue("", &type, buf, &size), platform::kErrorSuccess);
    EXPECT_EQ(type, platform::REG_SZ);
    // "Word.Application.11" has 19 characters; with the NUL that is 20 UTF-16 units, 40 bytes.
    EXPECT_EQ(size, (19u + 1) * 2);
    // A 10-byte buffer is too small for those 40 bytes, so kErrorMoreData comes back.
    EXPECT_EQ(read.QueryValue("", &type, std::span(buf, 10), &size), platform::kErrorMoreData);
}

TEST_F(RegistryFile, MissingKeysAndValuesAreReported) {
    platform::RegKey key;
    EXPECT_EQ(key.Open(platform::HKey::LocalMachine, "Software\\Orlenvik\\Tessaly", platform::RegAccess::Read),
              platform::kErrorFileNotFound);
    ASSERT_EQ(key.Create(platform::HKey::LocalMachine, "Software\\Orlenvik\\Tessaly"), platform::kErrorSuccess);
    QString s;
    EXPECT_FALSE(key.QueryString("SourcePath", &s));
    std::byte buf[8];
    std::uint32_t size = 0;
    // The type pointer may be null; a missing value is reported as kErrorFileNotFound, like a
    // missing key.
    EXPECT_EQ(key.QueryValue("SourcePath", nullptr, buf, &size), platform::kErrorFileNotFound);
    // A parent of an existing key opens too.
    platform::RegKey parent;
    EXPECT_EQ(parent.Open(platform::HKey::LocalMachine, "Software\\Orlenvik", platform::RegAccess::Read),
              platform::kErrorSuccess);
    // Written through a read-only handle: refused.
    platform::RegKey ro;
    ASSERT_EQ(ro.Open(platform::HKey::LocalMachine, "Software\\Orlenvik\\Tessaly", platform::RegAccess::Read),
              platform::kErrorSuccess);
    // A handle opened for Read refuses writes with kErrorAccessDenied even though the key exists.
    EXPECT_EQ(ro.SetString("SourcePath", "C:\\x\\"), platform::kErrorAccessDenied);
}

// The per-user store over the system-wide one the install step writes.
namespace {

// What an installed machine's system-wide store holds, plus one value a user
// has overridden in his own store.
constexpr std::string_view kSystemStore =
    "[HKEY_LOCAL_MACHINE\\Software\\Orlenvik\\Tessaly]\n"
    "SourcePath=REG_SZ:C:\\\\usr\\\\share\\\\tessaly\\\\\n"
    "[HKEY_CLASSES_ROOT\\Word.Application\\CurVer]\n"
    "@=REG_SZ:Word.Application.11\n"
    "[HKEY_CLASSES_ROOT\\Word.Document\\CurVer]\n"
    "@=REG_SZ:Word.Document.8\n"
    "[HKEY_CLASSES_ROOT\\Word.Document.8]\n"
    "@=REG_SZ:Microsoft Word Document\n";
// The user store overrides the CurVer default with version 9 and holds a CurrentUser value the
// system store does not.
constexpr std::string_view kUserStore =
    "[HKEY_CLASSES_ROOT\\Word.Application\\CurVer]\n"
    "@=REG_SZ:Word.Application.9\n"
    "[HKEY_CURRENT_USER\\Software\\Orlenvik\\Tessaly]\n"
    "Recent=REG_SZ:C:\\\\docs\n";

class LayeredRegistry : public ::testing::Test {
protected:
    // Both store files are written into the TempDir and both variables point at them before each
    // test.
    void SetUp() override {
        system = dir.Write("etc/tessaly/registry.ini", kSystemStore);
        user = dir.Write("home/registry.ini", kUserStore);
        ::setenv("TESSALY_SYSTEM_REGISTRY", system.c_str(), 1);
        ::setenv("TESSALY_REGISTRY", user.c_str(), 1);
    }
    // XDG_CONFIG_HOME is also removed because the last test sets it.
    void TearDown() override {
        ::unsetenv("TESSALY_SYSTEM_REGISTRY");
        ::unsetenv("TESSALY_REGISTRY");
        ::unsetenv("XDG_CONFIG_HOME");
    }
    // A missing key and a missing value both give nullopt, so cases compare against one optional.
    static std::optional<QString> Read(platform::HKey root, const QString& subkey, const QString& name) {
        platform::RegKey key;
        QString value;
        if (key.Open(root, subkey, platform::RegAccess::Read) != platform::kErrorSuccess || !key.QueryString(name, &value))
            return std::nullopt;
        return value;
    }
    // The system file is compared as raw text, so any write to it, even one that keeps the values,
    // is caught.
    std::string SystemBytes() const { return Text(system); }
    static std::string Text(const std::filesystem::path& p) {
        const auto bytes = testing_support::ReadAll(p);
        return {bytes.begin(), bytes.end()};
    }
    TempDir dir;
    std::filesystem::path system, user;
};

struct ReadCase {
    const char* what;
    platform::HKey root;
    const char* subkey;
    const char* name;
    // nullopt means neither store yields the value.
    std::optional<QString> expected;
};

}  // namespace

TEST_F(LayeredRegistry, EachReadSeesTheUsersValueFirstThenTheSystemWideOne) {
    const ReadCase cases[] = {
        {"only the system store has it", platform::HKey::LocalMachine, "Software\\Orlenvik\\Tessaly", "SourcePath",
         QString("C:\\usr\\share\\tessaly\\")},
        {"the user's value hides the system's", platform::HKey::ClassesRoot, "Word.Application\\CurVer", "", QString("Word.Application.9")},
        {"only the user store has it", platform::HKey::CurrentUser, "Software\\Orlenvik\\Tessaly", "Recent", QString("C:\\docs")},
        {"a key of the system store, in other case", platform::HKey::ClassesRoot, "WORD.DOCUMENT\\curver", "", QString("Word.Document.8")},
        {"a value neither store has", platform::HKey::ClassesRoot, "Word.Document.8", "EditFlags", std::nullopt},
        {"a key neither store has", platform::HKey::ClassesRoot, "Word.Document.11", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.root, c.subkey, c.name), c.expected) << c.what;
}

TEST_F(LayeredRegistry, WritesGoToTheUserStoreAndLeaveTheSystemStoreAlone) {
    const std::string before = SystemBytes();
    // The preview marks the installed document class as safe to show.
    platform::RegKey klass;
    // The class key exists only in the system store, yet opening it with AllAccess succeeds
    // because writes go to the user file.
    ASSERT_EQ(klass.Open(platform::HKey::ClassesRoot, "Word.Document.8", platform::RegAccess::AllAccess), platform::kErrorSuccess);
    ASSERT_EQ(klass.SetDword("EditFlags", 0x10000), platform::kErrorSuccess);
    std::uint32_t flags = 0;
    EXPECT_TRUE(klass.QueryDword("EditFlags", &flags));
    EXPECT_EQ(flags, 0x10000u);
    // The DWORD is written as REG_DWORD with eight hex digits, 0x10000 as 0x00010000, in a section
    // of the user file.
    EXPECT_NE(Text(user).find("[HKEY_CLASSES_ROOT\\Word.Document.8]\nEditFlags=REG_DWORD:0x00010000"), std::string::npos);

    // Overriding a system-wide value, and creating a key the system store
    // already has, write nothing there either.
    platform::RegKey install;
    // Creating a key that the system store already has succeeds and writes only to the user file.
    ASSERT_EQ(install.Create(platform::HKey::LocalMachine, "Software\\Orlenvik\\Tessaly"), platform::kErrorSuccess);
    ASSERT_EQ(install.SetString("SourcePath", "D:\\mine\\"), platform::kErrorSuccess);
    EXPECT_EQ(Read(platform::HKey::LocalMachine, "Software\\Orlenvik\\Tessaly", "SourcePath"), QString("D:\\mine\\"));
    EXPECT_EQ(SystemBytes(), before);

    // Removing the override shows the system-wide value again; a value only
    // the system store holds cannot be removed from here.
    EXPECT_EQ(install.DeleteValue("SourcePath"), platform::kErrorSuccess);
    EXPECT_EQ(Read(platform::HKey::LocalMachine, "Software\\Orlenvik\\Tessaly", "SourcePath"), QString("C:\\usr\\share\\tessaly\\"));
    // The second delete finds the value only in the system store and is refused; a value in
    // neither store gives kErrorFileNotFound instead.
    EXPECT_EQ(install.DeleteValue("SourcePath"), platform::kErrorAccessDenied);
    EXPECT_EQ(install.DeleteValue("NoSuchValue"), platform::kErrorFileNotFound);
    EXPECT_EQ(SystemBytes(), before);
}

TEST_F(LayeredRegistry, AUserStoreThatCannotBeWrittenRefusesWritesInsteadOfFallingBack) {
    const std::string before = SystemBytes();
    // The per-user store's folder is a file: nothing can be made there.
    const auto blocked = dir.Write("blocked", std::string_view("not a folder"));
    ::setenv("TESSALY_REGISTRY", (blocked / "registry.ini").c_str(), 1);

    platform::RegKey klass;
    // With the user file unusable, asking for write access fails at Open and Create, before any
    // write is tried, and nothing falls back to the system file.
    EXPECT_EQ(klass.Open(platform::HKey::ClassesRoot, "Word.Document.8", platform::RegAccess::AllAccess), platform::kErrorAccessDenied);
    EXPECT_EQ(klass.Create(platform::HKey::ClassesRoot, "Word.Document.8"), platform::kErrorAccessDenied);
    // Reading still sees the system-wide store.
    EXPECT_EQ(Read(platform::HKey::ClassesRoot, "Word.Application\\CurVer", ""), QString("Word.Application.11"));
    EXPECT_EQ(SystemBytes(), before);
}

TEST_F(LayeredRegistry, WhichFilesMakeTheStore) {
    // A test's own store alone: the machine's installed store stays out.
    ::unsetenv("TESSALY_SYSTEM_REGISTRY");
    // With only TESSALY_REGISTRY set there is no system file at all, so the installed SourcePath
    // is not seen.
    EXPECT_FALSE(platform::SystemRegistryFilePath());
    EXPECT_EQ(Read(platform::HKey::LocalMachine, "Software\\Orlenvik\\Tessaly", "SourcePath"), std::nullopt);

    // A person's session: the per-user store under XDG_CONFIG_HOME over the
    // installed one, which is an absolute path.
    ::unsetenv("TESSALY_REGISTRY");
    // With both variables unset a default system file is named, and it is an absolute path.
    ASSERT_TRUE(platform::SystemRegistryFilePath());
    EXPECT_TRUE(platform::SystemRegistryFilePath()->is_absolute());
    ::setenv("XDG_CONFIG_HOME", (dir.host() / "config").c_str(), 1);
    ::setenv("TESSALY_SYSTEM_REGISTRY", system.c_str(), 1);
    // Without TESSALY_REGISTRY the user file is tessaly/registry.ini under XDG_CONFIG_HOME.
    EXPECT_EQ(platform::RegistryFilePath(), dir.host() / "config" / "tessaly" / "registry.ini");
    platform::RegKey curVer;
    ASSERT_EQ(curVer.Create(platform::HKey::ClassesRoot, "Word.Application\\CurVer"), platform::kErrorSuccess);
    ASSERT_EQ(curVer.SetString("", "Word.Application.10"), platform::kErrorSuccess);
    // The new user file does not hold kUserStore's version 9, so the value just written hides the
    // system's version 11, while the system SourcePath still shows through.
    EXPECT_EQ(Read(platform::HKey::ClassesRoot, "Word.Application\\CurVer", ""), QString("Word.Application.10"));
    EXPECT_EQ(Read(platform::HKey::LocalMachine, "Software\\Orlenvik\\Tessaly", "SourcePath"), QString("C:\\usr\\share\\tessaly\\"));
}
