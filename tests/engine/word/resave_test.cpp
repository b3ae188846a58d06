/*
 * Checks each version's Resave routine of CDocRecover, which has Word open the copy at the
 * engine's destination and save it again, as a Word document over the copy or as text beside it.
 * RunResave picks the routine by version, and kRows holds per-version argument counts and
 * behaviour differences. RepairJob supplies the recording server, messages and folders, and
 * OpenEngine returns an engine prepared for the copy. The tests cover argument lists, text paths,
 * preview protection, sources whose text the engine cannot find or Word misreads, Word not
 * starting, a full destination, and a sweep that fails each recorded call.
 */
#include "RepairJob.h"
#include "app/StringTable.h"
#include "automation/DispatchDriver.h"

using namespace repair_test;
using automation::Variant;
using automation::varFalse;
using automation::varOmitted;
using automation::varTrue;
using recording_server::kWordFileMarker;

namespace {

// Maps the version to its Resave entry point; -1 is reached only for a value outside the four
// enumerators.
std::int32_t RunResave(CDocRecover& e, WordVersion v) {
    switch (v) {
    case WordVersion::Word97: return e.ResaveWord97();
    case WordVersion::Word2000: return e.ResaveWord2000();
    case WordVersion::Word2002: return e.ResaveWord2002();
    case WordVersion::Word2003: return e.ResaveWord2003();
    }
    return -1;
}

// Per version: the argument counts for Documents.Open, Document.SaveAs and Document.Protect; the
// recent-files flag in SaveAs; whether a Word save is followed by Close; and whether the copy is
// deleted when Word cannot start.
struct VersionRow {
    WordVersion version;
    std::size_t openArgs, saveAsArgs, protectArgs;
    bool addToRecent, closesAfterWordSave, deletesCopyWithoutWord;
};
// Only Word2000 passes true for the recent-files argument and skips Close after a Word save.
const VersionRow kRows[] = {
    {WordVersion::Word97, 10, 11, 3, false, true, true},
    {WordVersion::Word2000, 12, 11, 3, true, false, false},
    {WordVersion::Word2002, 15, 16, 3, false, true, false},
    {WordVersion::Word2003, 16, 16, 5, false, true, true},
};

class Resave : public ::testing::TestWithParam<VersionRow> {};
INSTANTIATE_TEST_SUITE_P(Versions, Resave, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return VersionName(info.param.version); });

// An empty BSTR, distinct from an omitted argument, fills the string slots of Open and SaveAs.
const Variant kEmpty = Variant::Bstr(QString());

TEST_P(Resave, SavesAWordDocumentOverTheCopyWithThisVersionsArguments) {
    const VersionRow& row = GetParam();
    RepairJob job(row.version);
    auto engine = job.OpenEngine();
    const QString dest = engine->m_strDest;

    EXPECT_EQ(RunResave(*engine, row.version), 1);
    EXPECT_EQ(engine->m_nStatus, 1);
    EXPECT_EQ(engine->m_strDest, dest);
    EXPECT_TRUE(job.messages.Boxes().empty());
    EXPECT_TRUE(job.ReadHost("OUT/Recovered_REPORT.DOC").startsWith(kWordFileMarker));
    ExpectWordEnded(job.server);

    const auto open = job.server.CallsTo("Documents.Open").at(0);
    // The full 16-argument Open list, cut to this version's count; for example, Word97 keeps the
    // first ten.
    std::vector<Variant> expectedOpen{Variant::Bstr(dest), varFalse, varFalse, varFalse, kEmpty, kEmpty,
                                      varFalse, kEmpty, kEmpty, varOmitted, varFalse, varFalse,
                                      varOmitted, varOmitted, varOmitted, varOmitted};
    expectedOpen.resize(row.openArgs);
    EXPECT_EQ(open.args, expectedOpen);

    const auto saveAs = job.server.CallsTo("Document.SaveAs").at(0);
    // The full SaveAs list, cut the same way, so Word97 and Word2000 keep eleven arguments.
    std::vector<Variant> expectedSave{Variant::Bstr(dest), Variant::I4(0), varFalse, kEmpty,
                                      row.addToRecent ? varTrue : varFalse, kEmpty, varFalse, varFalse,
                                      varFalse, varFalse, varFalse, varFalse, varFalse, varFalse,
                                      Variant::I4(0), varFalse};
    expectedSave.resize(row.saveAsArgs);
    EXPECT_EQ(saveAs.args, expectedSave);

    EXPECT_EQ(job.server.CountOf("Document.Close"), row.closesAfterWordSave ? 1u : 0u);
    EXPECT_EQ(job.server.CountOf("Application.Quit"), 1u);
    // A non-preview resave never calls Protect.
    EXPECT_EQ(job.server.CountOf("Document.Protect"), 0u);
    const std::vector<Variant> closeArgs{varFalse, varTrue, varFalse};
    EXPECT_EQ(job.server.CallsTo("Application.Quit").at(0).args, closeArgs);
}

TEST_P(Resave, TextOutputGoesToTheLowerCasedTxtPathAndTheCopyIsRemoved) {
    const VersionRow& row = GetParam();
    RepairJob job(row.version);
    TheApp().m_bSaveAsWord = FALSE;
    TheApp().m_bSaveAsText = TRUE;
    auto engine = job.OpenEngine();
    const QString dest = engine->m_strDest;

    EXPECT_EQ(RunResave(*engine, row.version), 1);
    EXPECT_EQ(job.Files("OUT"), QStringList{"recovered_report.txt"});
    ASSERT_EQ(job.server.Saves().size(), 1u);
    EXPECT_EQ(job.server.Saves()[0].format, 2);
    // The text file takes the lower-cased destination with its last four characters replaced by
    // .txt, so Recovered_REPORT.DOC becomes recovered_report.txt.
    EXPECT_EQ(job.server.Saves()[0].path, dest.toLower().chopped(4) + ".txt");
    EXPECT_EQ(engine->m_strDest, dest.toLower());
    EXPECT_EQ(job.server.CallsTo("Document.SaveAs").at(0).args.size(), row.saveAsArgs);
    // Text output closes the document in every version, including Word2000.
    EXPECT_EQ(job.server.CountOf("Document.Close"), 1u);
    ExpectWordEnded(job.server);
}

TEST_P(Resave, TextOutputInAFolderWhoseNameHoldsDotDocKeepsTheFolder) {
    const VersionRow& row = GetParam();
    // A folder named A.DOCS checks that only the file's ending is replaced, while the folder keeps
    // its name, lower-cased.
    RepairJob job(row.version, QStringLiteral("A.DOCS"), QStringLiteral("X.DOC"));
    TheApp().m_bSaveAsWord = FALSE;
    TheApp().m_bSaveAsText = TRUE;
    auto engine = job.OpenEngine();

    EXPECT_EQ(RunResave(*engine, row.version), 1);
    EXPECT_EQ(job.Files("A.DOCS"), QStringList{"x.txt"});
    EXPECT_TRUE(job.server.Saves().at(0).path.endsWith("\\a.docs\\x.txt"));
}

TEST_P(Resave, PreviewIsProtectedForFormsUnlessWordOpensItProtected) {
    const VersionRow& row = GetParam();
    for (const bool alreadyProtected : {false, true}) {
        SCOPED_TRACE(alreadyProtected ? "already protected" : "not protected");
        RepairJob job(row.version);
        TheApp().m_bPreviewMode = TRUE;
        if (alreadyProtected)
            job.server.SetProtectionOnOpen(2);
        auto engine = job.OpenEngine();
        EXPECT_EQ(RunResave(*engine, row.version), 1);
        // ProtectionType is read once in either case; Protect follows only when Word did not open
        // the document protected.
        EXPECT_EQ(job.server.CountOf("Document.ProtectionType"), 1u);
        const auto protect = job.server.CallsTo("Document.Protect");
        if (alreadyProtected) {
            EXPECT_TRUE(protect.empty());
            continue;
        }
        ASSERT_EQ(protect.size(), 1u);
        // The same five-argument list the rebuild uses, cut to the version's count.
        std::vector<Variant> expected{Variant::I4(2), varFalse, Variant::Bstr("kov41tep"), varOmitted, varOmitted};
        expected.resize(row.protectArgs);
        EXPECT_EQ(protect[0].args, expected);
        EXPECT_EQ(job.server.LastDocument()->protection, 2);
    }
}

// FIB at 512 cleared, and a paragraph that only carving finds.
QByteArray CarvedOnlySource() {
    testdoc::Bytes b = testdoc::DamagedSource();
    // Puts a paragraph at offset 1024, where only carving can find it.
    testdoc::PutBytes(b, 1024, "A paragraph long enough to be carved out of the damaged bytes.\r");
    return AsQByteArray(b);
}

TEST_P(Resave, NoTextThroughAFibClosesWordDeletesTheCopyAndOwnerFiles) {
    const VersionRow& row = GetParam();
    // Carved text is no reason to trust Word's reading of the copy: the full
    // pass and the rebuild take it from there.
    const struct {
        const char* name;
        QByteArray source;
    } cases[] = {{"nothing extracts", DamagedSource()}, {"text only carved", CarvedOnlySource()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RepairJob job(row.version);
        job.WriteSource(c.source);
        // The owner file ~$report.doc must go with the copy, while the unrelated keep.doc must
        // stay.
        RepairJob::WriteHost(job.dir.filePath("OUT/~$report.doc"), "owner");
        RepairJob::WriteHost(job.dir.filePath("OUT/keep.doc"), "other");
        auto engine = job.OpenEngine();

        EXPECT_EQ(RunResave(*engine, row.version), 0);
        EXPECT_EQ(engine->m_nStatus, 0);
        EXPECT_EQ(job.Files("OUT"), QStringList{"keep.doc"});
        EXPECT_EQ(job.server.CountOf("Document.SaveAs"), 0u);
        // Word is closed without a save, so the last two calls are Close then Quit.
        const std::vector<std::string> tail{"Document.Close", "Application.Quit"};
        const auto seq = job.server.MemberSequence();
        ASSERT_GE(seq.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(seq.end() - 2, seq.end()), tail);
        EXPECT_TRUE(job.messages.Boxes().empty());
        ExpectWordEnded(job.server);
    }
}

TEST_P(Resave, AWrongIdentifierAtTheStandardPlaceStillResavesTextFoundThroughTheFib) {
    const VersionRow& row = GetParam();
    RepairJob job(row.version);
    testdoc::Bytes source = testdoc::GoodSource();
    // Zeroes wIdent in the FIB. The text is still found through the FIB position, so the resave
    // goes ahead.
    testdoc::PutU16(source, testdoc::kFibAt + FibInfo::Offset::wIdent, 0);
    job.WriteSource(AsQByteArray(source));
    auto engine = job.OpenEngine();

    EXPECT_EQ(RunResave(*engine, row.version), 1);
    EXPECT_EQ(engine->m_textSource, doctext::TextSource::FibPosition);
    EXPECT_EQ(job.server.CountOf("Document.SaveAs"), 1u);
    EXPECT_EQ(job.Files("OUT"), QStringList{"Recovered_REPORT.DOC"});
    ExpectWordEnded(job.server);
}

// Word's save is kept only when it holds the text the engine read exactly
// (here through the piece table); Word reading other bytes is no repair.
TEST_P(Resave, ATextSaveWithoutTheEnginesWordsIsDiscarded) {
    const VersionRow& row = GetParam();
    const std::u16string text = u"Minutes of the meeting held on Monday about the new library\r";
    for (const bool wordReadsIt : {true, false}) {
        SCOPED_TRACE(wordReadsIt ? "Word reads the text" : "Word reads other bytes");
        RepairJob job(row.version);
        TheApp().m_bSaveAsWord = FALSE;
        TheApp().m_bSaveAsText = TRUE;
        job.WriteSource(AsQByteArray(testdoc::WordDocument({{text, true}}).file));
        // Word's body on open is either the exact text or other bytes; only the exact text keeps
        // the save and its .txt file.
        job.server.SetBodyOnOpen(wordReadsIt ? QString::fromStdU16String(text) : QStringLiteral("\xEC\xA5\xC1"));
        auto engine = job.OpenEngine();

        EXPECT_EQ(RunResave(*engine, row.version), wordReadsIt ? 1 : 0);
        EXPECT_EQ(engine->m_textSource, doctext::TextSource::PieceTable);
        EXPECT_EQ(job.Files("OUT"), wordReadsIt ? QStringList{"recovered_report.txt"} : QStringList{});
        ExpectWordEnded(job.server);
    }
}

TEST_P(Resave, WordThatCannotStartIsReportedOnce) {
    const VersionRow& row = GetParam();
    RepairJob job(row.version);
    job.server.RefuseToStart();
    auto engine = job.OpenEngine();

    EXPECT_EQ(RunResave(*engine, row.version), 0);
    EXPECT_EQ(job.messages.Texts(), QStringList{WordCannotStartMessage()});
    EXPECT_EQ(job.messages.Boxes().at(0).caption, QStringLiteral("Tessaly"));
    // Whether the copy is gone follows the version's deletesCopyWithoutWord.
    EXPECT_EQ(job.Files("OUT").isEmpty(), row.deletesCopyWithoutWord);
    EXPECT_EQ(job.server.Instances(), 0);
}

TEST_P(Resave, FullDestinationEndsBeforeWord) {
    const VersionRow& row = GetParam();
    RepairJob job(row.version);
    // Reports 100 bytes free for any path, so the free-space check ends the resave before Word is
    // started.
    platform::ScopedFreeSpaceOverride full([](const QString&) -> std::optional<std::uint64_t> { return 100; });
    auto engine = job.OpenEngine();
    // A status of 7 set beforehand must stay, showing this early exit leaves m_nStatus alone.
    engine->m_nStatus = 7;

    EXPECT_EQ(RunResave(*engine, row.version), 0);
    EXPECT_EQ(engine->m_nStatus, 7);
    EXPECT_TRUE(IsDestinationFullMessage(job.messages.Texts())) << job.messages.Texts().join(" | ").toStdString();
    EXPECT_EQ(job.server.StartAttempts(), 0);
}

// Whatever call fails, the routine ends with 0, Word told to quit, every
// reference released, no output left and nothing thrown.
TEST_P(Resave, AFailureAtAnyCallEndsInZeroWithWordQuit) {
    const VersionRow& row = GetParam();
    for (const bool text : {false, true}) {
        // A clean run counts the calls, and each index below that count is then made to fail in
        // its own job.
        std::size_t calls = 0;
        {
            RepairJob clean(row.version);
            TheApp().m_bPreviewMode = TRUE;
            TheApp().m_bSaveAsWord = !text;
            TheApp().m_bSaveAsText = text;
            auto engine = clean.OpenEngine();
            ASSERT_EQ(RunResave(*engine, row.version), 1);
            calls = clean.server.Calls().size();
        }
        for (std::size_t i = 0; i < calls; ++i) {
            SCOPED_TRACE(testing::Message() << (text ? "text" : "word") << " output, failing call " << i);
            RepairJob job(row.version);
            TheApp().m_bPreviewMode = TRUE;
            TheApp().m_bSaveAsWord = !text;
            TheApp().m_bSaveAsText = text;
            job.server.FailCall(i);
            auto engine = job.OpenEngine();
            std::int32_t result = -1;
            EXPECT_NO_THROW(result = RunResave(*engine, row.version));
            // Unlike the rebuild sweep, no failure here is passed over: every index must give 0.
            EXPECT_EQ(result, 0) << job.server.Calls().at(i).ToString().toStdString();
            EXPECT_EQ(engine->m_nStatus, 0);
            EXPECT_TRUE(job.Files("OUT").isEmpty()) << job.Files("OUT").join(' ').toStdString();
            ExpectWordEnded(job.server);
        }
    }
}

}  // namespace
