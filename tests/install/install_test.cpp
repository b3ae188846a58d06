// `cmake --install` of this build into a temporary prefix: what lands where,
// what the installed registry store tells the programs, and the installed
// programs run from there with no store of a test's own.
#include "platform/paths.h"
#include "platform/registry.h"
#include "tempdir/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Installs into <temp>/prefix. The default component names every install
// rule of the build; installing it alone keeps the build's own
// install_manifest.txt (which `uninstall` reads) as the last real install left it.
class InstallTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RunCMake({"--install", TESSALY_BINARY_DIR, "--prefix", Host(prefix), "--component", "Unspecified"}));
        // The programs read the installed store as if it were the machine's;
        // the per-user store is empty.
        ::setenv("TESSALY_SYSTEM_REGISTRY", (prefix / "etc/tessaly/registry.ini").c_str(), 1);
        ::setenv("TESSALY_REGISTRY", (dir.host() / "home/registry.ini").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TESSALY_SYSTEM_REGISTRY");
        ::unsetenv("TESSALY_REGISTRY");
    }
    static QString Host(const fs::path& p) { return QString::fromStdString(p.string()); }
    // cmake with these arguments, staged under `destdir` when one is given.
    static ::testing::AssertionResult RunCMake(const QStringList& args, const fs::path& destdir = {}) {
        QProcess cmake;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!destdir.empty())
            env.insert("DESTDIR", Host(destdir));
        cmake.setProcessEnvironment(env);
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(TESSALY_CMAKE_COMMAND, args);
        if (!cmake.waitForFinished(120000) || cmake.exitStatus() != QProcess::NormalExit || cmake.exitCode() != 0)
            return ::testing::AssertionFailure() << "cmake " << args.join(' ').toStdString() << ": " << cmake.readAll().toStdString();
        return ::testing::AssertionSuccess();
    }
    static std::optional<QString> Read(platform::HKey root, const QString& subkey, const QString& name = {}) {
        platform::RegKey key;
        QString value;
        if (key.Open(root, subkey, platform::RegAccess::Read) != platform::kErrorSuccess || !key.QueryString(name, &value))
            return std::nullopt;
        return value;
    }
    // Runs an installed program from an unrelated folder with the test's
    // environment; returns its exit status.
    int RunInstalled(const char* program, const QStringList& args, QByteArray* output = nullptr) const {
        QProcess p;
        p.setWorkingDirectory(Host(dir.host()));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Host(prefix / "bin" / program), args);
        EXPECT_TRUE(p.waitForFinished(300000)) << program;
        if (output)
            *output = p.readAll();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    TempDir dir;
    fs::path prefix = dir.host() / "prefix";
};

}  // namespace

TEST_F(InstallTree, PutsProgramsPagesDesktopEntryIconsAndStoreInPlace) {
    std::vector<const char*> expected = {
        "bin/tessaly-repair",
        "bin/tessaly-inspect",
        "share/tessaly/help/index.html",
        "share/tessaly/help/help.css",
        "share/tessaly/icons/tessaly.svg",
        "share/applications/tessaly.desktop",
        "share/icons/hicolor/scalable/apps/tessaly.svg",
        "share/icons/hicolor/48x48/apps/tessaly.png",
        "etc/tessaly/registry.ini",
    };
    if (TESSALY_INSTALL_HAS_SHELL)
        expected.push_back("bin/tessaly");
    if (fs::exists(fs::path(TESSALY_SOURCE_DIR) / "res/first.htm"))
        expected.push_back("share/tessaly/first.htm");
    for (const char* relative : expected)
        EXPECT_TRUE(fs::is_regular_file(prefix / relative)) << relative;
    for (const char* program : {"bin/tessaly-repair", "bin/tessaly-inspect"})
        EXPECT_NE(fs::status(prefix / program).permissions() & fs::perms::others_exec, fs::perms::none) << program;
}

TEST_F(InstallTree, EveryPageReferenceOfTheHelpResolvesInTheInstalledFolder) {
    const fs::path help = prefix / "share/tessaly/help";
    QFile index(Host(help / "index.html"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(index.readAll());
    static const QRegularExpression reference(R"re((?:href|src)="([^"#:]+)(?:#[^"]*)?")re");
    int checked = 0;
    for (auto it = reference.globalMatch(page); it.hasNext(); ++checked) {
        const QString target = it.next().captured(1);
        EXPECT_TRUE(fs::exists(help / target.toStdString())) << target.toStdString();
    }
    EXPECT_GT(checked, 0);
    // Anchors within the page name sections that exist.
    static const QRegularExpression anchor(R"re(href="#([^"]+)")re");
    for (auto it = anchor.globalMatch(page); it.hasNext();) {
        const QString id = it.next().captured(1);
        EXPECT_TRUE(page.contains(QStringLiteral("id=\"%1\"").arg(id))) << id.toStdString();
    }
}

TEST_F(InstallTree, TheStoreNamesTheInstallationFolderAndTheWordServer) {
    // SourcePath is a program path ending in a backslash; the program appends
    // the page names to it directly.
    const auto source = Read(platform::HKey::LocalMachine, "Software\\Orlenvik\\Tessaly", "SourcePath");
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->endsWith('\\')) << source->toStdString();
    const auto helpPage = platform::ToHostPath(*source + "help\\index.html");
    ASSERT_TRUE(helpPage);
    EXPECT_TRUE(fs::equivalent(*helpPage, prefix / "share/tessaly/help/index.html")) << helpPage->string();

    const auto application = Read(platform::HKey::ClassesRoot, "Word.Application\\CurVer");
    const auto document = Read(platform::HKey::ClassesRoot, "Word.Document\\CurVer");
    if (!TESSALY_INSTALL_HAS_OFFICE) {
        EXPECT_FALSE(application);
        EXPECT_FALSE(document);
        return;
    }
    EXPECT_EQ(application, QString("Word.Application.11"));
    ASSERT_TRUE(document);
    // The preview marks the class the document key names as safe to show:
    // the class key is there, and the write lands in the user's store.
    platform::RegKey klass;
    ASSERT_EQ(klass.Open(platform::HKey::ClassesRoot, *document, platform::RegAccess::AllAccess), platform::kErrorSuccess);
    EXPECT_EQ(klass.SetDword("EditFlags", 0x10000), platform::kErrorSuccess);
    EXPECT_TRUE(fs::exists(dir.host() / "home/registry.ini"));
}

TEST_F(InstallTree, InstalledProgramsRunFromAnyFolder) {
    QByteArray output;
    EXPECT_EQ(RunInstalled("tessaly-repair", {"--help"}, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.startsWith("Usage: tessaly-repair")) << output.toStdString();
    const QString sample = QString(TESSALY_SOURCE_DIR) + "/samples/tessaly-sample.doc";
    EXPECT_EQ(RunInstalled("tessaly-inspect", {"--text", sample}, &output), 0) << output.toStdString();
    EXPECT_FALSE(output.trimmed().isEmpty());
}

TEST_F(InstallTree, UninstallLeavesNoFileOfOurs) {
    struct Case {
        const char* what;
        fs::path destdir;   // empty: none
        fs::path prefix;
        fs::path landed;    // where the prefix's files are written
    };
    const Case cases[] = {
        {"installed into a prefix", {}, prefix, prefix},
        {"staged under DESTDIR, as a package is", dir.host() / "stage", "/opt/tessaly-staged", dir.host() / "stage/opt/tessaly-staged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(RunCMake({"--install", TESSALY_BINARY_DIR, "--prefix", Host(c.prefix), "--component", "Unspecified"}, c.destdir));
        ASSERT_TRUE(fs::exists(c.landed / "etc/tessaly/registry.ini"));
        ASSERT_TRUE(RunCMake({"-DMANIFEST=" TESSALY_BINARY_DIR "/install_manifest_Unspecified.txt", "-P",
                              TESSALY_SOURCE_DIR "/cmake/Uninstall.cmake"},
                             c.destdir));
        // Only the prefix's own folders stay (bin, etc, share), empty.
        for (const auto& entry : fs::recursive_directory_iterator(c.destdir.empty() ? c.landed : c.destdir)) {
            EXPECT_TRUE(entry.is_directory()) << entry.path();
            if (entry.path().parent_path() == c.landed) {
                EXPECT_TRUE(fs::is_empty(entry.path())) << entry.path();
            }
        }
    }
}

// The installed tessaly-repair repairs a damaged document with nothing but
// the installed store: no variable names a Word version.
TEST_F(InstallTree, OfficeInstalledRepairFindsTheWordServerThroughTheInstalledStore) {
    ::setenv("XDG_CACHE_HOME", (dir.host() / "cache").c_str(), 1);
    ::setenv("TMPDIR", (dir.host() / "tmp").c_str(), 1);
    fs::create_directories(dir.host() / "tmp");
    auto bytes = testing_support::ReadAll(fs::path(TESSALY_SOURCE_DIR) / "samples/tessaly-sample.doc");
    ASSERT_GT(bytes.size(), 8u);
    std::fill_n(bytes.begin(), 8, std::uint8_t{0});  // lost compound-file signature
    const fs::path damaged = dir.Write("docs/lost-signature.doc", bytes);

    QByteArray output;
    const int status = RunInstalled("tessaly-repair", {Host(damaged)}, &output);
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(status, 0) << output.toStdString();
    EXPECT_FALSE(output.contains("Error in loading MS Word.")) << output.toStdString();
    EXPECT_TRUE(fs::is_regular_file(dir.host() / "docs/Recovered_LOST-SIGNATURE.DOC")) << output.toStdString();
}
