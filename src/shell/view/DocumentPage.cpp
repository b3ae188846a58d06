/*
 * Shows a PDF in a multi-page QPdfView beneath a bar of page and zoom buttons. Open and Close load
 * or release the document. Navigation goes through the view's page navigator, whose page changes
 * refresh the bar and are passed on as PageChanged. Zoom starts fitted to the width; each step
 * switches the view to a custom factor derived from the zoom in effect, and FitWidth returns to
 * fitting, both keeping the current page. UpdateBar recomputes the label and every button after
 * each change, including viewport resizes, which the page watches through an event filter.
 */
#include "shell/view/DocumentPage.h"

#include "shell/view/PaneStyle.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Each step multiplies or divides the zoom by 1.25, and the factor is kept between a quarter and
// four.
constexpr qreal kZoomStep = 1.25;
constexpr qreal kMinZoom = 0.25;
constexpr qreal kMaxZoom = 4.0;

QString ErrorText(QPdfDocument::Error error) {
    switch (error) {
    case QPdfDocument::Error::None: return {};
    case QPdfDocument::Error::FileNotFound: return QStringLiteral("the file does not exist");
    case QPdfDocument::Error::InvalidFileFormat: return QStringLiteral("the file is not a readable PDF document");
    case QPdfDocument::Error::IncorrectPassword: return QStringLiteral("the document is protected by a password");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("the document's protection is not supported");
    case QPdfDocument::Error::DataNotYetAvailable:
    // Both remaining errors fall through to the general message.
    case QPdfDocument::Error::Unknown: break;
    }
    return QStringLiteral("the document cannot be read");
}

QToolButton* BarButton(const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // The buttons take no focus, so clicking them leaves the keyboard where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

CDocumentPage::CDocumentPage(QWidget* parent)
    : QWidget(parent), m_document(new QPdfDocument(this)), m_view(new QPdfView(this)) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("documentBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(pane_style::DocumentBarStyleSheet());
    bar->setContextMenuPolicy(Qt::NoContextMenu);
    m_previous = BarButton(QStringLiteral("\u25B2 Previous"), QStringLiteral("Previous page (Page Up)"), bar);
    m_next = BarButton(QStringLiteral("Next \u25BC"), QStringLiteral("Next page (Page Down)"), bar);
    m_pageLabel = new QLabel(bar);
    m_zoomOut = BarButton(QStringLiteral("\u2212"), QStringLiteral("Zoom out (Ctrl+wheel)"), bar);
    m_zoomIn = BarButton(QStringLiteral("+"), QStringLiteral("Zoom in (Ctrl+wheel)"), bar);
    m_fitWidth = BarButton(QStringLiteral("Fit width"), QStringLiteral("Fit the page to the pane's width"), bar);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 3, 8, 3);
    barLayout->setSpacing(4);
    barLayout->addWidget(m_previous);
    barLayout->addWidget(m_next);
    barLayout->addWidget(m_pageLabel);
    barLayout->addStretch(1);
    barLayout->addWidget(m_zoomOut);
    barLayout->addWidget(m_zoomIn);
    barLayout->addWidget(m_fitWidth);

    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setPageSpacing(12);
    m_view->setDocumentMargins(QMargins(16, 16, 16, 16));
    m_view->setDocument(m_document);
    // The viewport filter provides Ctrl+wheel zoom and bar updates on resize.
    m_view->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    connect(m_previous, &QToolButton::clicked, this, &CDocumentPage::PreviousPage);
    connect(m_next, &QToolButton::clicked, this, &CDocumentPage::NextPage);
    connect(m_zoomOut, &QToolButton::clicked, this, &CDocumentPage::ZoomOut);
    connect(m_zoomIn, &QToolButton::clicked, this, &CDocumentPage::ZoomIn);
    connect(m_fitWidth, &QToolButton::clicked, this, &CDocumentPage::FitWidth);
    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this](int page) {
        UpdateBar();
        emit PageChanged(page);
    });
    connect(m_view, &QPdfView::zoomModeChanged, this, &CDocumentPage::UpdateBar);
    connect(m_view, &QPdfView::zoomFactorChanged, this, &CDocumentPage::UpdateBar);
    UpdateBar();
}

std::optional<QString> CDocumentPage::Open(const QString& pdfPath) {
    Close();
    // Closing first means a failed load shows nothing of the previous document.
    const QPdfDocument::Error error = m_document->load(pdfPath);
    if (error != QPdfDocument::Error::None) {
        // After a failed load the page count is 0, so the bar clears its label and disables every
        // button.
        m_document->close();
        UpdateBar();
        return ErrorText(error);
    }
    m_fileName = pdfPath;
    // Every new document starts fitted to the width and scrolled to its top.
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->verticalScrollBar()->setValue(0);
    UpdateBar();
    return std::nullopt;
}

void CDocumentPage::Close() {
    m_document->close();
    m_fileName.clear();
    UpdateBar();
}

int CDocumentPage::PageCount() const { return m_document->pageCount(); }

int CDocumentPage::CurrentPage() const { return m_view->pageNavigator()->currentPage(); }

void CDocumentPage::GoToPage(int page) {
    // With no document there is no page to go to.
    if (PageCount() == 0)
        return;
    // Out-of-range pages are clamped: with 10 pages, 12 goes to 9 and -1 to 0, so NextPage on the
    // last page stays put.
    page = std::clamp(page, 0, PageCount() - 1);
    m_view->pageNavigator()->jump(page, QPointF(), m_view->zoomFactor());
    UpdateBar();
}

qreal CDocumentPage::EffectiveZoom() const {
    // In custom mode the stored factor is the zoom; with no document there is no page to fit.
    if (m_view->zoomMode() == QPdfView::ZoomMode::Custom || PageCount() == 0)
        return m_view->zoomFactor();
    // Fitted to the width: the factor the view computes for the current page.
    const qreal pointsToPixels = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0;
    // Points become pixels at 72 per inch: a page 595 points wide at 96 dpi is about 793 pixels,
    // so a viewport of 800 with 16-pixel margins (room 768) gives about 0.97.
    const qreal pageWidth = m_document->pagePointSize(std::max(CurrentPage(), 0)).width() * pointsToPixels;
    const QMargins margins = m_view->documentMargins();
    const int room = m_view->viewport()->width() - margins.left() - margins.right();
    // A zero-width page, or a viewport no wider than the margins, falls back to 1.
    return pageWidth > 0 && room > 0 ? room / pageWidth : 1.0;
}

void CDocumentPage::SetZoom(qreal zoom) {
    // The page is read before the mode changes so that the same page is shown once the view lays
    // out at the new scale.
    const int page = CurrentPage();
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    // At 3.5, ZoomIn asks for 4.375 and gets 4.
    m_view->setZoomFactor(std::clamp(zoom, kMinZoom, kMaxZoom));
    GoToPage(page);
}

void CDocumentPage::ZoomIn() { SetZoom(EffectiveZoom() * kZoomStep); }

void CDocumentPage::ZoomOut() { SetZoom(EffectiveZoom() / kZoomStep); }

void CDocumentPage::FitWidth() {
    const int page = CurrentPage();
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    GoToPage(page);
}

bool CDocumentPage::eventFilter(QObject* watched, QEvent* event) {
    // The zoom that fits the width changes with the pane's size.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        UpdateBar();
    if (watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A plain wheel scrolls as usual; with Ctrl, each event zooms one step by its sign and is
        // consumed so the view does not also scroll.
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() > 0)
                ZoomIn();
            else if (wheel->angleDelta().y() < 0)
                ZoomOut();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CDocumentPage::UpdateBar() {
    const int count = PageCount();
    const int page = count > 0 ? CurrentPage() : -1;
    m_pageLabel->setText(count > 0 ? QStringLiteral("Page %1 of %2").arg(page + 1).arg(count) : QString());
    // Pages count from 0 but the label counts from 1; Previous is off on the first page and Next
    // on the last.
    m_previous->setEnabled(count > 0 && page > 0);
    m_next->setEnabled(count > 0 && page + 1 < count);
    const qreal zoom = EffectiveZoom();
    // The small tolerance disables a button once the zoom sits exactly on its limit despite
    // rounding.
    m_zoomOut->setEnabled(count > 0 && zoom > kMinZoom + 1e-6);
    m_zoomIn->setEnabled(count > 0 && zoom < kMaxZoom - 1e-6);
    // Fit width is offered only while a custom zoom is in effect.
    m_fitWidth->setEnabled(count > 0 && m_view->zoomMode() != QPdfView::ZoomMode::FitToWidth);
}
