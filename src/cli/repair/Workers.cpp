/*
 * Spreads a run's files over child processes and is also the child's side of that exchange. The
 * parent starts each worker with pipes on its standard input and output and hands it one
 * tab-separated line per file. It then polls every worker's output for JSON answers, which are
 * matched to the file the worker holds and collected by index. Stop requests close inputs or send
 * signals. When no worker is left, every file gets an outcome in run order. ServeFiles reads those
 * lines in the worker, repairs each file and writes one answer line per file.
 */
#include "Workers.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace repair_cli {
namespace {

// A worker holds at most one file at a time: `busy` is set when a file is handed over and cleared
// when its answer arrives, and only then is it fed again.
struct Worker {
    pid_t pid = -1;
    int toWorker = -1;    // its standard input
    int fromWorker = -1;  // its standard output
    QByteArray pending;   // read, not yet a whole line
    std::optional<JobFile> busy;
};

// The descriptor is reset to -1, so a second call on the same field does nothing.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Starts a worker in a process group of its own: a Ctrl-C at the terminal
// reaches only this run, which tells each worker once.
std::optional<Worker> StartWorker(const WorkerRun& run, QString* cause) {
    int in[2], out[2];
    // Close-on-exec keeps one worker's pipe ends out of workers started later, so closing a
    // worker's input really gives it end of file.
    if (::pipe2(in, O_CLOEXEC) != 0) {
        *cause = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        *cause = QString::fromLocal8Bit(std::strerror(errno));
        ::close(in[0]);
        ::close(in[1]);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the child the leader of a new group whose id is its own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    // These signals go back to their default action in the child, because the parent ignores
    // SIGPIPE and an ignored action would carry over to the worker.
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

    const QByteArray program = run.program.toLocal8Bit();
    std::vector<QByteArray> args{program};
    for (const QString& a : run.arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        *cause = QStringLiteral("%1: %2").arg(run.program, QString::fromLocal8Bit(std::strerror(rc)));
        ::close(in[1]);
        ::close(out[0]);
        return std::nullopt;
    }
    Worker w;
    w.pid = pid;
    w.toWorker = in[1];
    w.fromWorker = out[0];
    return w;
}

bool Hand(Worker& w, const JobFile& file) {
    // Index, number, then source: the field order ServeFiles expects.
    const QByteArray line = QStringLiteral("%1\t%2\t%3\n").arg(file.index).arg(file.number).arg(file.source).toUtf8();
    // A short write counts as failure; with SIGPIPE ignored, writing to a worker that has ended
    // returns an error instead of ending this process.
    if (::write(w.toWorker, line.constData(), static_cast<size_t>(line.size())) != line.size())
        return false;
    w.busy = file;
    return true;
}

// An outcome carrying only the file's place, path and cause.
FileOutcome Lost(const JobFile& file, const QString& cause) {
    FileOutcome o;
    o.index = file.index;
    o.source = HostPathOf(file.source);
    o.error = cause;
    return o;
}

QString EndOf(int status) {
    if (WIFSIGNALED(status))
        return QStringLiteral("the worker process was ended by signal %1").arg(WTERMSIG(status));
    return QStringLiteral("the worker process ended with status %1").arg(WEXITSTATUS(status));
}

}  // namespace

std::vector<FileOutcome> RunWorkers(const WorkerRun& run, const std::vector<JobFile>& files) {
    // A worker that has ended must show up as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Workers finish out of order, so outcomes are kept by index and put back in run order at the
    // end.
    std::map<int, FileOutcome> outcomes;  // by index
    const auto finish = [&](const FileOutcome& o) {
        outcomes[o.index] = o;
        run.done(o);
    };
    size_t next = 0;
    std::vector<Worker> workers;
    QString cause;
    // At least one and at most one per file: jobs 8 with 3 files starts 3, and jobs 0 or no files
    // starts 1.
    const int wanted = std::max(1, std::min<int>(run.jobs, static_cast<int>(files.size())));
    for (int i = 0; i < wanted; ++i)
        if (auto w = StartWorker(run, &cause))
            workers.push_back(std::move(*w));
    int level = 0;
    bool told = false;
    // Hands the next file to a worker, or tells it there are no more.
    const auto feed = [&](Worker& w) {
        // A file that cannot be written is recorded as lost and the next one is tried. Once files
        // run out, or a stop has begun, the worker's input is closed, which ends the worker's
        // reading loop.
        while (level == 0 && next < files.size()) {
            if (Hand(w, files[next++]))
                return;
            finish(Lost(files[next - 1], QStringLiteral("the worker process could not be given the file")));
        }
        CloseFd(w.toWorker);
    };
    for (Worker& w : workers)
        feed(w);

    while (!workers.empty()) {
        // The level only rises. Idle workers have their input closed. Level 1 sends SIGINT once
        // and lets busy workers finish; each rise to 2 or more sends SIGKILL to every worker.
        if (const int now = run.stopLevel(); now > level) {
            level = now;
            for (Worker& w : workers) {
                if (!w.busy)
                    CloseFd(w.toWorker);
                if (level >= 2)
                    ::kill(w.pid, SIGKILL);
                else if (!told)
                    ::kill(w.pid, SIGINT);
            }
            told = true;
        }
        std::vector<pollfd> fds;
        for (const Worker& w : workers)
            fds.push_back({w.fromWorker, POLLIN, 0});
        // The 200 ms timeout keeps the stop level checked even when no worker writes.
        if (::poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR)
            break;
        for (size_t i = 0; i < fds.size(); ++i) {
            // POLLHUP and POLLERR are included so that a worker's end is noticed when read then
            // returns 0 or an error.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Worker& w = workers[i];
            char buffer[4096];
            const ssize_t n = ::read(w.fromWorker, buffer, sizeof buffer);
            if (n > 0) {
                w.pending.append(buffer, n);
                // Splits only on complete lines; a partial line stays in `pending` for the next
                // read.
                for (qsizetype end; (end = w.pending.indexOf('\n')) >= 0;) {
                    const QByteArray line = w.pending.left(end);
                    w.pending.remove(0, end + 1);
                    // A line counts only if it parses and names the file this worker holds; any
                    // other line is ignored.
                    if (auto o = FromJsonLine(line); o && w.busy && o->index == w.busy->index) {
                        w.busy.reset();
                        finish(*o);
                        feed(w);
                    }
                }
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // The worker has ended.
            CloseFd(w.fromWorker);
            CloseFd(w.toWorker);
            int status = 0;
            ::waitpid(w.pid, &status, 0);
            w.pid = -1;
            if (w.busy)
                finish(Lost(*w.busy, EndOf(status)));
        }
        // Ended workers are removed only after the loop, because `fds` matches `workers` by
        // position.
        std::erase_if(workers, [](const Worker& w) { return w.pid < 0; });
        // A worker that ended early is replaced while files wait.
        if (workers.empty() && level == 0 && next < files.size()) {
            if (auto w = StartWorker(run, &cause)) {
                workers.push_back(std::move(*w));
                feed(workers.back());
            }
        }
    }
    std::vector<FileOutcome> all;
    // Files with no outcome are marked not reached after a stop, and otherwise lost with the last
    // start failure, or a general cause when none was recorded.
    for (const JobFile& f : files) {
        if (auto it = outcomes.find(f.index); it != outcomes.end())
            all.push_back(it->second);
        else if (level > 0)
            all.push_back(NotReached(f.index, f.source));
        else
            all.push_back(Lost(f, cause.isEmpty() ? QStringLiteral("no worker process could be started") : cause));
    }
    return all;
}

// A malformed line ends the loop with status 2. A failed write or flush ends it with status 0, and
// so does end of input. The stop request is checked before each line is read.
int ServeFiles(std::FILE* in, std::FILE* out, const std::function<FileOutcome(const JobFile&)>& repair,
               const std::function<bool()>& stopRequested) {
    char* line = nullptr;
    size_t capacity = 0;
    int status = 0;
    while (!stopRequested() && ::getline(&line, &capacity, in) > 0) {
        QString text = QString::fromUtf8(line);
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        const QStringList fields = text.split(QLatin1Char('\t'));
        if (fields.size() != 3) {
            status = 2;
            break;
        }
        // Fields arrive as index, number, source; a number that does not parse becomes 0.
        const JobFile file{fields[0].toInt(), fields[2], fields[1].toInt()};
        const QByteArray answer = ToJsonLine(repair(file)) + '\n';
        if (std::fwrite(answer.constData(), 1, static_cast<size_t>(answer.size()), out) != static_cast<size_t>(answer.size()) ||
            std::fflush(out) != 0)
            break;
    }
    std::free(line);
    return status;
}

}  // namespace repair_cli
