#pragma once
// What became of one file of a run: the progress line, the summary and the
// --report record are all made from it, and a worker process hands it to
// the run that started it as one line of JSON.
#include "app/RecoveryApp.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace repair_cli {

enum class FileResult { Repaired, NotRepaired, Stopped };

struct FileOutcome {
    int index = 0;       // the file's place in the run, from 1
    QString source;      // host path
    QString output;      // host path of what was written; "" when nothing was
    FileResult result = FileResult::NotRepaired;
    RepairRoad road = RepairRoad::None;
    bool rebuiltContainer = false;  // re-saved from a container the engine rebuilt
    QString textSource;  // "" when the engine read no text
    QList<RepairAccount::Defect> defects;
    double seconds = 0;
    QString error;        // why it was not repaired; "" when it was
    QStringList messages;  // the messages the repair showed, in order
    bool operator==(const FileOutcome&) const = default;
};

// The outcome of the repair that just ended, from the application object.
FileOutcome OutcomeOfRepair(const CRecoveryApp& app, int index, const QString& source, bool repaired);
// A file the run did not reach because it was stopped.
FileOutcome NotReached(int index, const QString& source);

// One line of JSON, without the line end.
QByteArray ToJsonLine(const FileOutcome& outcome);
// nullopt when the line is no outcome.
std::optional<FileOutcome> FromJsonLine(const QByteArray& line);

// "repaired -> OUTPUT (how it came back)" or "not repaired: WHY".
QString OutcomeText(const FileOutcome& outcome);

// Host path of a program path (the path itself when it maps to none).
QString HostPathOf(const QString& programPath);

}  // namespace repair_cli
