/*
 * Shows the platform layer's message-box requests as QMessageBox dialogs, translating the icon,
 * the button set and the pressed button between the two enum sets. Show chooses the owner window,
 * builds a plain-text box, runs it modally and returns the translated result.
 */
#include "QtMessageSink.h"

#include "DialogUnits.h"

#include <QApplication>
#include <QMessageBox>

using platform::MbButtons;
using platform::MbIcon;
using platform::MbResult;

namespace {

// Exclamation and Warning share one icon. A value outside the switch falls back to no icon.
QMessageBox::Icon IconOf(MbIcon icon) {
    switch (icon) {
    case MbIcon::None: return QMessageBox::NoIcon;
    case MbIcon::Exclamation:
    case MbIcon::Warning: return QMessageBox::Warning;
    case MbIcon::Error: return QMessageBox::Critical;
    case MbIcon::Information: return QMessageBox::Information;
    case MbIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(MbButtons buttons) {
    switch (buttons) {
    case MbButtons::Ok: return QMessageBox::Ok;
    case MbButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MbButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MbButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// Cancel also covers closing the box with Escape or the title bar, and any button not listed.
MbResult ResultOf(int button) {
    switch (button) {
    case QMessageBox::Ok: return MbResult::Ok;
    case QMessageBox::Retry: return MbResult::Retry;
    case QMessageBox::Yes: return MbResult::Yes;
    case QMessageBox::No: return MbResult::No;
    default: return MbResult::Cancel;
    }
}

}  // namespace

MbResult CQtMessageSink::Show(const platform::MessageBoxRequest& request) {
    // Boxes sit over the main window (over an open dialog, or they would open
    // behind it), as the framework's boxes do; the topmost boxes of the
    // start-up have no owner.
    QWidget* owner = nullptr;
    // An open dialog takes precedence as owner; failing that, the main window does. Topmost boxes
    // get no owner and stay above other windows instead.
    if (request.topmost == platform::MbTopmost::No) {
        owner = QApplication::activeModalWidget();
        if (!owner)
            owner = m_mainWindow;
    }
    QMessageBox box(IconOf(request.icon), request.caption, request.text, ButtonsOf(request.buttons), owner);
    box.setTextFormat(Qt::PlainText);
    SetModalFrame(box);
    if (request.topmost == platform::MbTopmost::Yes)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return ResultOf(box.exec());
}
