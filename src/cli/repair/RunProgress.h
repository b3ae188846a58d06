#pragma once
// What a run tells the person while it works: one line per file on the
// progress stream and, when standard error is a terminal, a status line
// there (files done of total, rate, time left) that every message clears
// before it is written. It also keeps the messages each file showed, for
// its report record.
#include "FileOutcome.h"
#include "platform/messagebox.h"

#include <QElapsedTimer>
#include <cstdio>

namespace repair_cli {

enum class StatusLine { Off, OnTerminal };
// Messages go on to the sink that was in place (Show), or are only kept
// (Keep: a worker hands them to the run that started it).
enum class Messages { Show, Keep };

class RunProgress : public platform::MessageSink {
public:
    RunProgress(std::FILE* lines, int total, StatusLine status, Messages messages = Messages::Show);
    ~RunProgress() override;
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    // Prints the file's progress line ("[done/total] SOURCE: OUTCOME") and
    // redraws the status line.
    void FileDone(const FileOutcome& outcome);
    // The messages shown since the last call.
    QStringList TakeMessages();
    // Shows a message another process kept for this run.
    void Relay(const QString& text);

    platform::MbResult Show(const platform::MessageBoxRequest& request) override;

private:
    void ClearStatus();
    void DrawStatus();

    std::FILE* m_lines;
    int m_total;
    int m_done = 0;
    bool m_status;
    Messages m_messages;
    bool m_statusShown = false;
    QStringList m_kept;
    QElapsedTimer m_clock;
    platform::MessageSink* m_previous;
};

// "1:05", "12:00:09".
QString Duration(double seconds);

}  // namespace repair_cli
