#pragma once
// Rendering a Word-format file to PDF for the preview pane: the office's
// writer_pdf_Export filter run in this program's render office, which is
// started on first use and kept for the program run, so a preview never
// waits for a second office start while one is up.
#include <QString>
#include <filesystem>
#include <sys/types.h>

namespace wordserver {

struct RenderOutcome {
    bool rendered = false;
    QString cause;  // why not, for the person
};

// Writes `pdf` (host paths; the file appears whole or not at all). Renders
// one at a time; callable from any thread.
RenderOutcome RenderToPdf(const std::filesystem::path& document, const std::filesystem::path& pdf);

// The render office's process, or -1 when none runs.
pid_t RenderOfficeProcess();

// Ends the render office (exit); a render in progress fails at once. The
// next render starts a new office.
void EndRenderOffice();

}  // namespace wordserver
