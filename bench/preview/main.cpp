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
#include "PaneHarness.h"
#include "app/RecoveryApp.h"
#include "platform/messagebox.h"
#include "platform/processes.h"
#include "shell/view/DocumentPage.h"
#include "wordserver/DocumentRender.h"

#include <QApplication>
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

struct Sample {
    double repairMs = 0;  // the double-click's handler, the repair in it
    double paneMs = 0;    // from the pane's navigation to the page painted
    double totalMs = 0;   // from the double-click to the page painted
    bool shown = false;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

Sample Preview(CTessalyView& view, const fs::path& source) {
    Sample s;
    pane_harness::OneFileTree tree(view, source);
    TheApp().m_strPreviewedPath.clear();
    QSignalSpy done(&view, &CTessalyView::NavigationComplete);
    const auto start = Clock::now();
    tree.DoubleClick();
    s.repairMs = Ms(Clock::now() - start);
    if (!QTest::qWaitFor([&] { return !done.isEmpty(); }, 180000) ||
        view.ShownContent() != CTessalyView::Content::Document ||
        !QTest::qWaitFor([&] { return pane_harness::PagePainted(*view.DocumentPage()); }, 20000))
        return s;
    const auto painted = Clock::now();
    s.totalMs = Ms(painted - start);
    s.paneMs = Ms(painted - tree.Frame().LastNavigation());
    s.shown = true;
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Summary(const char* name, const std::vector<Sample>& samples) {
    std::vector<double> total, pane, repair;
    for (const Sample& s : samples) {
        if (!s.shown)
            continue;
        total.push_back(s.totalMs);
        pane.push_back(s.paneMs);
        repair.push_back(s.repairMs);
    }
    if (total.empty()) {
        std::printf("%-5s no preview shown\n", name);
        return;
    }
    std::printf("%-5s double-click to shown: median %5.0f ms, worst %5.0f ms | the pane's share: median %4.0f ms, "
                "worst %4.0f ms | the repair: median %5.0f ms | %zu of %zu shown\n",
                name, Median(total), *std::max_element(total.begin(), total.end()), Median(pane),
                *std::max_element(pane.begin(), pane.end()), Median(repair), total.size(), samples.size());
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    pane_harness::PrepareEnvironment(base);
    QApplication application(argc, argv);
    const long rssApplication = KbOf(::getpid(), "status", "VmRSS:");
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
    const fs::path corpus = TESSALY_CORPUS_DIR;
    const auto documents = FixedSet(corpus, count);
    if (documents.empty()) {
        std::fprintf(stderr, "tessaly-bench-preview: no corpus at %s\n", corpus.c_str());
        return 1;
    }
    platform::RecordingMessageSink boxes;
    pane_harness::PrepareApplication(base);
    TheApp().m_bCheckWordRunning = FALSE;

    // The damaged copies, one folder per condition so that no kept preview
    // is found.
    const char* kinds[] = {"lost-signature", "fib-zeroed", "directory-destroyed"};
    std::vector<fs::path> cold, warm;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const std::string name = "D" + std::to_string(i) + ".DOC";
        cold.push_back(base / "cold" / name);
        warm.push_back(base / "warm" / name);
        pane_harness::WriteDamaged(documents[i], cold.back(), kinds[i % std::size(kinds)]);
        pane_harness::WriteDamaged(documents[i], warm.back(), kinds[i % std::size(kinds)]);
    }

    CTessalyView view;
    view.resize(900, 1000);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    QSignalSpy started(&view, &CTessalyView::NavigationComplete);
    view.OnInitialUpdate();
    if (!QTest::qWaitFor([&] { return !started.isEmpty(); }, 30000))
        return 1;
    const long rssStartPage = KbOf(::getpid(), "status", "VmRSS:");
    const long helpersStartPage = WebEngineHelpersPssKb();

    std::printf("preview benchmark: %zu damaged corpus documents (kinds in turn: lost-signature, fib-zeroed, "
                "directory-destroyed)\n",
                documents.size());
    std::printf("%-3s %-50s %-5s %8s %8s %8s\n", "", "document", "cond.", "repair", "pane", "total");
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
            std::printf("%-3zu %-50.50s %-5s %6.0fms %6.0fms %6.0fms%s\n", i, name.c_str(), warmOffice ? "warm" : "cold",
                        s.repairMs, s.paneMs, s.totalMs, s.shown ? "" : "  (not shown)");
            std::fflush(stdout);
        }
    }
    Summary("cold", coldSamples);
    Summary("warm", warmSamples);
    std::printf("memory of the pane: %ld MiB in this process with the start page shown (%ld MiB after the previews), "
                "plus the browser's helper processes %ld MiB PSS (%ld MiB after); the render office %ld MiB RSS\n",
                (rssStartPage - rssApplication) / 1024, (KbOf(::getpid(), "status", "VmRSS:") - rssApplication) / 1024,
                helpersStartPage / 1024, WebEngineHelpersPssKb() / 1024, officeKb / 1024);
    view.OnQuit();
    return 0;
}
