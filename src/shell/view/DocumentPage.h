#pragma once
// The page of the pane that shows a document rendered to PDF: the pages one
// below the other, fitted to the pane's width, with a bar to go to the
// previous or next page and to zoom out, zoom in or fit the width again.
#include <QPdfView>
#include <QWidget>

#include <optional>

class QLabel;
class QPdfDocument;
class QToolButton;

class CDocumentPage : public QWidget {
    Q_OBJECT
public:
    explicit CDocumentPage(QWidget* parent = nullptr);

    // Loads the PDF file; the cause when it cannot be read.
    std::optional<QString> Open(const QString& pdfPath);
    // Lets the file go.
    void Close();
    QString FileName() const { return m_fileName; }

    int PageCount() const;
    int CurrentPage() const;
    void GoToPage(int page);
    void NextPage() { GoToPage(CurrentPage() + 1); }
    void PreviousPage() { GoToPage(CurrentPage() - 1); }
    // Zoom steps of a quarter; FitWidth goes back to the pane's width.
    void ZoomIn();
    void ZoomOut();
    void FitWidth();
    // The zoom in effect (1 is the page's own size at the screen's resolution).
    qreal EffectiveZoom() const;

    QPdfView* View() const { return m_view; }

signals:
    void PageChanged(int page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetZoom(qreal zoom);
    void UpdateBar();

    QPdfDocument* m_document;
    QPdfView* m_view;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_zoomOut;
    QToolButton* m_zoomIn;
    QToolButton* m_fitWidth;
    QLabel* m_pageLabel;
    QString m_fileName;
};
