#pragma once
// The right pane of the main window as the frame drives it: the browser
// view in the program, a plain placeholder until it exists.
#include <QString>

class QWidget;

class IPreviewPane {
public:
    virtual ~IPreviewPane() = default;
    // The widget that goes into the splitter's right pane.
    virtual QWidget* Widget() = 0;
    // Shows the start page: the installation folder + "first.htm".
    virtual void OnInitialUpdate() = 0;
    // Navigates to a program path (a preview file, first.htm) or an address ("about:").
    virtual void Navigate2(const QString& target) = 0;
    // Text View: shows the text-format preview of the document in work.
    virtual void ShowTextView() = 0;
    // Exit and the frame's destruction: back to "about:", so no file stays open.
    virtual void OnQuit() = 0;
};
