/*
 * Sets up a process to show the recovery application's panes without a screen, and gives tests
 * small helpers around them. PrepareEnvironment sets environment variables, which only take effect
 * if set before the Qt application and web engine start. PrepareApplication then registers the
 * emulated Word 2003 and sets the app's folders. The frame and one-file tree wrap a view with its
 * selected source. WriteDamaged writes a copy damaged through damage::Apply, and the two Painted
 * checks grab a widget's pixels to see whether anything was drawn.
 */
#include "PaneHarness.h"

#include "Damage.h"
#include "app/RecoveryApp.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/view/DocumentPage.h"
#include "wordserver/WordServer.h"

#include <QFile>
#include <QImage>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pane_harness {

// The offscreen platform is chosen only when neither a display nor a platform is set. Variables
// set with overwrite 0 keep any value the caller already gave.
void PrepareEnvironment(const fs::path& root) {
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The web engine's sandbox is turned off only when running as root.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    const fs::path runtime = root / "runtime";
    fs::create_directories(runtime);
    // The runtime folder is limited to its owner, as XDG_RUNTIME_DIR expects.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    ::setenv("TESSALY_REGISTRY", (root / "registry.ini").c_str(), 1);
}

// Writes Word.Application.11 as CurVer before registering the server, so Word automation is served
// as Word 2003.
void PrepareApplication(const fs::path& root) {
    platform::RegKey key;
    key.Create(platform::HKey::ClassesRoot, QStringLiteral("Word.Application\\CurVer"));
    key.SetString(QString(), QStringLiteral("Word.Application.11"));
    wordserver::RegisterWordServer();
    CRecoveryApp& app = TheApp();
    const fs::path work = root / "work";
    fs::create_directories(work);
    app.m_strTempFolder = platform::ToProgramPath(work);
    // The program folder ends with a backslash, so file names can be appended to it directly.
    app.m_strProgramFolder = platform::ToProgramPath(TESSALY_SOURCE_DIR "/res") + QStringLiteral("\\");
    app.m_bStop = FALSE;
}

void PaneFrame::NavigateHtmlView(const QString& target) {
    // Records the time before starting the navigation.
    m_lastNavigation = std::chrono::steady_clock::now();
    m_view.Navigate2(target);
}

void PaneFrame::OnViewText() {
    // The frame's flags and the application's flags are changed together, so the text view is
    // marked shown and the Word view hidden in both.
    m_bTextViewShown = TRUE;
    m_bWordViewShown = FALSE;
    TheApp().m_bTextView = TRUE;
    TheApp().m_bWordView = FALSE;
    m_view.ShowTextView();
}

// Builds a tree with one folder node, named by the upper-cased parent path, under the root, and
// one selected file node beneath it. This makes SourcePath give that file.
OneFileTree::OneFileTree(CTessalyView& view, const fs::path& source) : m_frame(view), m_left(m_tree, m_frame) {
    m_left.OnInitialUpdate();
    const HTREEITEM folder =
        m_tree.InsertItem(platform::ToProgramPath(source.parent_path()).toUpper(), m_left.m_hRoot, 0, 1);
    m_tree.SelectItem(m_tree.InsertItem(QString::fromStdString(source.filename().string()).toUpper(), folder, 2, 2));
}

QString OneFileTree::SourcePath() const { return m_left.FullPath(m_tree.GetSelectedItem()); }

// An unknown kind name throws before the original is read. The whole file is read, damaged, and
// written over any existing output, creating the output folder if needed.
void WriteDamaged(const fs::path& original, const fs::path& out, const char* kind, unsigned seed) {
    const auto damageKind = damage::KindFromName(kind);
    if (!damageKind)
        throw std::invalid_argument(std::string("unknown damage kind ") + kind);
    std::ifstream in(original, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto damaged = damage::Apply(*damageKind, seed, bytes);
    fs::create_directories(out.parent_path());
    std::ofstream(out, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
}

// Samples every second pixel and counts the page as painted once any sampled pixel is dark (gray
// below 80).
bool PagePainted(CDocumentPage& page) {
    const QImage image = page.View()->viewport()->grab().toImage();
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 80)
                return true;
    return false;
}

// A widget counts as painted when any pixel sampled every third step differs from the top-left
// pixel. An image that cannot be grabbed counts as unpainted.
bool Painted(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

}  // namespace pane_harness
