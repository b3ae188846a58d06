/*
 * Carries out the tessaly-repair command line: it parses the options, lists each path into an
 * in-memory tree through CLeftView, ticks every listed file and repairs them. Files run either in
 * this process through the view, or in worker processes through RunWorkers when a worker program
 * was set and more than one job and file are in play. Each finished file becomes a FileOutcome
 * that feeds the progress display, the report file and the final summary. Ctrl-C and SIGTERM only
 * set the shared g_stopRequested, which the frame, the worker runner and each worker poll. With
 * --worker the same program serves files read from standard input.
 */
#include "RepairCommand.h"

#include "app/RecoveryApp.h"
#include "app/StringTable.h"
#include "app/WorkFolder.h"
#include "platform/fileops.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "tree/LeftView.h"
#include "tree/MemoryTree.h"

#include "FileOutcome.h"
#include "RunProgress.h"
#include "Workers.h"
#include "tree/OutputNames.h"

#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <unistd.h>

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
        "  --jobs N       repair N files at once, each in a worker process with\n"
        "                 its own office and work folder (default: the number of\n"
        "                 cores; 1 repairs one file after another)\n"
        "  --report FILE  write one JSON object per line and file to FILE (a new\n"
        "                 file; an existing one is never replaced): index, source,\n"
        "                 output, result (\"repaired\", \"not repaired\", \"stopped\"),\n"
        "                 road (\"open-and-resave\" or \"rebuild\"), rebuilt_container\n"
        "                 (re-saved from a container the engine rebuilt), text_source,\n"
        "                 defects (each with level and text), seconds, error,\n"
        "                 messages; lines come as files finish\n"
        "  --help         show this text and exit\n"
        "\n"
        "Sources are never changed and no existing file is replaced: a repaired\n"
        "copy appears under its name only when it is complete. One progress line\n"
        "per file goes to standard output as files finish, with the name written\n"
        "or the reason the file was not repaired; messages and the summary (in\n"
        "the order of the files) go to standard error, and when it is a terminal\n"
        "a status line there shows files done, the rate and the time left.\n"
        "Ctrl-C stops the run after the files in work (a second Ctrl-C at once)\n"
        "and ends every worker and office; nothing half-written is left. Runs\n"
        "side by side do not disturb each other. A prompt to close running Word\n"
        "instances is answered with Cancel.\n"
        "\n"
        "Exit status: 0 every file was repaired, 1 some file was not (or the run\n"
        "was cancelled, or no .doc file was found), 2 bad usage.\n");
}

namespace {

// The value of an option given as "--name VALUE" or "--name=VALUE".
std::optional<QString> OptionValue(const QStringList& args, int& i, const QString& name, QString* error) {
    // When args[i] is not exactly the name, it is "--name=VALUE" and the value starts after the
    // '='. So "--jobs=4" gives "4", while "--jobs=" gives "", which the caller rejects. Otherwise
    // the next argument is the value and i moves past it.
    if (args[i] != name)
        return args[i].mid(name.size() + 1);
    if (i + 1 >= args.size()) {
        *error = QStringLiteral("option %1 needs a value").arg(name);
        return std::nullopt;
    }
    return args[++i];
}

// Why a new file cannot be made at `path`; "" when it can.
QString CannotCreateCause(const QString& path) {
    const fs::path host(path.toStdString());
    std::error_code ec;
    if (path.isEmpty())
        return QStringLiteral("no file name given");
    // symlink_status does not follow links, so a link, even a dangling one, counts as an existing
    // file that must not be replaced.
    if (fs::exists(fs::symlink_status(host, ec)))
        return QStringLiteral("the file exists, and no file is ever replaced");
    // A bare name such as "report.jsonl" has no parent path, so the current folder is checked.
    const fs::path folder = host.has_parent_path() ? host.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        return QStringLiteral("the folder %1 does not exist").arg(QString::fromStdString(folder.string()));
    return {};
}

}  // namespace

std::optional<Options> ParseArguments(const QStringList& args, QString* error) {
    Options options;
    bool onlyPaths = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // After "--" every argument is a path, even one that starts with '-'. A lone "-" is taken
        // as a path in any case.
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
                // "--out=" is six characters long, so mid(6) is the folder. An empty folder name
                // is refused just below.
                dir = arg.mid(6);
            }
            std::error_code ec;
            // fs::status follows links, so a link to a folder is accepted as the output folder.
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
        } else if (!onlyPaths && arg == QLatin1String("--worker")) {
            // This option is absent from UsageText. RunInWorkers passes it to each worker process
            // it starts.
            options.worker = true;
        } else if (!onlyPaths && (arg == QLatin1String("--jobs") || arg.startsWith(QLatin1String("--jobs=")))) {
            const auto value = OptionValue(args, i, QStringLiteral("--jobs"), error);
            if (!value)
                return std::nullopt;
            bool ok = false;
            const int jobs = value->toInt(&ok);
            if (!ok || jobs < 1) {
                *error = QStringLiteral("option --jobs needs a number of at least 1, not %1").arg(*value);
                return std::nullopt;
            }
            options.jobs = jobs;
        } else if (!onlyPaths && (arg == QLatin1String("--report") || arg.startsWith(QLatin1String("--report=")))) {
            const auto value = OptionValue(args, i, QStringLiteral("--report"), error);
            if (!value)
                return std::nullopt;
            if (const QString cause = CannotCreateCause(*value); !cause.isEmpty()) {
                *error = QStringLiteral("cannot write the report %1: %2").arg(*value, cause);
                return std::nullopt;
            }
            options.report = *value;
        } else if (!onlyPaths && arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-")) {
            *error = QStringLiteral("unknown option: %1").arg(arg);
            return std::nullopt;
        } else {
            options.paths << arg;
        }
    }
    // Help and worker mode skip the path checks: help only prints, and a worker takes its files
    // from standard input.
    if (options.help || options.worker)
        return options;
    if (options.paths.isEmpty()) {
        *error = QStringLiteral("no PATH given");
        return std::nullopt;
    }
    for (const QString& path : options.paths) {
        const fs::path host(path.toStdString());
        std::error_code ec;
        const fs::file_status st = fs::status(host, ec);
        // A folder is searched for .doc files later, when it is listed. Only a file given by name
        // must be a .doc here.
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
        // The test ignores case: "a.Doc" passes, while "a.docx" is refused.
        if (!path.toUpper().endsWith(QLatin1String(".DOC"))) {
            *error = QStringLiteral("%1: %2").arg(path, app::LoadString(app::IDS_NOT_WORD_FILE));
            return std::nullopt;
        }
    }
    return options;
}

namespace {

// Stays empty until SetWorkerProgram is called. While it is empty, ResolvedJobs gives 1 and no
// worker is started.
QString g_workerProgram;

QString ProgramPathOf(const QString& hostPath) {
    QString p = platform::ToProgramPath(fs::absolute(fs::path(hostPath.toStdString())).lexically_normal());
    // lexically_normal keeps a trailing separator, as in "dir/", so the mapped path can end in
    // backslashes. Dropping them gives a folder one spelling whichever way it was typed.
    while (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    return p;
}

// 0 means no stop. RequestStop sets it to 1, and CountStop counts it up to 2. PumpMessages, the
// workers' stopLevel and a worker's stop test all read it. As a volatile sig_atomic_t, a write
// made in a handler is seen by the main code.
volatile std::sig_atomic_t g_stopRequested = 0;

// Ctrl-C or a polite kill stops the run between two files, as Stop
// Repairing does; a second one ends the program at once.
void RequestStop(int signal) {
    g_stopRequested = 1;
    // Restoring the default action means the next Ctrl-C or SIGTERM ends the process at once
    // instead of setting the flag again.
    std::signal(signal, SIG_DFL);
}

// With workers, a second one ends every worker (and so its office) at once.
void CountStop(int) {
    // This handler stays installed and stops counting at 2. stopLevel therefore reports 1 after
    // the first signal and 2 after any later one.
    if (g_stopRequested < 2)
        g_stopRequested = g_stopRequested + 1;
}

// Installs the handler for SIGINT and SIGTERM for its lifetime and clears any earlier stop
// request. On destruction both signals go back to the default action, not to whatever was
// installed before.
class StopSignals {
public:
    explicit StopSignals(void (*handler)(int)) {
        g_stopRequested = 0;
        std::signal(SIGINT, handler);
        std::signal(SIGTERM, handler);
    }
    ~StopSignals() {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

// The frame of the command line: the outcome of each file goes to the
// progress display and the report.
class CommandLineFrame : public IFrameServices {
public:
    explicit CommandLineFrame(std::function<void(const FileOutcome&)> done = {}) : m_done(std::move(done)) {}
    // Builds the outcome from TheApp() at once, because the application object holds the account
    // of the repair that just ended. The count argument is not used. A frame made without a
    // callback ignores these calls.
    void FileRepaired(const QString& source, BOOL repaired, int index, int /*count*/) override {
        if (m_done)
            m_done(OutcomeOfRepair(TheApp(), index, source, repaired != FALSE));
    }
    BOOL PumpMessages() override {
        // Each time this is polled, a pending stop request becomes m_bStop. It never reports
        // failure.
        if (g_stopRequested)
            TheApp().m_bStop = TRUE;
        return TRUE;
    }

private:
    std::function<void(const FileOutcome&)> m_done;
};

// The report file: created new, one line per file, each written whole as
// soon as the file is done.
class ReportFile {
public:
    bool Open(const QString& path, QString* cause) {
        // O_EXCL makes creation fail if the file appeared after ParseArguments checked it, so an
        // existing file is never replaced. O_CLOEXEC keeps the descriptor from being inherited by
        // worker programs that are exec'ed.
        m_fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_fd < 0)
            *cause = QStringLiteral("cannot write the report %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return m_fd >= 0;
    }
    ~ReportFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    void Write(const FileOutcome& outcome) {
        // Without --report the file is never opened and every Write does nothing, so callers can
        // write unconditionally.
        if (m_fd < 0)
            return;
        const QByteArray line = ToJsonLine(outcome) + '\n';
        // Each line goes out in a single write call. A short or failed write is shown once; later
        // failures stay silent.
        if (::write(m_fd, line.constData(), static_cast<size_t>(line.size())) != line.size() && !m_failed) {
            m_failed = true;
            platform::MessageBox(QStringLiteral("the report could not be written: %1").arg(QString::fromLocal8Bit(std::strerror(errno))),
                                 QStringLiteral("tessaly-repair"), platform::MbIcon::Error);
        }
    }

private:
    int m_fd = -1;
    bool m_failed = false;
};

// The application object's output settings from the options.
void ApplyOutputOptions(CRecoveryApp& app, const Options& options) {
    // Each pair of flags is set to opposite values, so exactly one of each pair holds.
    app.m_bSaveAsText = options.format == OutputFormat::Text;
    app.m_bSaveAsWord = !app.m_bSaveAsText;
    app.m_bToNewFolder = options.outDir.has_value();
    app.m_bToOriginalFolder = !app.m_bToNewFolder;
    if (options.outDir)
        app.m_strDestination = ProgramPathOf(*options.outDir);
}

// Puts a path into the tree as the Add File and Add Folder commands do.
void ListPath(CLeftView& view, const QString& path, Recurse recurse) {
    CRecoveryApp& app = TheApp();
    const QString programPath = ProgramPathOf(path);
    // m_bStop is cleared so that a stop left from an earlier run does not cut this listing short.
    app.m_bStop = FALSE;
    if (fs::is_directory(fs::path(path.toStdString()))) {
        app.m_strItemFolder = programPath;
        // The folder's earlier listing is removed before it is scanned again.
        view.RemoveListedFolder(programPath);
        app.m_bScanFolder = TRUE;
        app.m_bScanSubfolders = recurse == Recurse::Yes;
        app.m_bAddSingleFile = FALSE;
        view.ScanFolder(programPath);
    } else {
        // As on disk: the tree shows it in upper case but keeps its own name.
        const int cut = programPath.lastIndexOf(QLatin1Char('\\'));
        const QString folder = programPath.left(cut);
        const QString name = programPath.mid(cut + 1);
        app.m_strItemFolder = folder;
        // When the file was added under an already listed folder, or that folder was found, the
        // scan below is skipped.
        if (view.AddFileToListedFolder(folder, name) || view.m_bFolderFound)
            return;  // already listed, or added under its listed folder
        app.m_bScanFolder = FALSE;
        app.m_bScanSubfolders = FALSE;
        app.m_bAddSingleFile = TRUE;
        view.ScanFolder(name);
    }
    // Clears the scan flags so the next listing starts with none of them set.
    app.m_bAddSingleFile = app.m_bScanFolder = app.m_bScanSubfolders = FALSE;
}

// The work folder for the whole of a run; it goes on every way out.
class RunWorkFolder {
public:
    // When setup fails, the cause is shown and SetUp returns false. The destructor removes the
    // work folder only if SetUp made it, and it does so on every return path of the caller.
    bool SetUp() {
        QString cause;
        m_made = SetUpWorkFolder(TheApp(), &cause);
        if (!m_made)
            platform::MessageBox(cause, QStringLiteral("tessaly-repair"), platform::MbIcon::Error);
        return m_made;
    }
    ~RunWorkFolder() {
        if (m_made)
            RemoveWorkFolder(TheApp());
    }

private:
    bool m_made = false;
};

// Without a worker program this is always 1. Otherwise it is the --jobs value, or the core count,
// and never below 1.
int ResolvedJobs(const Options& options) {
    if (g_workerProgram.isEmpty())
        return 1;
    return options.jobs.value_or(std::max(1, QThread::idealThreadCount()));
}

// The files of a run handed to worker processes.
std::vector<FileOutcome> RunInWorkers(const Options& options, const std::vector<QString>& sources, RunProgress& progress,
                                      ReportFile& report) {
    const CRecoveryApp& app = TheApp();
    std::vector<JobFile> files;
    std::int32_t number = 0;
    for (const QString& source : sources) {
        // The numbers a run one file after another would give, in the same order.
        if (options.outDir)
            number = outputnames::FreeRunningNumber(app.m_strDestination, number + 1);
        // Indexes run from 1 in the order of the sources. A number of 0 means no --out was given,
        // and the worker then leaves the running number as it is.
        files.push_back({static_cast<int>(files.size()) + 1, source, options.outDir ? number : 0});
    }
    WorkerRun run;
    run.program = g_workerProgram;
    // Workers get only the output options. Their files arrive as jobs, so --recursive, --jobs and
    // --report are never passed to them.
    run.arguments << QStringLiteral("--worker");
    if (options.format == OutputFormat::Text)
        run.arguments << QStringLiteral("--text");
    if (options.outDir)
        run.arguments << QStringLiteral("--out") << *options.outDir;
    run.jobs = ResolvedJobs(options);
    run.stopLevel = [] { return static_cast<int>(g_stopRequested); };
    std::set<int> reported;
    // The file's messages are relayed before its progress line is given, then the outcome is
    // reported and its index recorded.
    run.done = [&](const FileOutcome& outcome) {
        for (const QString& message : outcome.messages)
            progress.Relay(message);
        progress.FileDone(outcome);
        report.Write(outcome);
        reported.insert(outcome.index);
    };
    // The counting handler is in place only while the workers run and until this function returns.
    const StopSignals stopOn(CountStop);
    const std::vector<FileOutcome> outcomes = RunWorkers(run, files);
    // The files no worker reached are in the report too.
    for (const FileOutcome& outcome : outcomes)
        if (!reported.count(outcome.index))
            report.Write(outcome);
    return outcomes;
}

// A worker: the run's output options, files from standard input.
int ServeAsWorker(const Options& options, std::FILE* in, std::FILE* out) {
    // Each worker makes its own work folder, so workers running side by side do not share work
    // files.
    RunWorkFolder workFolder;
    if (!workFolder.SetUp())
        return kSomeNotRepaired;
    CRecoveryApp& app = TheApp();
    ApplyOutputOptions(app, options);
    // With a count of 0 and no status line, this display only keeps messages, to be returned with
    // each outcome.
    RunProgress kept(out, 0, StatusLine::Off, Messages::Keep);
    // The first signal lets ServeFiles stop taking files, and a second one ends the worker at
    // once.
    const StopSignals stopOn(RequestStop);
    return ServeFiles(in, out, [&](const JobFile& file) {
        // A fresh tree, frame and view for each file, so nothing listed for an earlier file is run
        // again.
        CMemoryTree tree;
        CommandLineFrame frame;
        CLeftView view(tree, frame);
        view.OnInitialUpdate();
        // file.source is a program path from the parent's view. HostPathOf turns it back into a
        // host path, and ListPath maps it once more.
        ListPath(view, HostPathOf(file.source), Recurse::No);
        const std::vector<HTREEITEM> items = view.FileItems();
        // A file that cannot be listed counts as not repaired rather than stopped, since the run
        // itself was not stopped.
        if (items.empty()) {
            FileOutcome lost = NotReached(file.index, file.source);
            lost.result = FileResult::NotRepaired;
            lost.error = QStringLiteral("the file could not be listed");
            return lost;
        }
        // Uses the running number the parent computed in advance. A number of 0 leaves
        // m_nRecoveredIndex as it is.
        if (file.number > 0)
            app.m_nRecoveredIndex = file.number;
        tree.SetTickState(items.front(), TICK_TICKED);
        RunOutcome run;
        std::int32_t result = 0;
        // If BeginRun fails, result stays 0 and the file is reported not repaired with the
        // application's failure report. EndRun is called only for a run that began.
        const bool begun = view.BeginRun(run);
        if (begun)
            result = view.RunOneFile(items.front(), run);
        // The source comes from FullPath, so its spelling matches the one the parent's own view
        // produces.
        FileOutcome outcome = OutcomeOfRepair(app, file.index, view.FullPath(items.front()), result != 0);
        if (begun)
            view.EndRun();
        // The messages are taken after EndRun, so any shown while the run was being ended belong
        // to this outcome.
        outcome.messages = kept.TakeMessages();
        return outcome;
    }, [] { return g_stopRequested != 0; });
}

}  // namespace

// Must be called before RunMain for --jobs to have any effect.
void SetWorkerProgram(const QString& program) { g_workerProgram = program; }

int RunRepair(const Options& options, std::FILE* progressLines, std::FILE* summary) {
    CRecoveryApp& app = TheApp();
    RunWorkFolder workFolder;
    if (!workFolder.SetUp())
        return kSomeNotRepaired;
    ApplyOutputOptions(app, options);

    CMemoryTree tree;
    std::vector<FileOutcome> outcomes;
    RunProgress* display = nullptr;
    ReportFile report;
    // display is still null here. It points at the progress display before any file is run, and
    // this callback relies on that.
    CommandLineFrame frame([&](const FileOutcome& done) {
        FileOutcome outcome = done;
        outcome.messages = display->TakeMessages();
        display->FileDone(outcome);
        report.Write(outcome);
        outcomes.push_back(outcome);
    });
    CLeftView view(tree, frame);
    view.OnInitialUpdate();
    for (const QString& path : options.paths)
        ListPath(view, path, options.recurse);

    // The report is opened only after this check, so no report file is left behind when no file
    // was found.
    if (view.FileItems().empty()) {
        platform::MessageBox(QStringLiteral("no .doc files found"), QStringLiteral("tessaly-repair"), platform::MbIcon::Warning);
        return kSomeNotRepaired;
    }
    if (options.report) {
        QString cause;
        if (!report.Open(*options.report, &cause)) {
            platform::MessageBox(cause, QStringLiteral("tessaly-repair"), platform::MbIcon::Error);
            return kSomeNotRepaired;
        }
    }
    // Ticking the root and passing the tick down ticks every listed file.
    tree.SetTickState(view.m_hRoot, TICK_TICKED);
    view.PropagateTickDown(view.m_hRoot);
    std::vector<QString> sources;
    // The sources follow the FileItems order. A source's position plus one is the index that its
    // outcome carries.
    for (HTREEITEM item : view.FileItems())
        sources.push_back(view.FullPath(item));
    const int count = static_cast<int>(sources.size());

    RunProgress progress(progressLines, count, StatusLine::OnTerminal);
    display = &progress;
    bool cancelled = false;
    // Workers are used only when more than one job and more than one file are in play. Otherwise
    // the ticked files run one after another in this process.
    if (ResolvedJobs(options) > 1 && count > 1) {
        outcomes = RunInWorkers(options, sources, progress, report);
        const bool stopped = std::any_of(outcomes.begin(), outcomes.end(),
                                         [](const FileOutcome& o) { return o.result == FileResult::Stopped; });
        if (stopped)
            platform::MessageBox(app::LoadString(app::IDS_PROCESS_ABORTED), app::LoadString(app::IDS_CAPTION), platform::MbIcon::Warning);
        const auto repaired = std::count_if(outcomes.begin(), outcomes.end(),
                                            [](const FileOutcome& o) { return o.result == FileResult::Repaired; });
        platform::MessageBox(RunSummary(static_cast<int>(repaired), count), app::LoadString(app::IDS_CAPTION), platform::MbIcon::Warning);
    } else {
        const StopSignals stopOn(RequestStop);
        const RunOutcome run = view.RunTickedFiles();
        cancelled = run.cancelled;
        // Outcomes arrive here in file order, so after a stop the first outcomes.size() sources
        // are the ones done. For example, with 5 sources and a stop after 2, indexes 3, 4 and 5
        // are marked not reached.
        for (size_t i = outcomes.size(); i < sources.size() && run.stopped; ++i) {
            outcomes.push_back(NotReached(static_cast<int>(i) + 1, sources[i]));
            report.Write(outcomes.back());
        }
    }
    // The summary names what each file became, or why it did not, in the
    // order of the files.
    std::sort(outcomes.begin(), outcomes.end(), [](const FileOutcome& a, const FileOutcome& b) { return a.index < b.index; });
    // Repaired files are listed first, then all the others, each group in file order.
    for (const FileOutcome& o : outcomes)
        if (o.result == FileResult::Repaired)
            std::fprintf(summary, "  %s -> %s\n", qPrintable(o.source), qPrintable(o.output));
    for (const FileOutcome& o : outcomes)
        if (o.result != FileResult::Repaired)
            std::fprintf(summary, "  %s: not repaired: %s\n", qPrintable(o.source), qPrintable(o.error));
    // An empty set of outcomes or a cancelled run counts as failure, giving exit status 1.
    const bool all = !outcomes.empty() && !cancelled &&
                     std::all_of(outcomes.begin(), outcomes.end(), [](const FileOutcome& o) { return o.result == FileResult::Repaired; });
    return all ? kAllRepaired : kSomeNotRepaired;
}

int RunMain(const QStringList& args, std::FILE* out, std::FILE* err) {
    QString error;
    const auto options = ParseArguments(args, &error);
    if (!options) {
        std::fprintf(err, "tessaly-repair: %s\nTry 'tessaly-repair --help'.\n", qPrintable(error));
        // Any parse error exits with status 2 before anything is listed or written.
        return kBadUsage;
    }
    if (options->help) {
        std::fputs(qPrintable(UsageText()), out);
        // --help prints the usage text and exits with 0, whatever other options were given.
        return kAllRepaired;
    }
    if (options->worker)
        return ServeAsWorker(*options, stdin, out);
    // Progress lines go to out; messages and the summary go to err.
    return RunRepair(*options, out, err);
}

}  // namespace repair_cli
