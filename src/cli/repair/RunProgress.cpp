/*
 * Reports a run's progress and takes over message boxes while the object lives: the constructor
 * installs it as the message sink and the destructor puts the previous sink back. Each finished
 * file prints one line, and every write clears the status line first and draws it again
 * afterwards, so a file line or a message never lands in the middle of it.
 */
#include "RunProgress.h"

#include "app/StringTable.h"

#include <cmath>
#include <unistd.h>

namespace repair_cli {

QString Duration(double seconds) {
    // Rounded to whole seconds, with negatives taken as 0: 3909 s gives "1:05:09", and 65 s gives
    // "1:05".
    const long s = std::lround(std::max(0.0, seconds));
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

RunProgress::RunProgress(std::FILE* lines, int total, StatusLine status, Messages messages)
    : m_lines(lines), m_total(total), m_status(status == StatusLine::OnTerminal && ::isatty(STDERR_FILENO)),
      m_messages(messages), m_previous(platform::SetMessageSink(this)) {
    m_clock.start();
    DrawStatus();
}

RunProgress::~RunProgress() {
    ClearStatus();
    platform::SetMessageSink(m_previous);
}

void RunProgress::FileDone(const FileOutcome& outcome) {
    ++m_done;
    ClearStatus();
    std::fprintf(m_lines, "[%d/%d] %s: %s\n", m_done, m_total, qPrintable(outcome.source), qPrintable(OutcomeText(outcome)));
    std::fflush(m_lines);
    DrawStatus();
}

// Leaves the kept list empty, so each call returns only the messages since the previous call.
QStringList RunProgress::TakeMessages() { return std::exchange(m_kept, {}); }

void RunProgress::Relay(const QString& text) {
    platform::MessageBox(text, app::LoadString(app::IDS_CAPTION), platform::MbIcon::Warning);
}

platform::MbResult RunProgress::Show(const platform::MessageBoxRequest& request) {
    // Every message is kept for the report, whether it is shown or not.
    m_kept << request.text;
    if (m_messages == Messages::Keep)
        return platform::DefaultAnswer(request.buttons);
    ClearStatus();
    platform::StderrMessageSink standardError;
    // With no earlier sink, the message goes to standard error.
    const platform::MbResult answer = (m_previous ? m_previous : &standardError)->Show(request);
    DrawStatus();
    return answer;
}

void RunProgress::ClearStatus() {
    if (!m_statusShown)
        return;
    // A carriage return and erase-to-end-of-line wipe the status line in place.
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_statusShown = false;
}

void RunProgress::DrawStatus() {
    if (!m_status)
        return;
    const double elapsed = m_clock.elapsed() / 1000.0;
    QString line = QStringLiteral("%1/%2 files").arg(m_done).arg(m_total);
    // Rate and time left, for example: 10 of 40 files done in 20 s gives 0.50 files/s and 30 / 0.5
    // = 60 s, shown as "1:00".
    if (m_done > 0 && elapsed > 0) {
        const double rate = m_done / elapsed;
        line += QStringLiteral(", %1 files/s, %2 left").arg(rate, 0, 'f', 2).arg(Duration((m_total - m_done) / rate));
    }
    std::fprintf(stderr, "\r\033[K%s", qPrintable(line));
    std::fflush(stderr);
    m_statusShown = true;
}

}  // namespace repair_cli
