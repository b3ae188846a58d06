/*
 * Tests the Word recovery drivers. RunRecoveryDriver is given injected step functions and checked
 * against a table of outcomes: which steps run, what it returns, and which repair road the report
 * names. The per-version drivers then run against a RepairJob with the recording Word server,
 * covering text view, a plain resave, a full destination, Word refusing to start, unusable
 * recovered text, and a rebuild after Word cannot open the source.
 */
#include "RepairJob.h"
#include "app/StringTable.h"
#include "tree/RecoveryDrivers.h"

using namespace repair_test;

namespace {

// TRUE for the text view makes the drivers only extract text, without starting Word.
class Frame : public IFrameServices {
public:
    explicit Frame(BOOL textView = FALSE) : m_textView(textView) {}
    BOOL TextViewShown() const override { return m_textView; }

private:
    BOOL m_textView;
};

std::int32_t Drive(const CRecoveryDrivers& d, WordVersion v) {
    switch (v) {
    case WordVersion::Word97: return d.RecoverWord97();
    case WordVersion::Word2000: return d.RecoverWord2000();
    case WordVersion::Word2002: return d.RecoverWord2002();
    case WordVersion::Word2003: return d.RecoverWord2003();
    }
    // Reached only for a value outside the four versions; -1 then fails every expected result.
    return -1;
}

TEST(RecoveryDriver, CombinesTheStrategiesAsTheOutcomeTableSays) {
    const struct {
        std::int32_t resave;
        BOOL destinationError;
        std::int32_t fullPass, rebuild;
        std::int32_t result;
        bool fullPassRuns, rebuildRuns;
        RepairRoad road;  // what the file's report says: the road that repaired it, or the last one tried
    } rows[] = {
        {1, FALSE, 1, 1, 1, false, false, RepairRoad::OpenAndResave},
        {1, TRUE, 1, 1, 1, false, false, RepairRoad::OpenAndResave},
        {0, TRUE, 1, 1, 0, false, false, RepairRoad::OpenAndResave},
        {0, FALSE, 0, 1, 0, true, false, RepairRoad::OpenAndResave},
        {0, FALSE, 1, 1, 1, true, true, RepairRoad::Rebuild},
        {0, FALSE, 1, 0, 0, true, true, RepairRoad::Rebuild},
    };
    // A fresh RepairJob per row keeps TheApp state, messages and server calls from leaking between
    // rows.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "resave " << row.resave << " full " << row.destinationError << " pass "
                                        << row.fullPass << " rebuild " << row.rebuild);
        RepairJob job(WordVersion::Word2003);
        std::vector<std::string> ran;
        const CDocRecover* seen = nullptr;
        auto step = [&](const char* name, std::int32_t value) {
            // `name` and `value` are copied because they die when `step` returns; `seen`, `ran`
            // and `row` outlive the driver call and are captured by reference. The resave step
            // sets the destination error the way a real resave that hit a full folder would.
            return [&, name, value](CDocRecover& e) {
                EXPECT_TRUE(seen == nullptr || seen == &e) << "one engine object for the whole call";
                EXPECT_EQ(e.m_strSource, TheApp().m_strSourcePath) << "the source is open";
                seen = &e;
                ran.push_back(name);
                if (std::string(name) == "resave")
                    TheApp().m_bDestinationError = row.destinationError;
                return value;
            };
        };
        const RecoverySteps steps{step("resave", row.resave), step("fullPass", row.fullPass),
                                  step("rebuild", row.rebuild)};
        // Presetting Rebuild proves the rows expecting OpenAndResave were written by the driver.
        // For example, {0, TRUE, ...}: the resave fails with a destination error, so neither later
        // step runs and the result is 0. With {0, FALSE, 0, ...}, a failed full pass stops before
        // the rebuild.
        TheApp().m_account.road = RepairRoad::Rebuild;  // a previous file's
        EXPECT_EQ(RunRecoveryDriver(Frame(), steps), row.result);
        EXPECT_EQ(TheApp().m_account.road, row.road);
        std::vector<std::string> expected{"resave"};
        if (row.fullPassRuns)
            expected.push_back("fullPass");
        if (row.rebuildRuns)
            expected.push_back("rebuild");
        EXPECT_EQ(ran, expected);
    }
}

TEST(RecoveryDriver, SourceThatCannotBeOpenedEndsAtOnce) {
    RepairJob job(WordVersion::Word2003);
    TheApp().m_strSourcePath = job.root + "\\SRC\\GONE.DOC";
    int steps = 0;
    auto count = [&](CDocRecover&) { ++steps; return 1; };
    // The source does not exist, so opening fails before any step; the single message is the path,
    // the open-error text and the reason.
    EXPECT_EQ(RunRecoveryDriver(Frame(), {count, count, count}), 0);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(job.messages.Texts(), QStringList{TheApp().m_strSourcePath + " " + app::LoadString(app::IDS_FILE_OPEN_ERROR) +
                                               " (no such file or folder)"});
}

class RecoveryDrivers : public ::testing::TestWithParam<WordVersion> {};
INSTANTIATE_TEST_SUITE_P(Versions, RecoveryDrivers,
                         ::testing::Values(WordVersion::Word97, WordVersion::Word2000, WordVersion::Word2002,
                                           WordVersion::Word2003),
                         [](const auto& info) { return VersionName(info.param); });

TEST_P(RecoveryDrivers, TextViewOnlyExtractsTheTextWithoutWord) {
    for (const bool good : {true, false}) {
        SCOPED_TRACE(good ? "valid FIB" : "damaged FIB");
        RepairJob job(GetParam());
        job.WriteSource(good ? GoodSource() : DamagedSource());
        const Frame frame(TRUE);
        EXPECT_EQ(Drive(CRecoveryDrivers(frame), GetParam()), good ? 1 : 0);
        EXPECT_EQ(job.server.StartAttempts(), 0);
        EXPECT_TRUE(job.Files("OUT").isEmpty());
        if (good) {
            // The good source's text "Hello\r" comes back with a terminating zero; the damaged one
            // gives 0 and no text.
            EXPECT_EQ(TheApp().m_pszFilteredText, (std::vector<std::uint8_t>{'H', 'e', 'l', 'l', 'o', '\r', 0}));
        }
    }
}

TEST_P(RecoveryDrivers, ADocumentWordOpensIsOnlyResaved) {
    RepairJob job(GetParam());
    const Frame frame;
    EXPECT_EQ(Drive(CRecoveryDrivers(frame), GetParam()), 1);
    EXPECT_EQ(job.server.Instances(), 1);
    EXPECT_EQ(job.server.CountOf("Documents.Add"), 0u);
    EXPECT_EQ(job.Files("OUT"), QStringList{"Recovered_REPORT.DOC"});
    ExpectWordEnded(job.server);
}

TEST_P(RecoveryDrivers, FullDestinationIsReportedOnceAndWordNeverStarts) {
    RepairJob job(GetParam());
    // This override returns 10 free bytes and replaces the job's 1 TiB one while it lives, so the
    // check fails before Word is asked to start.
    platform::ScopedFreeSpaceOverride full([](const QString&) -> std::optional<std::uint64_t> { return 10; });
    const Frame frame;
    EXPECT_EQ(Drive(CRecoveryDrivers(frame), GetParam()), 0);
    EXPECT_TRUE(IsDestinationFullMessage(job.messages.Texts())) << job.messages.Texts().join(" | ").toStdString();
    EXPECT_EQ(job.server.StartAttempts(), 0);
}

TEST_P(RecoveryDrivers, WordMissingIsReportedByBothRoutinesWhenTheFullPassSucceeds) {
    RepairJob job(GetParam());
    job.WriteSource(DamagedSource());
    job.server.RefuseToStart();
    RecoverySteps steps = RecoveryStepsFor(GetParam());
    steps.fullPass = [](CDocRecover&) { return 1; };
    EXPECT_EQ(RunRecoveryDriver(Frame(), steps), 0);
    const QString loadError = WordCannotStartMessage();
    // The resave and the rebuild each try Word once and each report it, giving two starts and two
    // identical messages; the full-pass stub's 1 cannot save the result.
    EXPECT_EQ(job.messages.Texts(), (QStringList{loadError, loadError}));
    EXPECT_EQ(job.server.StartAttempts(), 2);
}

// Text the full pass found that is not text (a code page that lost every
// letter) is not rebuilt into a document of question marks.
TEST_P(RecoveryDrivers, RecoveredCharactersThatAreNotTextAreNotRebuilt) {
    RepairJob job(GetParam());
    job.WriteSource(DamagedSource());
    RecoverySteps steps = RecoveryStepsFor(GetParam());
    steps.fullPass = [](CDocRecover& e) {
        // Inserting at position 0 gives 200 '?' followed by 6 '\r', text with no letters at all.
        e.m_pszText = std::string(6, '\r').replace(0, 0, std::string(200, '?'));
        return 1;
    };
    bool rebuilt = false;
    steps.rebuild = [&](CDocRecover&) {
        rebuilt = true;
        return 1;
    };
    EXPECT_EQ(RunRecoveryDriver(Frame(), steps), 0);
    EXPECT_FALSE(rebuilt);
    EXPECT_EQ(TheApp().m_nFailureText, app::IDS_SEVERELY_CORRUPTED);
    EXPECT_TRUE(TheApp().m_strFailureCause.contains("code page")) << TheApp().m_strFailureCause.toStdString();
}

TEST_P(RecoveryDrivers, ADocumentWordCannotOpenIsRebuilt) {
    RepairJob job(GetParam());
    job.WriteSource(DamagedSource());
    // Only the first Documents.Open fails, in the resave's instance 1. The rebuild then starts
    // instance 2 and types the stub's one text run into a new document, with no message box.
    job.server.FailMember("Documents.Open");
    RecoverySteps steps = RecoveryStepsFor(GetParam());
    steps.fullPass = [](CDocRecover& e) {
        auto run = std::make_unique<TextRunNode>();
        run->text = "Recovered";
        AppendNode(e.m_pRunHead, e.m_pRunTail, std::move(run));
        // Registers the run as one text element, bumping the count after indexing.
        e.m_aElementKinds[e.m_nElementCount++] = ELEM_TEXT;
        return 1;
    };
    EXPECT_EQ(RunRecoveryDriver(Frame(), steps), 1);
    EXPECT_EQ(job.server.Instances(), 2);
    EXPECT_EQ(job.server.Documents(2).at(0).body, QStringLiteral("Recovered\r"));
    EXPECT_EQ(job.Files("OUT"), QStringList{"Recovered_REPORT.DOC"});
    EXPECT_TRUE(job.messages.Boxes().empty());
    ExpectWordEnded(job.server);
}

}  // namespace
