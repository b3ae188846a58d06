/*
 * Queues renders on a private one-thread pool and reports each result on the owner's thread
 * through a watcher.
 */
#include "shell/view/RenderJobs.h"

#include "wordserver/DocumentRender.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

CRenderJobs::CRenderJobs(QObject* parent) : QObject(parent) { m_pool.setMaxThreadCount(1); }

// Blocks until any queued or running render ends.
CRenderJobs::~CRenderJobs() { m_pool.waitForDone(); }

void CRenderJobs::Start(const QString& document, const QString& pdf) {
    auto* watcher = new QFutureWatcher<wordserver::RenderOutcome>(this);
    // A failure with no cause gets a fixed one, so cause is never empty when rendered is false.
    connect(watcher, &QFutureWatcher<wordserver::RenderOutcome>::finished, this, [this, watcher, document, pdf] {
        --m_running;
        const wordserver::RenderOutcome outcome = watcher->result();
        watcher->deleteLater();
        emit Finished(document, pdf, outcome.rendered,
                      outcome.rendered || !outcome.cause.isEmpty() ? outcome.cause
                                                                   : QStringLiteral("the office gave no reason"));
    });
    ++m_running;
    watcher->setFuture(QtConcurrent::run(&m_pool, [document, pdf] {
        return wordserver::RenderToPdf(document.toStdString(), pdf.toStdString());
    }));
}
