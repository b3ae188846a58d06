// The main text through the piece table, the stream start and carving.
#include "engine/format/Clx.h"
#include "engine/text/PieceText.h"
#include "engine/text/TextStrategies.h"

#include "docbuilder/DocBuilder.h"

#include <gtest/gtest.h>

using namespace doctext;
using format::ParseClx;
using testdoc::Bytes;
using testdoc::kClxAt;

// A true flag in MakeWordParts marks a piece stored as 8-bit and false one stored as 16-bit, as
// the expected bytes show. 8-bit bytes come out unchanged. The 16-bit piece turns é into 0xE9 and
// Ж, which Windows-1252 lacks, into '?'.
TEST(PieceTable, AssemblesPiecesInTextOrderWhateverTheirStorageOrder) {
    // 8-bit with Windows-1252 punctuation, then 16-bit with a Latin-1
    // letter and a character Windows-1252 lacks, then 8-bit again.
    const auto parts = testdoc::MakeWordParts({{u"Caf\u0093first\u0094 ", true},
                                               {u"caf\u00E9 \u0416 second ", false},
                                               {u"third\r", true}});
    // The Clx starts kClxAt bytes into the table stream that MakeWordParts produced.
    const auto clx = std::span<const std::uint8_t>(parts.table).subspan(kClxAt);
    const auto table = ParseClx(clx);
    ASSERT_TRUE(table.error.empty()) << table.error;
    ASSERT_EQ(table.pieces.size(), 3u);
    // 31 is the count of all characters: 11 in the first piece, 14 in the second and 6 in the
    // third.
    const auto text = AssembleText(parts.wordDocument, table.pieces, 31);
    ASSERT_TRUE(text.error.empty()) << text.error;
    EXPECT_EQ(text.text, "Caf\x93" "first\x94 caf\xE9 ? second third\r");
    // The two flags record which widths the assembled pieces used, and here both occur.
    EXPECT_TRUE(text.any8Bit);
    EXPECT_TRUE(text.any16Bit);
    // Only the first ccpText characters are the main text.
    EXPECT_EQ(AssembleText(parts.wordDocument, table.pieces, 9).text, "Caf\x93" "first");
}

// The two pieces hold 4 + 4 = 8 characters, so asking for 9 must fail. After that, moving the
// second piece's fc to 0xFFFFFFF0 puts it outside the stream, which must fail even for 8.
TEST(PieceTable, PieceOutsideTheStreamOrTooFewCharactersFail) {
    const auto parts = testdoc::MakeWordParts({{u"one ", true}, {u"two\r", false}});
    auto table = ParseClx(std::span<const std::uint8_t>(parts.table).subspan(kClxAt));
    ASSERT_TRUE(table.error.empty());
    EXPECT_FALSE(AssembleText(parts.wordDocument, table.pieces, 9).error.empty());
    table.pieces[1].fc = 0xFFFFFFF0;
    EXPECT_FALSE(AssembleText(parts.wordDocument, table.pieces, 8).error.empty());
}

// One stored stretch of 4000 8-bit characters.
TEST(PieceTable, PiecesRepeatingOneStretchMakeNoMoreTextThanTheStreamHolds) {
    // A damaged table whose thousand pieces all point at the same stored
    // text: assembled, it once made a thousand times the stream's bytes.
    const auto parts = testdoc::MakeWordParts({{std::u16string(4000, u'x'), true}});
    const auto one = ParseClx(std::span<const std::uint8_t>(parts.table).subspan(kClxAt));
    ASSERT_TRUE(one.error.empty());
    std::vector<format::Piece> repeated;
    for (std::uint32_t i = 0; i < 1000; ++i)
        repeated.push_back({4000 * i, 4000 * (i + 1), one.pieces[0].fc, true});
    const auto text = AssembleText(parts.wordDocument, repeated, repeated.back().cpEnd);
    // Refusal must come with an error and no partial text.
    EXPECT_FALSE(text.error.empty());
    EXPECT_TRUE(text.text.empty());
}


// kWhichTblStm set names 1Table as the table stream and clear names 0Table. Both must give the
// same pieces.
TEST(TextFinder, PieceTableThroughTheTableStreamTheFibNames) {
    for (const std::uint16_t flags : {format::FibInfo::kWhichTblStm, std::uint16_t{0}}) {
        SCOPED_TRACE(flags ? "1Table" : "0Table");
        const auto doc = testdoc::WordDocument({{u"Hello ", true}, {u"wide world\r", false}}, flags);
        TextFinder finder(doc.file, {});
        std::string why;
        // The first call is given the FIB's file offset. The second has none and must reach the
        // FIB through the directory's WordDocument entry.
        const auto found = finder.FromPieceTable(doc.fibOffset, &why);
        ASSERT_TRUE(found) << why;
        EXPECT_EQ(found->text, "Hello wide world\r");
        EXPECT_EQ(found->source, TextSource::PieceTable);
        // The same through the directory alone.
        const auto viaDirectory = finder.FromPieceTable(std::nullopt, &why);
        ASSERT_TRUE(viaDirectory) << why;
        EXPECT_EQ(viaDirectory->text, found->text);
    }
}

// Reads the pieces from a file whose header and whole directory sector are zeroed, first with no
// help, then with a directory entry supplied from elsewhere.
TEST(TextFinder, TableStreamFoundFromKnownEntriesWhenTheDirectoryIsGone) {
    const auto parts = testdoc::MakeWordParts({{u"kept text\r", true}});
    testdoc::CfbBuilder b;
    b.Add(u"WordDocument", parts.wordDocument);
    b.Add(u"1Table", parts.table);
    Bytes file = b.Build();
    // The FIB is at the start of the WordDocument stream, so its offset is that stream's first
    // sector.
    const std::uint64_t fibOffset = testdoc::SectorAt(b.startSectors[0]);
    // Destroy header and directory; hand over the entry another reader kept.
    std::fill(file.begin(), file.begin() + 512, 0);
    std::fill(file.begin() + testdoc::SectorAt(b.dirSector), file.begin() + testdoc::SectorAt(b.dirSector + 1), 0);
    format::CfbEntry known;
    const std::u16string_view name = u"1Table";
    std::copy(name.begin(), name.end(), known.name.begin());
    // The length counts bytes of the UTF-16 name plus its terminating null: 2 * 6 + 2 = 14 for
    // "1Table".
    known.nameLength = static_cast<std::uint16_t>(2 * name.size() + 2);
    known.objectType = format::DirectoryEntry::kStream;
    known.startSector = b.startSectors[1];
    known.streamSize = static_cast<std::uint32_t>(parts.table.size());
    {
        // Without it the Clx is still found at fcClx on a sector boundary.
        TextFinder finder(file, {});
        const auto found = finder.FromPieceTable(fibOffset);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->text, "kept text\r");
        // detail names how the table stream was found, and the two searches must report different
        // ways.
        EXPECT_NE(found->detail.find("sector boundary"), std::string::npos) << found->detail;
    }
    TextFinder finder(file, {known});
    std::string why;
    const auto found = finder.FromPieceTable(fibOffset, &why);
    ASSERT_TRUE(found) << why;
    EXPECT_EQ(found->text, "kept text\r");
    EXPECT_NE(found->detail.find("table stream 1Table"), std::string::npos) << found->detail;
}

TEST(TextFinder, InsaneFibsAreRefused) {
    using F = format::FibInfo::Offset;
    using format::FibFcLcb;
    // Each case writes one bad value of width bytes into an otherwise valid FIB, and each must be
    // refused with a reason in why.
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        int width;  // bytes written
    } cases[] = {
        {"wrong identifier", F::wIdent, 0x1234, 2},
        {"encrypted", F::flags, format::FibInfo::kEncrypted | format::FibInfo::kWhichTblStm, 2},
        {"no text", F::ccpText, 0, 4},
        {"text longer than the stream", F::ccpText, 0x7FFFFFFF, 4},
        {"too few fc/lcb pairs", FibFcLcb::Offset::cbRgFcLcb, 20, 2},
        {"Clx beyond the table stream", FibFcLcb::OffsetOf(FibFcLcb::Pair::Clx), 0x00FFFFFF, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = testdoc::WordDocument({{u"some text\r", true}});
        // The 16-bit fields (identifier, flags, cbRgFcLcb) take PutU16. ccpText and the Clx offset
        // take PutU32.
        if (c.width == 2)
            testdoc::PutU16(doc.file, doc.fibOffset + c.at, static_cast<std::uint16_t>(c.value));
        else
            testdoc::PutU32(doc.file, doc.fibOffset + c.at, c.value);
        TextFinder finder(doc.file, {});
        std::string why;
        EXPECT_FALSE(finder.FromPieceTable(doc.fibOffset, &why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(TextFinder, DestroyedFibLeavesThePieceTableToTheSearchOfTheTableStream) {
    // Zeroes the FIB's 512 bytes so nothing in it can be read.
    auto doc = testdoc::WordDocument({{u"Hello ", true}, {u"wide world\r", false}});
    std::fill(doc.file.begin() + static_cast<std::ptrdiff_t>(doc.fibOffset),
              doc.file.begin() + static_cast<std::ptrdiff_t>(doc.fibOffset) + 512, 0);
    TextFinder finder(doc.file, {});
    EXPECT_FALSE(finder.FromPieceTable(doc.fibOffset));
    // Carving must still give the text in order, including the 16-bit second piece, and label it
    // as carved.
    const auto found = finder.ByCarving();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->source, TextSource::Carved);
    EXPECT_EQ(found->text, "Hello wide world\r");
}

// Zeroing the own FIB leaves the foreign one in Other as the only intact FIB. Its offset lies
// outside the stream the directory names WordDocument, so both strategies must refuse it rather
// than return the foreign text.
TEST(TextFinder, FibOutsideTheDirectorysDocumentStreamIsNotUsed) {
    // A second, foreign FIB (as an embedded document's) in another stream.
    const auto own = testdoc::MakeWordParts({{u"own text\r", true}});
    const auto foreign = testdoc::MakeWordParts({{u"foreign text\r", true}});
    testdoc::CfbBuilder b;
    b.Add(u"WordDocument", own.wordDocument);
    b.Add(u"1Table", own.table);
    b.Add(u"Other", foreign.wordDocument);
    Bytes file = b.Build();
    const std::size_t ownFib = testdoc::SectorAt(b.startSectors[0]), foreignFib = testdoc::SectorAt(b.startSectors[2]);
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(ownFib), file.begin() + static_cast<std::ptrdiff_t>(ownFib) + 512, 0);
    TextFinder finder(file, {});
    EXPECT_TRUE(finder.FibOutsideDocumentStream(foreignFib));
    EXPECT_FALSE(finder.FibOutsideDocumentStream(ownFib));
    EXPECT_FALSE(finder.FromStreamStart(foreignFib));
    EXPECT_FALSE(finder.FromPieceTable(foreignFib));
}

TEST(TextFinder, CarvingTheWholeFileStepsOverTheStreamsTheDirectoryNames) {
    // No document stream: the whole file is carved, but for the streams the
    // directory still names (here a picture stream holding prose-like bytes)
    // and the container's own sectors.
    std::string inStream, after;
    // The Data stream is over 4096 bytes, so it has its own regular sectors rather than a place in
    // the mini stream. Its prose is what carving must step over.
    while (inStream.size() < 5000)
        inStream += "Words kept in the picture stream must stay out of the text. ";
    while (after.size() < 1024)
        after += "The lost document text lies after the streams. ";
    testdoc::CfbBuilder b;
    b.Add(u"Data", Bytes(inStream.begin(), inStream.end()));
    Bytes file = b.Build();
    // The lost text is added after Build, past every sector the directory knows, so only the
    // whole-file carve can reach it.
    file.insert(file.end(), after.begin(), after.end());
    TextFinder finder(file, {});
    const auto found = finder.ByCarving();
    ASSERT_TRUE(found);
    EXPECT_NE(found->text.find("The lost document text"), std::string::npos);
    // Nothing from the Data stream may leak into the carved text.
    EXPECT_EQ(found->text.find("picture stream"), std::string::npos);
}
