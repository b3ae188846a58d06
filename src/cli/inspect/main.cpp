// tessaly-inspect [--text] [--] FILE...: runs the engine's full pass over
// each file, read-only, and prints what it found; with --text only the
// filtered text. With several files each report starts with its "file:"
// line after an empty line, and each text after a "==> FILE <==" line.
// Exit status: 0 the pass succeeded on every file, 1 it did not on some
// file, 2 bad usage.
#include "InspectReport.h"

#include "app/RecoveryApp.h"
#include "engine/PassOnFile.h"
#include "platform/messagebox.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: tessaly-inspect [--text] [--] FILE...\n");
    return 2;
}

enum class Show { Report, Text };

// One file: true when the pass succeeded.
bool InspectFile(const char* file, Show show, bool heading) {
    // Nothing of the file before may be taken for this one's.
    TheApp().SetTextBuffers({}, {});
    platform::RecordingMessageSink sink;
    const PassOnFileResult result = RunFullPassOnFile(file);
    const QStringList messages = sink.Texts();
    if (!result.opened || show == Show::Text)
        for (const QString& m : messages)
            std::fprintf(stderr, "tessaly-inspect: %s: %s\n", file, m.toLocal8Bit().constData());
    if (!result.opened)
        return false;
    if (show == Show::Text) {
        if (heading)
            std::printf("==> %s <==\n", file);
        const auto& filtered = TheApp().m_pszFilteredText;
        if (result.passResult && !filtered.empty()) {
            const std::string text = FilteredTextUtf8(
                std::string_view(reinterpret_cast<const char*>(filtered.data()), filtered.size()));
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
    } else {
        std::printf("file: %s\n", file);
        const std::string report = InspectReport(*result.engine, result.passResult, messages);
        std::fwrite(report.data(), 1, report.size(), stdout);
    }
    return result.passResult != 0;
}

}  // namespace

int main(int argc, char** argv) {
    Show show = Show::Report;
    bool onlyFiles = false;  // after "--" a name that starts with '-' is a file
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (!onlyFiles && std::strcmp(argv[i], "--") == 0)
            onlyFiles = true;
        else if (!onlyFiles && std::strcmp(argv[i], "--text") == 0 && show == Show::Report)
            show = Show::Text;
        else if (!onlyFiles && argv[i][0] == '-' && argv[i][1] != '\0')
            return Usage();
        else
            files.push_back(argv[i]);
    }
    if (files.empty())
        return Usage();
    const bool several = files.size() > 1;
    bool all = true;
    for (size_t i = 0; i < files.size(); ++i) {
        if (several && i > 0)
            std::fputc('\n', stdout);
        all = InspectFile(files[i], show, several) && all;
        std::fflush(stdout);
    }
    return all ? 0 : 1;
}
