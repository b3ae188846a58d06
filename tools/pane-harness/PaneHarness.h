#pragma once
// Running the preview pane outside the program, for the benchmark, the
// screenshots and the tests: a headless environment of its own, the frame
// as the tree drives it, and a preview through the tree's double-click.
#include "shell/view/TessalyView.h"
#include "tree/FrameServices.h"
#include "tree/LeftView.h"
#include "tree/MemoryTree.h"

#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>

class CDocumentPage;

namespace pane_harness {

// Before QApplication: the offscreen platform unless a display is given, the
// browser's sandbox off as root (it refuses to start otherwise), no GPU, and
// a private runtime folder, office cache and registry store under `root`.
void PrepareEnvironment(const std::filesystem::path& root);

// After QApplication: Word 2003 as the installed Word, the work folder under
// `root`, the installation folder at the project's res/, and the Word server
// registered.
void PrepareApplication(const std::filesystem::path& root);

// The main frame as the tree drives it: the right pane is the preview pane,
// and Text View moves the check marks as Word View does, the other way round.
class PaneFrame : public IFrameServices {
public:
    explicit PaneFrame(CTessalyView& view) : m_view(view) {}
    void NavigateHtmlView(const QString& target) override;
    void OnViewText() override;
    // When the tree last sent the pane somewhere.
    std::chrono::steady_clock::time_point LastNavigation() const { return m_lastNavigation; }

private:
    std::chrono::steady_clock::time_point m_lastNavigation;
    CTessalyView& m_view;
};

// A tree listing one source file, selected, as a double-click finds it.
class OneFileTree {
public:
    OneFileTree(CTessalyView& view, const std::filesystem::path& source);
    // The preview: CLeftView::OnDblclk on the file.
    void DoubleClick() { m_left.OnDblclk(); }
    PaneFrame& Frame() { return m_frame; }
    QString SourcePath() const;

private:
    PaneFrame m_frame;
    CMemoryTree m_tree;
    CLeftView m_left;
};

// Writes a copy of `original` damaged by the damage generator.
void WriteDamaged(const std::filesystem::path& original, const std::filesystem::path& out, const char* kind,
                  unsigned seed = 1);

// True once the document page shows more than blank paper.
bool PagePainted(CDocumentPage& page);
// True once the widget shows more than one flat colour.
bool Painted(QWidget& widget);

}  // namespace pane_harness
