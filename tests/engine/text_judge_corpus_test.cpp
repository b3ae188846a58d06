// The text judge over real documents: every intact corpus document the
// engine reads is text, random files never are.
#include "engine/PassOnFile.h"
#include "engine/text/TextJudge.h"
#include "platform/codepage.h"
#include "platform/messagebox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

using namespace doctext;

namespace {

// Every intact corpus document whose text the engine reads is text, unless
// the code page lost its characters (they are then mostly '?'); random
// files are never text.
TEST(TextJudgeOnTheCorpus, IntactDocumentsPassAndRandomFilesDoNot) {
    const std::filesystem::path corpus = TESSALY_CORPUS_DIR;
    std::ifstream manifest(corpus / "MANIFEST.tsv");
    if (!manifest)
        GTEST_SKIP() << "corpus not present";
    platform::RecordingMessageSink quiet;
    std::string line;
    std::getline(manifest, line);
    int judged = 0;
    while (std::getline(manifest, line)) {
        const std::string name = line.substr(0, line.find('\t'));
        const PassOnFileResult r = RunFullPassOnFile(corpus / name);
        if (!r.passResult || !r.engine->m_pszText)
            continue;
        const TextVerdict v = JudgeText(platform::AnsiToUtf16(*r.engine->m_pszText));
        ++judged;
        const bool fuzzed = name.find("ofz") != std::string::npos || name.find("clusterfuzz") != std::string::npos;
        // A quarter or more of its characters lost to the code page ('?').
        const bool lost = v.measures.JunkShare() >= 0.25;
        EXPECT_TRUE(v.isText || fuzzed || lost) << name << ": " << v.reason.toStdString();
    }
    EXPECT_GT(judged, 400);
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("tessaly-judge-random-" + std::to_string(::getpid()) + ".doc");
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 gen(seed);
        std::vector<char> bytes(seed % 2 ? 65536 : 262144);
        for (char& b : bytes)
            b = static_cast<char>(gen());
        std::ofstream(scratch, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const PassOnFileResult r = RunFullPassOnFile(scratch);
        if (r.passResult && r.engine->m_pszText) {
            EXPECT_FALSE(JudgeText(platform::AnsiToUtf16(*r.engine->m_pszText)).isText) << "seed " << seed;
        }
    }
    std::filesystem::remove(scratch);
}

}  // namespace
