/*
 * Turns the end of one file's repair into a FileOutcome and converts it to and from the text forms
 * the repair command uses. OutcomeOfRepair reads the application object right after a repair, and
 * NotReached stands for a file the run never got to. ToJsonLine and FromJsonLine turn an outcome
 * into one compact JSON line and back, so a worker process can hand it to its parent run. Both
 * directions use the same name tables, so each name written is one that can be read back.
 * OutcomeText gives the short line used for progress.
 */
#include "FileOutcome.h"

#include "app/StringTable.h"
#include "platform/paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace repair_cli {
namespace {

// Pairs each result with its name. ToJsonLine and FromJsonLine walk this same table, so a result
// written as a name always reads back as the same result.
struct Named {
    FileResult result;
    const char* name;
};
constexpr Named kResults[] = {
    {FileResult::Repaired, "repaired"}, {FileResult::NotRepaired, "not repaired"}, {FileResult::Stopped, "stopped"}};

// Pairs each road with its name. RepairRoad::None has no entry here, so ToJsonLine leaves it as
// null and FromJsonLine leaves an unknown or null road as None.
struct NamedRoad {
    RepairRoad road;
    const char* name;
};
constexpr NamedRoad kRoads[] = {{RepairRoad::OpenAndResave, "open-and-resave"}, {RepairRoad::Rebuild, "rebuild"}};

// An empty string becomes JSON null. FromJsonLine's toString turns null back into "", so an empty
// field survives the round trip unchanged.
QJsonValue OrNull(const QString& s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); }

}  // namespace

QString HostPathOf(const QString& programPath) {
    if (programPath.isEmpty())
        return {};
    const auto host = platform::ToHostPath(programPath);
    // A program path that maps to no host path is kept as it is rather than dropped.
    return host ? QString::fromStdString(host->string()) : programPath;
}

FileOutcome OutcomeOfRepair(const CRecoveryApp& app, int index, const QString& source, bool repaired) {
    FileOutcome o;
    o.index = index;
    o.source = HostPathOf(source);
    o.result = repaired ? FileResult::Repaired : FileResult::NotRepaired;
    // The output path follows the format setting: the text path when saving as text, the Word path
    // otherwise. A failed file gets the application's failure report instead, so exactly one of
    // output and error is filled.
    if (repaired)
        o.output = HostPathOf(app.m_bSaveAsText ? app.m_strTextOutputPath : app.m_strWordOutputPath);
    else
        o.error = app.FailureReport();
    o.road = app.m_account.road;
    o.rebuiltContainer = app.m_account.rebuiltContainer;
    o.textSource = app.m_account.textSource;
    o.defects = app.m_account.defects;
    // The timer counts milliseconds, so 2500 ms gives 2.5. A timer that was never started gives 0.
    o.seconds = app.m_account.timer.isValid() ? app.m_account.timer.elapsed() / 1000.0 : 0.0;
    return o;
}

FileOutcome NotReached(int index, const QString& source) {
    FileOutcome o;
    o.index = index;
    o.source = HostPathOf(source);
    // A stopped file has no road, output or timing, only the aborted message as its error.
    o.result = FileResult::Stopped;
    o.error = app::LoadString(app::IDS_PROCESS_ABORTED);
    return o;
}

QByteArray ToJsonLine(const FileOutcome& o) {
    QJsonObject json;
    json["index"] = o.index;
    json["source"] = o.source;
    json["output"] = OrNull(o.output);
    for (const Named& n : kResults)
        if (n.result == o.result)
            json["result"] = QString::fromLatin1(n.name);
    // Set to null first, so an outcome whose road is None, which has no table entry, still carries
    // the key.
    json["road"] = QJsonValue();
    for (const NamedRoad& r : kRoads)
        if (r.road == o.road)
            json["road"] = QString::fromLatin1(r.name);
    json["rebuilt_container"] = o.rebuiltContainer;
    json["text_source"] = OrNull(o.textSource);
    QJsonArray defects;
    for (const RepairAccount::Defect& d : o.defects)
        defects.append(QJsonObject{{"level", d.level}, {"text", d.text}});
    json["defects"] = defects;
    json["seconds"] = o.seconds;
    json["error"] = OrNull(o.error);
    json["messages"] = QJsonArray::fromStringList(o.messages);
    // The compact form has no line breaks, so the caller can append '\n' and each outcome stays
    // exactly one line.
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

std::optional<FileOutcome> FromJsonLine(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    // Any line that is not a JSON object is refused, so other output mixed into the stream is not
    // taken for an outcome.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject json = doc.object();
    FileOutcome o;
    o.index = json["index"].toInt();
    o.source = json["source"].toString();
    o.output = json["output"].toString();
    bool known = false;
    for (const Named& n : kResults)
        if (json["result"].toString() == QLatin1String(n.name)) {
            o.result = n.result;
            known = true;
        }
    // An unknown result name, or an index below 1, means the line is no outcome. A missing "index"
    // reads as 0 and is refused this way. Every other field that is missing keeps its default.
    if (!known || o.index <= 0)
        return std::nullopt;
    for (const NamedRoad& r : kRoads)
        if (json["road"].toString() == QLatin1String(r.name))
            o.road = r.road;
    o.rebuiltContainer = json["rebuilt_container"].toBool();
    o.textSource = json["text_source"].toString();
    for (const QJsonValue& d : json["defects"].toArray())
        o.defects.push_back({d["level"].toString(), d["text"].toString()});
    o.seconds = json["seconds"].toDouble();
    o.error = json["error"].toString();
    for (const QJsonValue& m : json["messages"].toArray())
        o.messages << m.toString();
    return o;
}

namespace {

// How a repaired file came back, after the name written.
QString RoadNote(const FileOutcome& o) {
    switch (o.road) {
    case RepairRoad::OpenAndResave:
        return o.rebuiltContainer ? QStringLiteral(" (opened and re-saved from a rebuilt container)")
                                  : QStringLiteral(" (opened and re-saved)");
    case RepairRoad::Rebuild: return QStringLiteral(" (rebuilt from the recovered text)");
    case RepairRoad::None: break;
    }
    return {};
}

}  // namespace

// For example, a repaired file gives "repaired -> OUTPUT (opened and re-saved)", and a failed one
// gives "not repaired: " followed by its error.
QString OutcomeText(const FileOutcome& o) {
    return o.result == FileResult::Repaired ? QStringLiteral("repaired -> %1%2").arg(o.output, RoadNote(o))
                                            : QStringLiteral("not repaired: %1").arg(o.error);
}

}  // namespace repair_cli
