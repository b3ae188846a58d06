#pragma once
// Renders Word-format files to PDF away from the window's thread, one at a
// time, through the Word server's render office; each result comes back to
// the window's thread as a signal.
#include <QObject>
#include <QString>
#include <QThreadPool>

class CRenderJobs : public QObject {
    Q_OBJECT
public:
    explicit CRenderJobs(QObject* parent = nullptr);
    // Waits for a render still running (EndRenderOffice makes it fail fast).
    ~CRenderJobs() override;

    // Host paths.
    void Start(const QString& document, const QString& pdf);
    bool Busy() const { return m_running > 0; }

signals:
    // `cause` says why when the PDF was not written.
    void Finished(const QString& document, const QString& pdf, bool rendered, const QString& cause);

private:
    QThreadPool m_pool;
    int m_running = 0;
};
