#include "wordserver/OfficeProcess.h"

#include "app/WordProcesses.h"
#include "platform/paths.h"
#include "platform/processes.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace wordserver {
namespace {

// The version the office compares with the profile's last version; when they
// match it skips its first-start work.
QString OfficeSetupVersion() {
    QFile f(QString::fromStdString((OfficeProgramDir().parent_path() / "share/registry/main.xcd").string()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression re(QStringLiteral("ooSetupVersion\">\\s*<value>([^<]+)</value>"));
    const auto m = re.match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

void SeedProfile(const fs::path& profile) {
    fs::create_directories(profile / "user");
    static const QString version = OfficeSetupVersion();
    std::ofstream out(profile / "user" / "registrymodifications.xcu", std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    if (!version.isEmpty())
        out << "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
               "oor:op=\"fuse\"><value>"
            << version.toStdString() << "</value></prop></item>\n";
    out << "<item oor:path=\"/org.openoffice.Setup/Office\"><prop oor:name=\"ooSetupInstCompleted\" "
           "oor:op=\"fuse\"><value>true</value></prop></item>\n"
           "<item oor:path=\"/org.openoffice.Setup/Office\"><prop oor:name=\"FirstStartWizardCompleted\" "
           "oor:op=\"fuse\"><value>true</value></prop></item>\n"
           "<item oor:path=\"/org.openoffice.Office.Recovery/AutoSave\"><prop oor:name=\"Enabled\" "
           "oor:op=\"fuse\"><value>false</value></prop></item>\n"
           "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"UseLocking\" "
           "oor:op=\"fuse\"><value>false</value></prop></item>\n"
           "</oor:items>\n";
    if (!out)
        throw std::runtime_error("cannot write the office profile in " + profile.string());
}

// The reading end of a pipe whose writing end only this process holds, for
// as long as it lives: when it ends, however it ends, the kernel closes the
// writing end and every reader sees the end of the pipe. Both ends are
// closed on exec, so no program this process starts holds them.
int LifePipeReadEnd() {
    static const int readEnd = [] {
        int fds[2] = {-1, -1};
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return -1;
        return fds[0];  // the writing end stays open, unused, until the process ends
    }();
    return readEnd;
}

// The office runs with a character set that holds every file name: under a
// locale without UTF-8 (LANG=C) it would turn the names in file URLs into
// another encoding, or refuse them.
bool LocaleIsUtf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            const QString v = QString::fromLatin1(value).toLower();
            return v.contains(QLatin1String("utf-8")) || v.contains(QLatin1String("utf8"));
        }
    }
    return false;
}

std::vector<std::string> OfficeEnvironment() {
    std::vector<std::string> env;
    const bool utf8 = LocaleIsUtf8();
    for (char** e = environ; *e; ++e) {
        if (!utf8 && std::strncmp(*e, "LC_ALL=", 7) == 0)
            continue;
        env.emplace_back(*e);
    }
    if (!utf8)
        env.emplace_back("LC_ALL=C.UTF-8");
    return env;
}

// In the office's process, between fork and exec: only calls that are safe
// there. A keeper process is forked first; it waits on the life pipe and
// kills the office's process group when the owner has ended, or ends when
// the office has.
// An execve that fails writes its errno into `execError`, which the exec
// closes when it succeeds.
[[noreturn]] void RunOffice(const char* program, char* const argv[], char* const envp[], int lifeRead, int execError) {
    ::setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    for (int sig = 1; sig < NSIG; ++sig)
        ::signal(sig, SIG_DFL);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const pid_t office = ::getpid();
    if (lifeRead >= 0 && ::_Fork() == 0) {
        ::prctl(PR_SET_NAME, "tessaly-keeper", 0, 0, 0);
        if (lifeRead != 3)
            ::dup2(lifeRead, 3);
        ::syscall(SYS_close_range, 0u, 2u, 0u);
        ::syscall(SYS_close_range, 4u, ~0u, 0u);
        for (;;) {
            pollfd pfd{3, POLLIN, 0};
            // Nothing is ever written: the pipe is readable only at its end.
            if (::poll(&pfd, 1, 1000) > 0 || ::getppid() != office)
                break;
        }
        ::kill(-office, SIGKILL);
        ::_exit(0);
    }
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
    ::execve(program, argv, envp);
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(execError, &error, sizeof error);
    ::_exit(127);
}

}  // namespace

fs::path ProfileRoot(OfficeRole role) {
    const fs::path word = platform::ServerProfileRoot();
    return role == OfficeRole::Word ? word : word.parent_path() / "render-profiles";
}

QString ProfileMarker(OfficeRole role) {
    if (role == OfficeRole::Word)
        return platform::WordServerProcessMarker();
    return QUrl::fromLocalFile(QString::fromStdString(ProfileRoot(role).string())).toString(QUrl::FullyEncoded) + "/";
}

fs::path OfficeProgramDir() {
    if (const char* dir = std::getenv("TESSALY_OFFICE_PROGRAM"); dir && *dir)
        return dir;
    return TESSALY_OFFICE_PROGRAM_DIR;
}

OfficeProcess::~OfficeProcess() {
    if (m_pid > 0 || !m_profile.empty())
        Stop(std::chrono::milliseconds(0));
}

void OfficeProcess::Start() {
    const QString name = NewOfficeProfileName();
    m_profile = ProfileRoot(m_role) / name.toStdString();
    m_pipeName = QStringLiteral("tessaly-office-%1").arg(name);
    try {
        SeedProfile(m_profile);
    } catch (const std::exception& e) {
        // A profile that cannot be written makes the office hang at its
        // start; there is nothing to start it on.
        std::error_code ec;
        fs::remove_all(m_profile, ec);
        m_profile.clear();
        throw std::runtime_error(std::string("the office profile cannot be made: ") + e.what());
    }
    Spawn();
}

void OfficeProcess::Restart() {
    Stop(std::chrono::milliseconds(0), Profile::Keep);
    Spawn();
}

void OfficeProcess::Spawn() {
    const std::string name = m_profile.filename().string();
    const fs::path program = OfficeProgramDir() / "soffice.bin";
    const std::string userInstallation =
        "-env:UserInstallation=" + (ProfileMarker(m_role) + QString::fromStdString(name)).toStdString();
    const std::string accept = "--accept=pipe,name=" + m_pipeName.toStdString() + ";urp;StarOffice.ComponentContext";
    std::vector<std::string> args = {program.string(), "--headless", "--invisible", "--nocrashreport",
                                     "--nodefault", "--nologo", "--nofirststartwizard", "--norestore",
                                     "--nolockcheck", userInstallation, accept};
    std::vector<std::string> env = OfficeEnvironment();
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const int lifeRead = LifePipeReadEnd();
    int execError[2] = {-1, -1};
    if (::pipe2(execError, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot start the office: ") + std::strerror(errno));

    const pid_t pid = ::fork();
    if (pid == 0)
        RunOffice(program.c_str(), argv.data(), envp.data(), lifeRead, execError[1]);
    int error = pid < 0 ? errno : 0;
    ::close(execError[1]);
    if (pid > 0) {
        ssize_t n;
        while ((n = ::read(execError[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        if (n != sizeof error)
            error = 0;
        else
            ::waitpid(pid, nullptr, 0);
    }
    ::close(execError[0]);
    if (pid < 0 || error != 0) {
        std::error_code ec;
        fs::remove_all(m_profile, ec);
        m_profile.clear();
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(error));
    }
    // Both sides set the group, so it is in place whichever runs first.
    ::setpgid(pid, pid);
    m_pid = pid;
}

bool OfficeProcess::Alive() {
    const pid_t pid = m_pid;
    if (pid <= 0)
        return false;
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) {
        ::kill(-pid, SIGKILL);  // helpers of the group, if any
        m_pid = -1;
        return false;
    }
    return true;
}

bool OfficeProcess::WaitEnded(std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (Alive()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void OfficeProcess::Kill() {
    const pid_t pid = m_pid;
    if (pid > 0) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    }
}

void OfficeProcess::Stop(std::chrono::milliseconds grace, Profile profile) {
    if (m_pid > 0 && !WaitEnded(grace)) {
        Kill();
        WaitEnded(std::chrono::seconds(10));
    }
    m_pid = -1;
    if (profile == Profile::Remove && !m_profile.empty()) {
        std::error_code ec;
        fs::remove_all(m_profile, ec);
        m_profile.clear();
    }
}

void KillOrphanedOffices() {
    for (const OfficeRole role : {OfficeRole::Word, OfficeRole::Render})
        ReclaimOrphanedOffices(ProfileMarker(role), ProfileRoot(role));
}

}  // namespace wordserver
