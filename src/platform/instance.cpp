#include "platform/instance.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <optional>
#include <unistd.h>

namespace platform {
namespace {

// Field 22 of /proc/<pid>/stat; the fields are counted after the command
// name, which is in parentheses and may itself hold blanks and ')'.
std::optional<qulonglong> StartTicks(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // After ") " come field 3 (state) onwards; the start time is field 22.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    constexpr qsizetype kStartField = 22 - 3;
    if (fields.size() <= kStartField)
        return std::nullopt;
    bool ok = false;
    const qulonglong ticks = fields[kStartField].toULongLong(&ok);
    return ok ? std::optional(ticks) : std::nullopt;
}

bool ProcessExists(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

QString InstanceTagOf(pid_t pid) {
    const auto ticks = StartTicks(pid);
    return ticks ? QStringLiteral("%1_%2").arg(pid).arg(*ticks) : QString();
}

QString ThisInstanceTag() {
    static const QString tag = InstanceTagOf(::getpid());
    return tag;
}

pid_t InstanceTagPid(const QString& tag) {
    const QStringList parts = tag.split(QLatin1Char('_'));
    bool ok = false;
    const int pid = parts[0].toInt(&ok);
    if (!ok || pid <= 0 || parts.size() > 2)
        return -1;
    if (parts.size() == 2)
        parts[1].toULongLong(&ok);
    return ok ? static_cast<pid_t>(pid) : -1;
}

bool InstanceRunning(const QString& tag) {
    const pid_t pid = InstanceTagPid(tag);
    if (!ProcessExists(pid))
        return false;
    if (!tag.contains(QLatin1Char('_')))
        return true;
    const auto ticks = StartTicks(pid);
    // A process that cannot be looked at is taken to be the one named.
    return !ticks || *ticks == tag.section(QLatin1Char('_'), 1).toULongLong();
}

}  // namespace platform
