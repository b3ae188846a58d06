#pragma once
// Message boxes of the desktop program: the platform's message-box call
// answered by a QMessageBox.
#include "platform/messagebox.h"

#include <QPointer>
#include <QWidget>

class CQtMessageSink : public platform::MessageSink {
public:
    // `mainWindow` owns the boxes that name the main window as their owner.
    void SetMainWindow(QWidget* mainWindow) { m_mainWindow = mainWindow; }
    platform::MbResult Show(const platform::MessageBoxRequest& request) override;

private:
    QPointer<QWidget> m_mainWindow;
};
