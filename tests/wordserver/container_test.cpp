// Containers written by the engine's writer, opened by the office: every
// sound corpus document read by the reader and written again opens with the
// text, header, footer, tables and pictures of the original.
#include "WordCall.h"
#include "engine/format/CompoundFile.h"
#include "engine/format/CompoundWriter.h"
#include "engine/format/StreamRecovery.h"
#include "tempdir/TempDir.h"
#include "wordserver/DocumentInspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace wordtest;
namespace fs = std::filesystem;

namespace {

// Hyperlinks ("URL|text") with a link to a file cut to the file's name: a
// relative link resolves against the folder the document lies in.
QStringList FileNamesOnly(QStringList links) {
    for (QString& link : links)
        if (link.startsWith("file:"))
            link = link.mid(link.lastIndexOf('/', link.indexOf('|')) + 1);
    return links;
}

// The corpus documents whose container the reader finds sound, in path order.
std::vector<fs::path> SoundDocuments() {
    std::vector<fs::path> found;
    if (!fs::is_directory(CorpusDir()))
        return found;
    for (const auto& item : fs::recursive_directory_iterator(CorpusDir()))
        if (item.path().extension() == ".doc")
            found.push_back(item.path());
    std::sort(found.begin(), found.end());
    std::erase_if(found, [](const fs::path& p) {
        const auto bytes = testing_support::ReadAll(p);
        const auto cf = format::CompoundFile::Parse(bytes);
        return !format::RecoverStreams(cf) || cf.DamagedBeyondSignature();
    });
    return found;
}

void ExpectSameDocumentWhenWrittenAgain(const std::vector<fs::path>& documents) {
    if (documents.empty())
        GTEST_SKIP() << "no corpus at " << CorpusDir();
    for (const fs::path& source : documents) {
        SCOPED_TRACE(source.string());
        const auto bytes = testing_support::ReadAll(source);
        const auto recovered = format::RecoverStreams(format::CompoundFile::Parse(bytes));
        ASSERT_TRUE(recovered);
        const auto written = format::WriteCompoundFile(recovered->root);
        ASSERT_TRUE(written);
        // Under the source's own name: fields show the file's name.
        testing_support::TempDir dir;
        const fs::path copy = dir.Write(source.filename().string(), *written);
        wordserver::DocumentSummary original, again;
        try {
            original = wordserver::InspectDocument(source);
        } catch (const std::runtime_error&) {
            continue;  // the office cannot open the original either
        }
        if (original.filter != "MS Word 97")
            continue;  // not read as a Word document (a fuzzing case without its table stream)
        EXPECT_NO_THROW(again = wordserver::InspectDocument(copy));
        EXPECT_EQ(again.filter, original.filter);
        EXPECT_EQ(Normalised(again.text), Normalised(original.text));
        EXPECT_EQ(again.header, original.header);
        EXPECT_EQ(again.footer, original.footer);
        EXPECT_EQ(again.tables, original.tables);
        EXPECT_EQ(again.pictures, original.pictures);
        EXPECT_EQ(FileNamesOnly(again.hyperlinks), FileNamesOnly(original.hyperlinks));
    }
}

}  // namespace

TEST(WrittenContainers, OpenInTheOfficeAsTheOriginalsDo) {
    // Every fifteenth: a sample across the corpus's sources.
    std::vector<fs::path> sample;
    const auto all = SoundDocuments();
    for (std::size_t i = 0; i < all.size(); i += 15)
        sample.push_back(all[i]);
    ExpectSameDocumentWhenWrittenAgain(sample);
}

// The whole corpus (some minutes):
//   wordserver_routines_tests --gtest_also_run_disabled_tests --gtest_filter='*EveryCorpus*'
TEST(WrittenContainers, DISABLED_EveryCorpusDocumentOpensAsTheOriginalDoes) {
    ExpectSameDocumentWhenWrittenAgain(SoundDocuments());
}
