// tessaly-measure-text-judge [--utf8 FILE... | --random COUNT]: the text judge's measures,
// one tab-separated line per text, for setting and checking its thresholds.
//
// Without arguments: every corpus document intact and with each kind of
// damage (seeds 1 and 2), through the engine's full pass, and random files
// of 4 KiB, 64 KiB and 1 MiB (ten seeds each). With --utf8: text files in
// UTF-8 (for example documents of other scripts converted by an office).
// With --random: only random files, COUNT seeds of each size.
// Columns: group, file, pass result, judged characters, word share, junk
// share, text-paragraph share, verdict.
#include "app/RecoveryApp.h"
#include "Damage.h"
#include "engine/PassOnFile.h"
#include "engine/text/TextJudge.h"
#include "platform/codepage.h"
#include "platform/messagebox.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Print(const std::string& group, const std::string& file, int pass, QStringView text) {
    const doctext::TextVerdict v = doctext::JudgeText(text);
    std::printf("%s\t%s\t%d\t%zu\t%.3f\t%.3f\t%.3f\t%s\n", group.c_str(), file.c_str(), pass, v.measures.judged,
                v.measures.WordShare(), v.measures.JunkShare(), v.measures.TextParagraphShare(),
                v.isText ? "text" : "not-text");
}

void MeasureFile(const std::string& group, const std::string& name, const fs::path& path) {
    const PassOnFileResult r = RunFullPassOnFile(path);
    const bool has = r.engine && r.passResult && r.engine->m_pszText;
    const QString text = has ? platform::AnsiToUtf16(*r.engine->m_pszText) : QString();
    Print(group, name, r.passResult, text);
}

std::vector<std::uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    platform::RecordingMessageSink quiet;
    if (argc > 2 && std::string(argv[1]) == "--utf8") {
        for (int i = 2; i < argc; ++i) {
            QFile f(argv[i]);
            if (f.open(QIODevice::ReadOnly))
                Print("utf8", argv[i], 1, QString::fromUtf8(f.readAll()).replace(QLatin1Char('\n'), QChar(0x0D)));
        }
        return 0;
    }
    const bool randomOnly = argc > 2 && std::string(argv[1]) == "--random";
    const unsigned seeds = randomOnly ? static_cast<unsigned>(std::stoul(argv[2])) : 10;
    const fs::path corpus = TESSALY_CORPUS_DIR;
    const fs::path scratch = fs::temp_directory_path() / ("tessaly-measure-judge-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    std::ifstream manifest(randomOnly ? fs::path() : corpus / "MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
        const std::string rel = line.substr(0, line.find('\t'));
        const fs::path doc = corpus / rel;
        MeasureFile("intact", rel, doc);
        const std::vector<std::uint8_t> bytes = ReadAll(doc);
        for (const damage::Kind kind : damage::AllKinds())
            for (std::uint64_t seed : {1, 2}) {
                const fs::path damaged = scratch / "damaged.doc";
                Write(damaged, damage::Apply(kind, seed, bytes));
                MeasureFile(std::string(damage::KindName(kind)), rel, damaged);
            }
    }
    for (const std::size_t size : {std::size_t{4096}, std::size_t{65536}, std::size_t{1} << 20})
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            std::mt19937 gen(seed * 7919 + static_cast<unsigned>(size));
            std::vector<std::uint8_t> bytes(size);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(gen());
            const fs::path random = scratch / "random.doc";
            Write(random, bytes);
            MeasureFile("random", std::to_string(size) + "-" + std::to_string(seed), random);
        }
    fs::remove_all(scratch);
    return 0;
}
