// The repair routines against the real server: open-and-resave of intact
// corpus documents, and the rebuild of a document from extracted pieces,
// each checked by reading the output back through the office.
#include "Damage.h"
#include "WordCall.h"
#include "app/RecoveryApp.h"
#include "engine/DocRecover.h"
#include "platform/fileops.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "tempdir/TempDir.h"
#include "wordserver/DocumentInspector.h"
#include "wordserver/WordServer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fstream>

using namespace wordtest;
using testing_support::ReadAll;
namespace fs = std::filesystem;

namespace {

// Maps each emulated version to the ProgID written as CurVer; any value outside the four cases
// gives an empty string.
QString CurVerOf(WordVersion v) {
    switch (v) {
    case WordVersion::Word97: return "Word.Application.8";
    case WordVersion::Word2000: return "Word.Application.9";
    case WordVersion::Word2002: return "Word.Application.10";
    case WordVersion::Word2003: return "Word.Application.11";
    }
    return {};
}

// A repair job in a private folder, the server emulating `version`.
class Job {
public:
    // Every Job starts from a reset application whose source, output, Word output and temp paths
    // all sit in one fresh temporary folder. Paths are converted to the program's backslash form,
    // so SOURCE.DOC is read from SRC and results land in OUT.
    explicit Job(WordVersion version) {
        // The CurVer value decides which Word version the registered server answers as, so each
        // Job can emulate a different version.
        Env().SetCurVer(CurVerOf(version));
        wordserver::RegisterWordServer();
        ResetTheApp();
        // SRC, OUT and WORK must exist before the engine opens the source or writes into the
        // output and temp folders.
        for (const char* sub : {"SRC", "OUT", "WORK"})
            QDir(m_dir.path()).mkpath(sub);
        const QString root = platform::ToProgramPath(m_dir.path().toStdString());
        CRecoveryApp& app = TheApp();
        app.m_strSourcePath = root + "\\SRC\\SOURCE.DOC";
        app.m_strOutputFolder = root + "\\OUT";
        app.m_strWordOutputPath = app.m_strOutputFolder + "\\Recovered_SOURCE.DOC";
        app.m_strTempFolder = root + "\\WORK";
        // Output goes to the original folder setting, with the output folder already pointed at
        // OUT.
        app.m_bToOriginalFolder = TRUE;
        // Message boxes go to a recording sink, so a test can assert that none were shown instead
        // of blocking on one.
        platform::SetMessageSink(&m_messages);
    }
    // Resetting again on destruction keeps one Job's settings from reaching the next Job in the
    // same loop.
    ~Job() { ResetTheApp(); }
    // Host paths use forward slashes under the real temporary folder, while the app's own paths
    // use the program form.
    fs::path Host(const char* relative) const { return fs::path(m_dir.path().toStdString()) / relative; }
    void CopySource(const fs::path& from) { fs::copy_file(from, Host("SRC/SOURCE.DOC")); }
    // The engine is built only after the source has been copied or written, because OpenSource
    // must succeed (return 1) for the routines to run.
    std::unique_ptr<CDocRecover> Engine() {
        auto e = std::make_unique<CDocRecover>();
        EXPECT_EQ(e->OpenSource(), 1);
        // The destination is the Word output path set in the constructor, so results appear as
        // OUT/Recovered_SOURCE.DOC.
        e->m_strDest = TheApp().m_strWordOutputPath;
        return e;
    }
    // True once any message box reached the recording sink during this Job.
    bool MessageShown() const { return !m_messages.Boxes().empty(); }

private:
    // QTemporaryDir removes its folder, and everything in it, when the Job is destroyed.
    QTemporaryDir m_dir;
    platform::RecordingMessageSink m_messages;
};

// Word97 uses the 97 routine; every other version, including 2000 and 2002, goes through the 2003
// routine.
std::int32_t Resave(CDocRecover& e, WordVersion v) {
    return v == WordVersion::Word97 ? e.ResaveWord97() : e.ResaveWord2003();
}
// Same split as Resave: only Word97 takes the 97 rebuild.
std::int32_t Rebuild(CDocRecover& e, WordVersion v) {
    return v == WordVersion::Word97 ? e.RebuildWord97() : e.RebuildWord2003();
}

// Intact documents written by Word, of the simple kind (no complex
// fast-save, no encryption).
const char* const kResaveSample[] = {"apache-poi/47304.doc", "apache-poi/52420.doc", "apache-poi/56880.doc",
                                     "apache-poi/61586.doc", "apache-poi/Bug28627.doc", "apache-poi/Bug47742.doc"};

// Suite parameterised by the emulated Word version; the instantiation at the end runs it for 2003
// and 97.
class Routines : public ::testing::TestWithParam<WordVersion> {};

// Each sample is resaved in its own Job, then the output and the original are both read back
// through the server and compared.
TEST_P(Routines, ResavedCorpusDocumentsLoadBackWithTheirText) {
    // Without the corpus folder the whole test is skipped rather than failed.
    if (!fs::is_directory(CorpusDir()))
        GTEST_SKIP() << "no corpus at " << CorpusDir();
    // Counts only samples the engine actually resaved, so missing files and documents the engine
    // turns down do not count toward the minimum.
    int resaved = 0;
    for (const char* name : kResaveSample) {
        SCOPED_TRACE(name);
        const fs::path source = CorpusDir() / name;
        if (!fs::exists(source))
            continue;
        Job job(GetParam());
        job.CopySource(source);
        // Preview mode is why the saved output is expected to be protected for forms.
        TheApp().m_bPreviewMode = TRUE;
        auto engine = job.Engine();
        const std::int32_t result = Resave(*engine, GetParam());
        if (result != 1)
            continue;  // the engine found no usable text: the rebuild's case, not this one
        ++resaved;
        const auto out = wordserver::InspectDocument(job.Host("OUT/Recovered_SOURCE.DOC"));
        const auto original = wordserver::InspectDocument(source);
        EXPECT_EQ(out.filter, "MS Word 97");
        EXPECT_EQ(Normalised(out.text), Normalised(original.text));
        EXPECT_TRUE(out.formProtected) << "a preview is saved protected for forms";
        EXPECT_FALSE(job.MessageShown());
    }
    // At least two of the six samples must succeed, so a run where almost every document is
    // skipped still fails.
    EXPECT_GE(resaved, 2) << "too few sample documents went through open-and-resave";
    // After the loop no Word may be left running from any of the Jobs.
    EXPECT_FALSE(TheApp().IsWordRunning());
}

// Each damaged copy is written as the source, resaved with the 2003 routine, and compared field by
// field with the intact document as the server reads it.
TEST(RebuiltContainer, DamagedContainersComeBackThroughOpenAndResaveWithTheirFormatting) {
    // A document with a bold centred title, a header line, pictures in its
    // footer and tables; its container damaged beyond the signature.
    const fs::path source = CorpusDir() / "apache-poi/53446.doc";
    if (!fs::exists(source))
        GTEST_SKIP() << "no corpus document " << source;
    // The intact bytes are kept so each case can derive its own damaged copy from them.
    const auto original = ReadAll(source);
    const auto intact = wordserver::InspectDocument(source);
    auto headerZeroed = original;
    // Zeroes exactly the compound header's byte count at the start of the file, leaving everything
    // after it intact.
    std::fill_n(headerZeroed.begin(), format::CompoundHeader::kBytes, std::uint8_t{0});
    // Every case uses seed 1, so the damaged bytes are the same on every run.
    const struct {
        const char* damage;
        std::vector<std::uint8_t> bytes;
        // The directory case sets this false, so picture counts are compared only where the
        // directory survived.
        bool objectsKept;  // a lost directory takes the embedded objects' names with it
    } cases[] = {
        {"header sector zeroed", headerZeroed, true},
        {"header overwritten", damage::Apply(damage::Kind::HeaderOverwritten, 1, original), true},
        {"FAT destroyed", damage::Apply(damage::Kind::FatDestroyed, 1, original), true},
        {"directory destroyed", damage::Apply(damage::Kind::DirectoryDestroyed, 1, original), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        Job job(WordVersion::Word2003);
        // The source is written by hand here rather than copied, because the bytes come from
        // memory.
        fs::create_directories(job.Host("SRC"));
        std::ofstream(job.Host("SRC/SOURCE.DOC"), std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        auto engine = job.Engine();
        // A container rebuilt from damage must still resave through open-and-resave and return 1.
        EXPECT_EQ(engine->ResaveWord2003(), 1);
        // The engine must report that it rebuilt the container, not that it read the file as it
        // was.
        EXPECT_TRUE(engine->m_bContainerRebuilt);
        const auto out = wordserver::InspectDocument(job.Host("OUT/Recovered_SOURCE.DOC"));
        EXPECT_EQ(out.filter, "MS Word 97");
        EXPECT_EQ(Normalised(out.text), Normalised(intact.text));
        EXPECT_EQ(out.header, intact.header);
        EXPECT_EQ(out.footer, intact.footer);
        EXPECT_EQ(out.tables, intact.tables);
        // Pictures are compared only when the damage left the embedded objects' names.
        if (c.objectsKept) {
            EXPECT_EQ(out.pictures, intact.pictures);
        }
        // Compares the whole source file with the bytes written before the repair.
        EXPECT_EQ(ReadAll(job.Host("SRC/SOURCE.DOC")), c.bytes);  // the source is never touched
    }
    // After all four cases no Word process may remain.
    EXPECT_FALSE(TheApp().IsWordRunning());
}

// With only text output chosen, the resave writes a lower-case .txt file in OUT and no .doc at
// all.
TEST_P(Routines, ResaveAsTextWritesTheAnsiTextFile) {
    const fs::path source = CorpusDir() / "apache-poi/47304.doc";
    if (!fs::exists(source))
        GTEST_SKIP() << "no corpus document " << source;
    Job job(GetParam());
    job.CopySource(source);
    // Both flags are set, so Word output is off and text output is on.
    TheApp().m_bSaveAsWord = FALSE;
    TheApp().m_bSaveAsText = TRUE;
    auto engine = job.Engine();
    ASSERT_EQ(Resave(*engine, GetParam()), 1);
    // The text file name is lower case, unlike the Word output name set in Job.
    const QString text = ReadTextFile(job.Host("OUT/recovered_source.txt"));
    // No Word output may appear when only text output is chosen.
    EXPECT_FALSE(fs::exists(job.Host("OUT/recovered_source.doc")));
    EXPECT_EQ(Normalised(text), Normalised(wordserver::InspectDocument(source).text));
    // The text file must use CRLF line ends.
    EXPECT_TRUE(text.contains("\r\n"));
}

// The pieces a full pass takes from a damaged document with a header, a
// hyperlink, a table and a picture, in document order.
void FillExtracted(CDocRecover& e) {
    // Appends one text run to the run list and records ELEM_TEXT at the next slot of the
    // element-kind array. The kind array keeps document order across all lists, while each list
    // keeps only its own kind.
    auto run = [&](const char* text) {
        auto n = std::make_unique<TextRunNode>();
        n->text = text;
        // Head and tail are both passed, so AppendNode can link the node at the end and move the
        // tail.
        AppendNode(e.m_pRunHead, e.m_pRunTail, std::move(n));
        // m_nElementCount grows by one per element. After the six calls below it is 6, in the
        // order text, hyperlink, text, table, picture, text.
        e.m_aElementKinds[e.m_nElementCount++] = ELEM_TEXT;
    };
    // The header and footer are stored once on the engine, not as elements in the kind array.
    e.m_pHeaderFooter = std::make_unique<HeaderFooterText>();
    e.m_pHeaderFooter->header = std::string("Quarterly report\r");
    // Each length is taken from the string itself so the two agree. "Quarterly report\r" gives 17,
    // which fits the uint16_t field.
    e.m_pHeaderFooter->headerLength = static_cast<std::uint16_t>(e.m_pHeaderFooter->header.size());
    e.m_pHeaderFooter->footer = std::string("Page\x20\x13\x20PAGE\x20\\*ARABIC\x20\x14" "1\x15\r", 22);
    e.m_pHeaderFooter->footerLength = static_cast<std::uint16_t>(e.m_pHeaderFooter->footer.size());
    run("First paragraph of the report.");
    auto link = std::make_unique<HyperlinkNode>();
    link->displayText = "the project page";
    link->address = "http://example.org/tessaly";
    AppendNode(e.m_pLinkHead, e.m_pLinkTail, std::move(link));
    e.m_aElementKinds[e.m_nElementCount++] = ELEM_HYPERLINK;
    run(" Text after the link.");
    auto table = std::make_unique<TableNode>();
    // The literal is split after each \x07 so that the following characters are not read as more
    // hex digits of the escape. The parts give 3+4+3+4 = 14 bytes, matching the explicit count.
    table->text = std::string("a1\x07" "b1\x07\x07" "a2\x07" "b2\x07\x07", 14);
    // Length, rows and columns must describe the same 2 by 2 table the server later reports as
    // four cells.
    table->length = static_cast<std::uint16_t>(table->text.size());
    table->rows = 2;
    table->columns = 2;
    AppendNode(e.m_pTableHead, e.m_pTableTail, std::move(table));
    e.m_aElementKinds[e.m_nElementCount++] = ELEM_TABLE;
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
        0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
        0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    auto picture = std::make_unique<PictureNode>();
    // The bytes are copied with their full array size, since the data may contain zero bytes.
    picture->data = std::string(reinterpret_cast<const char*>(png), sizeof png);
    picture->size = static_cast<std::int32_t>(sizeof png);
    picture->name = "temp.png";
    AppendNode(e.m_pPictureHead, e.m_pPictureTail, std::move(picture));
    e.m_aElementKinds[e.m_nElementCount++] = ELEM_PICTURE;
    // The final run makes text the last element, which the rebuild test checks with endsWith.
    run("Last paragraph.");
}

// Rebuilds a document from hand-made pieces rather than from the sample's own content, then checks
// each kind of piece in the output.
TEST_P(Routines, RebuildHoldsHeaderFooterLinkTableAndPicture) {
    Job job(GetParam());
    job.CopySource(fs::path(TESSALY_SOURCE_DIR) / "samples/tessaly-sample.doc");
    // Preview mode is why the rebuilt document is expected to be form-protected.
    TheApp().m_bPreviewMode = TRUE;
    auto engine = job.Engine();
    FillExtracted(*engine);
    ASSERT_EQ(Rebuild(*engine, GetParam()), 1);
    EXPECT_FALSE(TheApp().IsWordRunning());
    const auto s = wordserver::InspectDocument(job.Host("OUT/Recovered_SOURCE.DOC"));
    EXPECT_EQ(s.filter, "MS Word 97");
    EXPECT_TRUE(s.header.startsWith("Quarterly report")) << s.header.toStdString();
    // The emulated Word 97 shows the footer as typed and the link by its address in both parts of
    // the address|text pair. The 2003 server builds page-number fields and keeps the link's
    // display text.
    if (GetParam() == WordVersion::Word97) {
        // Word 97 has no page AutoText: the footer text is typed as it is.
        EXPECT_TRUE(s.footer.startsWith("Page")) << s.footer.toStdString();
        EXPECT_EQ(s.hyperlinks, QStringList({"http://example.org/tessaly|http://example.org/tessaly"}));
    } else {
        EXPECT_TRUE(s.footer.startsWith("Page 1 of 1")) << s.footer.toStdString();
        EXPECT_TRUE(s.pageFields.contains("PageNumber"));
        EXPECT_TRUE(s.pageFields.contains("PageCount"));
        EXPECT_EQ(s.hyperlinks, QStringList({"http://example.org/tessaly|the project page"}));
    }
    // One table, read back as its four cells in row order.
    EXPECT_EQ(s.tables, 1);
    EXPECT_EQ(s.tableCells, QStringList({"a1", "b1", "a2", "b2"}));
    EXPECT_EQ(s.pictures, 1);
    EXPECT_TRUE(s.formProtected);
    const QString text = Normalised(s.text);
    EXPECT_TRUE(text.startsWith("First paragraph of the report.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Text after the link.")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("Last paragraph.")) << text.toStdString();
    // The picture is written to WORK as temp.png for insertion, and the rebuild must delete it
    // afterwards.
    EXPECT_FALSE(fs::exists(job.Host("WORK/temp.png"))) << "the picture file is removed";
}

// With text output only, the rebuild writes recovered_source.txt and no Word document.
TEST_P(Routines, RebuildAsTextWritesTheTextFileOnly) {
    Job job(GetParam());
    job.CopySource(fs::path(TESSALY_SOURCE_DIR) / "samples/tessaly-sample.doc");
    // Word output is turned off and text output on, as in the resave text test.
    TheApp().m_bSaveAsWord = FALSE;
    TheApp().m_bSaveAsText = TRUE;
    auto engine = job.Engine();
    FillExtracted(*engine);
    ASSERT_EQ(Rebuild(*engine, GetParam()), 1);
    // Expected text differs by version because Word 97 writes the link's address where 2003 writes
    // its display text.
    const QString text = ReadTextFile(job.Host("OUT/recovered_source.txt"));
    // Every run ends with a paragraph mark; the link follows without one.
    EXPECT_TRUE(text.startsWith("First paragraph of the report.\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(GetParam() == WordVersion::Word97 ? "http://example.org/tessaly Text after the link."
                                                                : "the project page Text after the link."))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Last paragraph.\r\n")) << text.toStdString();
    // No Word output may appear when only text output is chosen.
    EXPECT_FALSE(fs::exists(job.Host("OUT/recovered_source.doc")));
    EXPECT_FALSE(TheApp().IsWordRunning());
}

// Everything the inspection reads of a saved document, a line a field.
QStringList Described(const wordserver::DocumentSummary& s) {
    // Table widths are turned into text first so they can be joined like the other list fields.
    QStringList widths;
    for (int w : s.tableWidths)
        widths << QString::number(w);
    // One line per field, so a failed comparison of two summaries shows exactly which field
    // differs.
    return {"filter: " + s.filter, "text: " + s.text, "header: " + s.header, "footer: " + s.footer,
            "page fields: " + s.pageFields.join('|'), "tables: " + QString::number(s.tables),
            "cells: " + s.tableCells.join('|'), "table widths: " + widths.join('|'),
            "pictures: " + QString::number(s.pictures), "linked pictures: " + QString::number(s.linkedPictures),
            "hyperlinks: " + s.hyperlinks.join('|'), QStringLiteral("form protected: %1").arg(s.formProtected)};
}

// A repair in a warm office gives what it gives in a fresh one, even after
// an office that served hostile work: a document built with a protected
// form, fields, a table and a picture, one left open when its Application
// quit, and one Application released in mid-repair without Quit.
TEST(WarmOfficeRoutines, NothingOfAHostileRepairReachesTheNextOne) {
    // The current bounds are saved and restored later, so this test does not change the keeping
    // rules for later tests.
    const auto saved = wordserver::CurrentWarmOfficeBounds();
    // One complete 2003 rebuild in a fresh Job. The output is copied under the environment root
    // with the tag as its name, because the Job's temporary folder is deleted when the Job ends.
    const auto repair = [](const char* tag) {
        Job job(WordVersion::Word2003);
        job.CopySource(fs::path(TESSALY_SOURCE_DIR) / "samples/tessaly-sample.doc");
        TheApp().m_bPreviewMode = TRUE;
        auto engine = job.Engine();
        FillExtracted(*engine);
        EXPECT_EQ(Rebuild(*engine, WordVersion::Word2003), 1) << tag;
        const fs::path out = Env().root() / (std::string(tag) + ".doc");
        fs::copy_file(job.Host("OUT/Recovered_SOURCE.DOC"), out, fs::copy_options::overwrite_existing);
        return out;
    };
    wordserver::EndWarmOffices();
    // Keeping is turned off and no office is held, so this first repair runs in a fresh office and
    // serves as the reference.
    wordserver::SetWarmOfficeBounds({false, 0, 0});
    const fs::path fresh = repair("fresh-office");
    const auto expected = wordserver::InspectDocument(fresh);

    // Keeping is turned on with room for 1000 documents and a 4 MiB memory bound, so an office may
    // be kept between repairs.
    wordserver::SetWarmOfficeBounds({true, 1000, 4L * 1024 * 1024});
    {
        // The hostile steps leave a Word 2003 document open, add a new document with stray text,
        // protect it, and quit the Application while both are still open.
        const fs::path hostile = repair("hostile");
        // Obj wraps the raw Application so it is released when the block ends.
        Obj app(wordserver::CreateWordApplication(WordVersion::Word2003), WordInterface::Application);
        Obj documents = Get(WordVersion::Word2003, app, "Documents");
        Obj left = Open(WordVersion::Word2003, documents, platform::ToProgramPath(hostile));
        // The dispatch is detached from the Add result so the new document can be held as its own
        // Obj.
        Obj added(Call(WordVersion::Word2003, documents, "Add", {Omitted(), Omitted(), Omitted(), Omitted()}).DetachDispatch(),
                  WordInterface::Document);
        Call(WordVersion::Word2003, Get(WordVersion::Word2003, app, "Selection"), "TypeText", {Str("stray text")});
        Protect(WordVersion::Word2003, added);
        // Quit runs while documents are still open, which is the state a kept office must not pass
        // on.
        Quit(WordVersion::Word2003, app);
        // This second Application opens the document and is only released at the end of the block,
        // never quit.
        Obj abandoned(wordserver::CreateWordApplication(WordVersion::Word2003), WordInterface::Application);
        Open(WordVersion::Word2003, Get(WordVersion::Word2003, abandoned, "Documents"), platform::ToProgramPath(hostile));
    }
    // A positive process id means an office is waiting to be reused.
    const pid_t warm = wordserver::IdleWordOffice();
    ASSERT_GT(warm, 0) << "no office was kept warm";
    // This repair must be served by the warm office found above.
    const fs::path again = repair("warm-office");
    // After the repair the same process is waiting again, which shows the repair ran in it.
    EXPECT_EQ(wordserver::IdleWordOffice(), warm) << "the repair did not run in the warm office";
    const auto got = wordserver::InspectDocument(again);
    // Bounds are restored and the offices ended before the comparisons, so they end even when the
    // comparisons fail.
    wordserver::SetWarmOfficeBounds(saved);
    wordserver::EndWarmOffices();

    // Every inspected field of the warm-office output must match the fresh-office reference.
    EXPECT_EQ(Described(got), Described(expected));
    EXPECT_FALSE(got.text.contains("stray text"));
}

// The test names come from WordVersionName, so each instance is named after its version.
INSTANTIATE_TEST_SUITE_P(Versions, Routines, ::testing::Values(WordVersion::Word2003, WordVersion::Word97),
                         [](const auto& info) { return automation::WordVersionName(info.param).toStdString(); });

}  // namespace
