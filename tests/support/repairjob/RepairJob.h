#pragma once
// A repair job in a temporary folder: the application object set up for
// one source, plenty of free space, message boxes recorded, and the strict
// Word server of one version. The engine is the real one.
#include "RecordingWordServer.h"
#include "app/RecoveryApp.h"
#include "app/StringTable.h"
#include "docbuilder/DocBuilder.h"
#include "engine/DocRecover.h"
#include "platform/fileops.h"
#include "platform/messagebox.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>

namespace repair_test {

using automation::WordVersion;

inline std::string VersionName(WordVersion v) { return automation::WordVersionName(v).toStdString(); }

inline QByteArray AsQByteArray(const testdoc::Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// The smallest source whose File Information Block at 512 is valid and
// whose text extracts ("Hello\r").
inline QByteArray GoodSource() { return AsQByteArray(testdoc::GoodSource()); }

// FIB at 512 cleared: invalid, and no text can be found at all.
inline QByteArray DamagedSource() { return AsQByteArray(testdoc::DamagedSource()); }

// The message of a Word that the recording server refuses to start, with
// the server's reason after the program's text.
inline QString WordCannotStartMessage() {
    return app::LoadString(app::IDS_WORD_LOAD_ERROR) + QStringLiteral(" (Word cannot be started)");
}

// The full-destination message says how much is needed and free.
inline bool IsDestinationFullMessage(const QStringList& texts) {
    return texts.size() == 1 && texts[0].startsWith(app::LoadString(app::IDS_DESTINATION_FULL) + " (") &&
           texts[0].contains("are free");
}

// Random bytes from a seed: no document at all.
inline QByteArray RandomBytes(unsigned seed, int size) {
    std::mt19937 gen(seed);
    QByteArray b(size, '\0');
    for (char& c : b)
        c = static_cast<char>(gen());
    return b;
}

class RepairJob {
public:
    explicit RepairJob(WordVersion version, const QString& outputFolderName = QStringLiteral("OUT"),
                       const QString& outputName = QStringLiteral("Recovered_REPORT.DOC"))
        : server(version),
          freeSpace([](const QString&) -> std::optional<std::uint64_t> { return std::uint64_t{1} << 40; }) {
        ResetTheApp();
        QDir(dir.path()).mkpath(QStringLiteral("SRC"));
        QDir(dir.path()).mkpath(outputFolderName);
        QDir(dir.path()).mkpath(QStringLiteral("WORK"));
        root = platform::ToProgramPath(dir.path().toStdString());
        CRecoveryApp& app = TheApp();
        app.m_strSourcePath = root + "\\SRC\\REPORT.DOC";
        app.m_strOutputFolder = root + "\\" + outputFolderName;
        app.m_strWordOutputPath = app.m_strOutputFolder + "\\" + outputName;
        app.m_strProgramFolder = root + "\\";
        app.m_strTempFolder = root + "\\WORK";
        app.m_bToOriginalFolder = TRUE;
        WriteSource(GoodSource());
    }
    ~RepairJob() { ResetTheApp(); }

    void WriteSource(const QByteArray& bytes) { WriteHost(dir.filePath("SRC/REPORT.DOC"), bytes); }
    static void WriteHost(const QString& hostPath, const QByteArray& bytes) {
        QFile f(hostPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The engine object with its source open.
    std::unique_ptr<CDocRecover> OpenEngine() {
        auto e = std::make_unique<CDocRecover>();
        EXPECT_EQ(e->OpenSource(), 1);
        return e;
    }
    // Host files of a folder below the job's root, by name.
    QStringList Files(const QString& folder) const {
        return QDir(dir.filePath(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QByteArray ReadHost(const QString& relative) const {
        QFile f(dir.filePath(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString root;  // program path of dir
    recording_server::RecordingWordServer server;
    platform::RecordingMessageSink messages;
    platform::ScopedFreeSpaceOverride freeSpace;
};

// No exception escapes, every server object is released, and the routine's
// Word was told to quit (or never started).
inline void ExpectWordEnded(const recording_server::RecordingWordServer& server) {
    EXPECT_EQ(server.LiveObjects(), 0u);
    for (int i = 1; i <= server.Instances(); ++i)
        EXPECT_TRUE(server.HasQuit(i)) << "instance " << i;
}

}  // namespace repair_test
