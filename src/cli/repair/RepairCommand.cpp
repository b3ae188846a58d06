#include "RepairCommand.h"

#include "app/RecoveryApp.h"
#include "app/StringTable.h"
#include "app/WorkFolder.h"
#include "platform/fileops.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "tree/LeftView.h"
#include "tree/MemoryTree.h"

#include <csignal>
#include <filesystem>
#include <memory>

namespace repair_cli {

namespace fs = std::filesystem;

QString UsageText() {
    return QStringLiteral(
        "Usage: tessaly-repair [options] PATH...\n"
        "Repairs damaged Word 97-2003 documents.\n"
        "\n"
        "Each PATH is a .doc file or a folder; a folder stands for the .doc files\n"
        "directly inside it.\n"
        "\n"
        "Options:\n"
        "  --text         write the repaired text (recovered_name.txt, lower case)\n"
        "                 instead of a Word document\n"
        "  --out DIR      write every repaired copy into DIR, named\n"
        "                 Recovered_<n>_NAME with the first running number n that\n"
        "                 no file in DIR uses yet (default: Recovered_NAME next to\n"
        "                 each source, Recovered_NAME (2) and so on when taken)\n"
        "  --recursive    also walk the subfolders of each folder PATH, as the\n"
        "                 drive scan does (hidden folders are skipped)\n"
        "  --help         show this text and exit\n"
        "\n"
        "Sources are never changed and no existing file is replaced: a repaired\n"
        "copy appears under its name only when it is complete. One progress line\n"
        "per file goes to standard output, with the name written or the reason\n"
        "the file was not repaired; messages and the summary go to standard\n"
        "error. Ctrl-C stops the run after the file in work. Runs side by side\n"
        "do not disturb each other. A prompt to close running Word instances is\n"
        "answered with Cancel.\n"
        "\n"
        "Exit status: 0 every file was repaired, 1 some file was not (or the run\n"
        "was cancelled, or no .doc file was found), 2 bad usage.\n");
}

std::optional<Options> ParseArguments(const QStringList& args, QString* error) {
    Options options;
    bool onlyPaths = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!onlyPaths && arg == QLatin1String("--")) {
            onlyPaths = true;
        } else if (!onlyPaths && arg == QLatin1String("--help")) {
            options.help = true;
        } else if (!onlyPaths && arg == QLatin1String("--text")) {
            options.format = OutputFormat::Text;
        } else if (!onlyPaths && arg == QLatin1String("--recursive")) {
            options.recurse = Recurse::Yes;
        } else if (!onlyPaths && (arg == QLatin1String("--out") || arg.startsWith(QLatin1String("--out=")))) {
            QString dir;
            if (arg == QLatin1String("--out")) {
                if (i + 1 >= args.size()) {
                    *error = QStringLiteral("option --out needs a folder");
                    return std::nullopt;
                }
                dir = args[++i];
            } else {
                dir = arg.mid(6);
            }
            std::error_code ec;
            const fs::file_status st = fs::status(fs::path(dir.toStdString()), ec);
            if (dir.isEmpty() || !fs::exists(st)) {
                *error = QStringLiteral("output folder does not exist: %1").arg(dir);
                return std::nullopt;
            }
            if (!fs::is_directory(st)) {
                *error = QStringLiteral("output folder is not a folder: %1").arg(dir);
                return std::nullopt;
            }
            options.outDir = dir;
        } else if (!onlyPaths && arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-")) {
            *error = QStringLiteral("unknown option: %1").arg(arg);
            return std::nullopt;
        } else {
            options.paths << arg;
        }
    }
    if (options.help)
        return options;
    if (options.paths.isEmpty()) {
        *error = QStringLiteral("no PATH given");
        return std::nullopt;
    }
    for (const QString& path : options.paths) {
        const fs::path host(path.toStdString());
        std::error_code ec;
        const fs::file_status st = fs::status(host, ec);
        if (fs::is_directory(st))
            continue;
        if (!fs::exists(st)) {
            *error = QStringLiteral("no such file or folder: %1").arg(path);
            return std::nullopt;
        }
        // A device, a fifo or a socket would block or never end.
        if (!fs::is_regular_file(st)) {
            *error = QStringLiteral("not a regular file: %1").arg(path);
            return std::nullopt;
        }
        if (!path.toUpper().endsWith(QLatin1String(".DOC"))) {
            *error = QStringLiteral("%1: %2").arg(path, app::LoadString(app::IDS_NOT_WORD_FILE));
            return std::nullopt;
        }
    }
    return options;
}

namespace {

QString ProgramPathOf(const QString& hostPath) {
    QString p = platform::ToProgramPath(fs::absolute(fs::path(hostPath.toStdString())).lexically_normal());
    while (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    return p;
}

QString HostPathOf(const QString& programPath) {
    const auto host = platform::ToHostPath(programPath);
    return host ? QString::fromStdString(host->string()) : programPath;
}

volatile std::sig_atomic_t g_stopRequested = 0;

// Ctrl-C or a polite kill stops the run between two files, as Stop
// Repairing does; a second one ends the program at once.
void RequestStop(int signal) {
    g_stopRequested = 1;
    std::signal(signal, SIG_DFL);
}

// What the person reads about a repaired file: where it went.
QString WrittenTo(const CRecoveryApp& app) {
    return HostPathOf(app.m_bSaveAsText ? app.m_strTextOutputPath : app.m_strWordOutputPath);
}

// How it came back, after the name written.
QString RoadNote(CRecoveryApp::RepairRoad road) {
    switch (road) {
    case CRecoveryApp::RepairRoad::Resaved: return QStringLiteral(" (opened and re-saved)");
    case CRecoveryApp::RepairRoad::ResavedRebuiltContainer:
        return QStringLiteral(" (opened and re-saved from a rebuilt container)");
    case CRecoveryApp::RepairRoad::Rebuilt: return QStringLiteral(" (rebuilt from the recovered text)");
    case CRecoveryApp::RepairRoad::None: break;
    }
    return {};
}

// The frame of the command line: a progress line per file, with the name
// written or the reason it was not.
class CommandLineFrame : public IFrameServices {
public:
    explicit CommandLineFrame(std::FILE* out) : m_out(out) {}
    void FileRepaired(const QString& source, BOOL repaired, int index, int count) override {
        const CRecoveryApp& app = TheApp();
        const QString outcome = repaired ? QStringLiteral("repaired -> %1%2").arg(WrittenTo(app), RoadNote(app.m_repairRoad))
                                         : QStringLiteral("not repaired: %1").arg(app.FailureReport());
        std::fprintf(m_out, "[%d/%d] %s: %s\n", index, count, qPrintable(HostPathOf(source)), qPrintable(outcome));
        std::fflush(m_out);
    }
    BOOL PumpMessages() override {
        if (g_stopRequested)
            TheApp().m_bStop = TRUE;
        return TRUE;
    }

private:
    std::FILE* m_out;
};

}  // namespace

int RunRepair(const Options& options, std::FILE* progress, std::FILE* summary) {
    CRecoveryApp& app = TheApp();
    QString cause;
    if (!SetUpWorkFolder(app, &cause)) {
        platform::MessageBox(cause, QStringLiteral("tessaly-repair"), platform::MbIcon::Error);
        return kSomeNotRepaired;
    }
    // The work folder goes on every way out.
    const std::unique_ptr<CRecoveryApp, void (*)(CRecoveryApp*)> workFolder(&app, [](CRecoveryApp* a) { RemoveWorkFolder(*a); });
    app.m_bSaveAsText = options.format == OutputFormat::Text;
    app.m_bSaveAsWord = !app.m_bSaveAsText;
    app.m_bToNewFolder = options.outDir.has_value();
    app.m_bToOriginalFolder = !app.m_bToNewFolder;
    if (options.outDir)
        app.m_strDestination = ProgramPathOf(*options.outDir);

    CMemoryTree tree;
    CommandLineFrame frame(progress);
    CLeftView view(tree, frame);
    view.OnInitialUpdate();

    // Each path goes in as the Add File and Add Folder commands put it.
    for (const QString& path : options.paths) {
        const QString programPath = ProgramPathOf(path);
        app.m_bStop = FALSE;
        if (fs::is_directory(fs::path(path.toStdString()))) {
            app.m_strItemFolder = programPath;
            view.RemoveListedFolder(programPath);
            app.m_bScanFolder = TRUE;
            app.m_bScanSubfolders = options.recurse == Recurse::Yes;
            app.m_bAddSingleFile = FALSE;
            view.ScanFolder(programPath);
        } else {
            // As on disk: the tree shows it in upper case but keeps its own name.
            const int cut = programPath.lastIndexOf(QLatin1Char('\\'));
            const QString folder = programPath.left(cut);
            const QString name = programPath.mid(cut + 1);
            app.m_strItemFolder = folder;
            if (view.AddFileToListedFolder(folder, name) || view.m_bFolderFound)
                continue;  // already listed, or added under its listed folder
            app.m_bScanFolder = FALSE;
            app.m_bScanSubfolders = FALSE;
            app.m_bAddSingleFile = TRUE;
            view.ScanFolder(name);
        }
    }
    app.m_bAddSingleFile = app.m_bScanFolder = app.m_bScanSubfolders = FALSE;

    if (view.FileItems().empty()) {
        platform::MessageBox(QStringLiteral("no .doc files found"), QStringLiteral("tessaly-repair"), platform::MbIcon::Warning);
        return kSomeNotRepaired;
    }
    tree.SetTickState(view.m_hRoot, TICK_TICKED);
    view.PropagateTickDown(view.m_hRoot);
    g_stopRequested = 0;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    const RunOutcome outcome = view.RunTickedFiles();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // The summary names what each file became, or why it did not.
    for (const QString& source : outcome.repaired)
        std::fprintf(summary, "  %s -> %s\n", qPrintable(HostPathOf(source)), qPrintable(HostPathOf(outcome.writtenTo.value(source))));
    for (const QString& source : outcome.unrepaired)
        std::fprintf(summary, "  %s: not repaired: %s\n", qPrintable(HostPathOf(source)), qPrintable(outcome.reasons.value(source)));
    return outcome.unrepaired.isEmpty() && !outcome.cancelled && !outcome.repaired.isEmpty() ? kAllRepaired
                                                                                              : kSomeNotRepaired;
}

int RunMain(const QStringList& args, std::FILE* out, std::FILE* err) {
    QString error;
    const auto options = ParseArguments(args, &error);
    if (!options) {
        std::fprintf(err, "tessaly-repair: %s\nTry 'tessaly-repair --help'.\n", qPrintable(error));
        return kBadUsage;
    }
    if (options->help) {
        std::fputs(qPrintable(UsageText()), out);
        return kAllRepaired;
    }
    return RunRepair(*options, out, err);
}

}  // namespace repair_cli
