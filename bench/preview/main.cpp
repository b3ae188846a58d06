// tessaly-bench-preview [COUNT]: the time from a preview request (the tree's
// double-click, CLeftView::OnDblclk) to the repaired document shown in the
// preview pane, for COUNT (default 10) damaged corpus documents, median and
// worst, in two conditions:
//   cold  no render office running: the render office starts for the preview;
//   warm  the render office is up from an earlier preview.
// Every preview repairs its document first, and the repair starts and ends its
// own Word office either way (the Word server keeps no office between
// repairs). "Shown" is the page image painted on the pane's document page.
// Then the pane's memory: this process's growth plus the browser's helper
// processes, and the render office's.
//
// The documents: the first COUNT intact, unencrypted corpus documents of the
// manifest with some text, each damaged by the damage generator in turn with
// lost-signature, fib-zeroed and directory-destroyed (seed 1).
#include "Damage.h"
#include "app/RecoveryApp.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "shell/view/DocumentPage.h"
#include "shell/view/TessalyView.h"
#include "tree/LeftView.h"
#include "tree/MemoryTree.h"
#include "wordserver/DocumentRender.h"
#include "wordserver/WordServer.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class PaneFrame : public IFrameServices {
public:
    explicit PaneFrame(CTessalyView& view) : m_view(view) {}
    void NavigateHtmlView(const QString& target) override { m_view.Navigate2(target); }

private:
    CTessalyView& m_view;
};

std::vector<fs::path> FixedSet(const fs::path& corpus, std::size_t count) {
    std::vector<fs::path> out;
    std::ifstream manifest(corpus / "MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);
    while (out.size() < count && std::getline(manifest, line)) {
        const std::string path = line.substr(0, line.find('\t'));
        const auto cp = line.find("ccpText=");
        const long chars = cp == std::string::npos ? 0 : std::strtol(line.c_str() + cp + 8, nullptr, 10);
        if (line.find("encrypted=0") != std::string::npos && line.find("wident=0xA5EC") != std::string::npos &&
            line.find("hint=") == std::string::npos && chars >= 200)
            out.push_back(corpus / path);
    }
    return out;
}

long KbOf(pid_t pid, const char* file, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string word;
    while (in >> word) {
        if (word == key) {
            long value = 0;
            in >> value;
            return value;
        }
    }
    return 0;
}

// The browser's helper processes: QtWebEngineProcess children of this one.
long WebEngineHelpersPssKb() {
    long total = 0;
    for (const auto& p : platform::SnapshotProcesses()) {
        if (p.pid == ::getpid() || p.arguments.isEmpty() ||
            !p.arguments.first().contains(QLatin1String("QtWebEngineProcess")))
            continue;
        std::ifstream stat("/proc/" + std::to_string(p.pid) + "/stat");
        std::string skip;
        long parent = 0;
        stat >> skip >> skip >> skip >> parent;
        if (parent == ::getpid())
            total += KbOf(p.pid, "smaps_rollup", "Pss:");
    }
    return total;
}

// True once the document page shows more than blank paper.
bool PagePainted(CDocumentPage& page) {
    const QImage image = page.View()->viewport()->grab().toImage();
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 80)
                return true;
    return false;
}

struct Sample {
    double repairMs = 0, shownMs = 0, paintedMs = 0;
    bool shown = false;
};

Sample Preview(CTessalyView& view, const fs::path& source) {
    Sample s;
    PaneFrame frame(view);
    CMemoryTree tree;
    CLeftView left(tree, frame);
    left.OnInitialUpdate();
    TheApp().m_strPreviewedPath.clear();
    const HTREEITEM folder =
        tree.InsertItem(platform::ToProgramPath(source.parent_path()).toUpper(), left.m_hRoot, 0, 1);
    tree.SelectItem(tree.InsertItem(QString::fromStdString(source.filename().string()).toUpper(), folder, 2, 2));
    QSignalSpy done(&view, &CTessalyView::NavigationComplete);
    const auto start = Clock::now();
    left.OnDblclk();
    s.repairMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!QTest::qWaitFor([&] { return !done.isEmpty(); }, 180000) ||
        view.ShownContent() != CTessalyView::Content::Document)
        return s;
    s.shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    QTest::qWaitFor([&] { return PagePainted(*view.DocumentPage()); }, 20000);
    s.paintedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    s.shown = true;
    return s;
}

void Summary(const char* name, std::vector<Sample> samples) {
    std::vector<double> painted, repair;
    int failed = 0;
    for (const Sample& s : samples) {
        if (!s.shown) {
            ++failed;
            continue;
        }
        painted.push_back(s.paintedMs);
        repair.push_back(s.repairMs);
    }
    if (painted.empty()) {
        std::printf("%-5s no preview shown (%d failed)\n", name, failed);
        return;
    }
    std::sort(painted.begin(), painted.end());
    std::sort(repair.begin(), repair.end());
    const auto median = [](const std::vector<double>& v) {
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    std::printf("%-5s shown: median %6.0f ms  worst %6.0f ms   (of which the repair: median %6.0f ms)  %zu shown, %d "
                "not shown\n",
                name, median(painted), painted.back(), median(repair), painted.size(), failed);
}

}  // namespace

int main(int argc, char** argv) {
    // Headless unless a display is given; WebEngine as root needs its sandbox off.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    QTemporaryDir work;
    const QString runtime = work.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 0);
    ::setenv("XDG_CACHE_HOME", work.filePath(QStringLiteral("cache")).toLocal8Bit().constData(), 1);
    ::setenv("TESSALY_REGISTRY", work.filePath(QStringLiteral("registry.ini")).toLocal8Bit().constData(), 1);

    const long rssBeforeQt = KbOf(::getpid(), "status", "VmRSS:");
    QApplication application(argc, argv);
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
    const fs::path corpus = TESSALY_CORPUS_DIR;
    const auto documents = FixedSet(corpus, count);
    if (documents.empty()) {
        std::fprintf(stderr, "tessaly-bench-preview: no corpus at %s\n", corpus.c_str());
        return 1;
    }
    {
        platform::RegKey key;
        key.Create(platform::HKey::ClassesRoot, QStringLiteral("Word.Application\\CurVer"));
        key.SetString(QString(), QStringLiteral("Word.Application.11"));
    }
    platform::RecordingMessageSink boxes;
    wordserver::RegisterWordServer();
    CRecoveryApp& app = TheApp();
    const fs::path temp = work.filePath(QStringLiteral("tmp")).toStdString();
    fs::create_directories(temp);
    app.m_strTempFolder = platform::ToProgramPath(temp);
    app.m_strProgramFolder = platform::ToProgramPath(TESSALY_SOURCE_DIR "/res") + QStringLiteral("\\");
    app.m_bCheckWordRunning = FALSE;

    // The damaged copies, one folder per condition so that no kept preview
    // is found.
    const damage::Kind kinds[] = {damage::Kind::LostSignature, damage::Kind::FibZeroed,
                                  damage::Kind::DirectoryDestroyed};
    std::vector<fs::path> cold, warm;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        std::ifstream in(documents[i], std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto damaged = damage::Apply(kinds[i % std::size(kinds)], 1, bytes);
        for (auto* list : {&cold, &warm}) {
            const fs::path out = temp.parent_path() / (list == &cold ? "cold" : "warm") /
                                 ("D" + std::to_string(i) + ".DOC");
            fs::create_directories(out.parent_path());
            std::ofstream(out, std::ios::binary)
                .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
            list->push_back(out);
        }
    }

    CTessalyView view;
    view.resize(900, 1000);
    view.show();
    QTest::qWaitForWindowExposed(&view);
    view.OnInitialUpdate();
    QSignalSpy started(&view, &CTessalyView::NavigationComplete);
    QTest::qWaitFor([&] { return !started.isEmpty(); }, 30000);
    const long rssPaneStart = KbOf(::getpid(), "status", "VmRSS:");

    std::printf("preview benchmark: %zu damaged corpus documents (kinds in turn: lost-signature, fib-zeroed, "
                "directory-destroyed)\n",
                documents.size());
    std::printf("%-4s %-58s %-6s %9s %9s %9s\n", "", "document", "cond.", "repair", "shown", "painted");
    std::vector<Sample> coldSamples, warmSamples;
    long officeKb = 0;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const std::string name = fs::relative(documents[i], corpus).string();
        for (const bool warmOffice : {false, true}) {
            if (!warmOffice)
                wordserver::EndRenderOffice();
            const Sample s = Preview(view, warmOffice ? warm[i] : cold[i]);
            (warmOffice ? warmSamples : coldSamples).push_back(s);
            if (const pid_t office = wordserver::RenderOfficeProcess(); office > 0)
                officeKb = std::max(officeKb, KbOf(office, "status", "VmRSS:"));
            std::printf("%-4zu %-58.58s %-6s %7.0fms %7.0fms %7.0fms%s\n", i, name.c_str(), warmOffice ? "warm" : "cold",
                        s.repairMs, s.shownMs, s.paintedMs, s.shown ? "" : "  (not shown)");
            std::fflush(stdout);
        }
    }
    Summary("cold", coldSamples);
    Summary("warm", warmSamples);
    const long rss = KbOf(::getpid(), "status", "VmRSS:");
    std::printf("memory: this process %ld MiB before Qt, %ld MiB with the pane on its start page, %ld MiB after the "
                "previews; browser helper processes %ld MiB (PSS); render office up to %ld MiB (RSS)\n",
                rssBeforeQt / 1024, rssPaneStart / 1024, rss / 1024, WebEngineHelpersPssKb() / 1024, officeKb / 1024);
    view.OnQuit();
    return 0;
}
