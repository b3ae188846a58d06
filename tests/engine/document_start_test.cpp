// The engine object on a source that starts with leading bytes: every read
// and the output copy begin where the document does.
#include "app/RecoveryApp.h"
#include "engine/DocRecover.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads a whole file as bytes; an unopenable file yields an empty vector.
Bytes ReadHost(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteHost(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace

TEST(EngineDocumentStart, LeadingBytesAreSkippedByReadsAndByTheCopy) {
    // The sample document from the source tree is the intact reference; it must exceed 1024 bytes.
    const Bytes intact = ReadHost(std::filesystem::path(TESSALY_SOURCE_DIR) / "samples/tessaly-sample.doc");
    ASSERT_GT(intact.size(), 1024u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    // The cases are: no leading bytes; 1000 filler bytes of 0x3C before the document; and the same
    // filler with the document's eight signature bytes zeroed.
    struct Case {
        const char* name;
        std::size_t leading;
        bool signature;
    } cases[] = {{"intact", 0, true}, {"1000 leading bytes", 1000, true}, {"leading bytes, signature gone", 1000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The source is the filler followed by the intact sample, starting at offset `leading`.
        Bytes source(c.leading, 0x3C);
        source.resize(c.leading + intact.size());
        std::copy(intact.begin(), intact.end(), source.begin() + static_cast<std::ptrdiff_t>(c.leading));
        // Zeroing lands on the document's own first eight bytes, not on the filler.
        if (!c.signature)
            std::fill(source.begin() + static_cast<std::ptrdiff_t>(c.leading),
                      source.begin() + static_cast<std::ptrdiff_t>(c.leading) + 8, 0);
        WriteHost(folder / "source.doc", source);
        ResetTheApp();
        CRecoveryApp& app = TheApp();
        app.m_strSourcePath = platform::ToProgramPath(folder / "source.doc");
        app.m_strWordOutputPath = platform::ToProgramPath(folder / "out.doc");
        app.m_strOutputFolder = platform::ToProgramPath(folder);
        app.m_bToOriginalFolder = FALSE;
        auto engine = std::make_unique<CDocRecover>();
        ASSERT_EQ(engine->OpenSource(), 1);
        // The document start is found at 1000 even when the signature there has been zeroed.
        EXPECT_EQ(engine->m_nDocStart, c.leading);
        engine->m_bSignatureValid = engine->HasCompoundSignature();
        // The signature is judged at the document start, so it is 1 with filler in front and 0
        // only when it was zeroed.
        EXPECT_EQ(engine->m_bSignatureValid, c.signature ? 1 : 0);
        std::array<std::uint8_t, 4> order{};
        // Reads are relative to the document start: offset 28 here is file offset 1028 when 1000
        // bytes lead.
        engine->ReadSourceAt(28, order);  // byte-order mark and sector shift
        EXPECT_EQ(order, (std::array<std::uint8_t, 4>{0xFE, 0xFF, 0x09, 0x00}));
        ASSERT_EQ(engine->PrepareOutputCopy(), 1);
        // The copy is the document itself, its signature restored.
        EXPECT_EQ(ReadHost(folder / "out.doc"), intact);
    }
}
