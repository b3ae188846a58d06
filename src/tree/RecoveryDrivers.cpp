#include "tree/RecoveryDrivers.h"

#include "app/RecoveryApp.h"
#include "engine/DocRecover.h"
#include "engine/text/TextJudge.h"
#include "platform/codepage.h"

#include <memory>

using automation::WordVersion;

namespace {

// Recovered characters that are not text: nothing is written, and the text
// is not offered either (a preview would show it as the document's).
std::int32_t Refuse(const QString& cause) {
    CRecoveryApp& app = TheApp();
    app.NoteFailure(app::IDS_SEVERELY_CORRUPTED, cause);
    app.SetTextBuffers({}, {});
    return 0;
}

// What the engine learnt of the file goes into the account of the repair,
// however the driver ends.
class AccountOfEngine {
public:
    explicit AccountOfEngine(const CDocRecover& engine) : m_engine(engine) {}
    ~AccountOfEngine() {
        RepairAccount& account = TheApp().m_account;
        account.textSource = m_engine.m_textSource == doctext::TextSource::None
                                 ? QString()
                                 : QString::fromLatin1(doctext::TextSourceName(m_engine.m_textSource));
        account.defects.clear();
        for (const format::Defect& d : m_engine.Defects())
            account.defects.push_back({QString::fromLatin1(format::DefectLevelName(d.level)), QString::fromStdString(d.text)});
    }
    AccountOfEngine(const AccountOfEngine&) = delete;
    AccountOfEngine& operator=(const AccountOfEngine&) = delete;

private:
    const CDocRecover& m_engine;
};

}  // namespace

RecoverySteps RecoveryStepsFor(WordVersion version) {
    using Routine = std::int32_t (CDocRecover::*)();
    Routine resave = &CDocRecover::ResaveWord2003;
    Routine rebuild = &CDocRecover::RebuildWord2003;
    switch (version) {
    case WordVersion::Word97: resave = &CDocRecover::ResaveWord97; rebuild = &CDocRecover::RebuildWord97; break;
    case WordVersion::Word2000: resave = &CDocRecover::ResaveWord2000; rebuild = &CDocRecover::RebuildWord2000; break;
    case WordVersion::Word2002: resave = &CDocRecover::ResaveWord2002; rebuild = &CDocRecover::RebuildWord2002; break;
    case WordVersion::Word2003: break;
    }
    return {[resave](CDocRecover& e) { return (e.*resave)(); }, [](CDocRecover& e) { return e.RunFullPass(); },
            [rebuild](CDocRecover& e) { return (e.*rebuild)(); }};
}

std::int32_t RunRecoveryDriver(const IFrameServices& frame, const RecoverySteps& steps) {
    // The engine object is large; it lives on the heap for this call only.
    const auto engine = std::make_unique<CDocRecover>();
    if (!engine->OpenSource())
        return 0;
    const AccountOfEngine account(*engine);
    if (frame.TextViewShown()) {
        engine->ReadFib(CDocRecover::kStandardFibOffset);
        engine->ValidateFib();
        return engine->ExtractText();
    }
    CRecoveryApp& app = TheApp();
    // Random bytes and the like are refused before the office spends its time
    // opening them (Word could not open them as a document anyway).
    if (const QString cause = NotADocumentCause(*engine); !cause.isEmpty())
        return Refuse(cause);
    app.m_account.road = RepairRoad::OpenAndResave;
    if (steps.resave(*engine)) {
        // The output copy, and so whether it is a rebuilt container, is
        // made inside the resave.
        app.m_account.rebuiltContainer = engine->m_bContainerRebuilt;
        return 1;
    }
    if (TheApp().m_bDestinationError)
        return 0;
    std::int32_t result = steps.fullPass(*engine);
    if (!result) {
        if (engine->IsEncrypted()) {
            app.NoteFailure(app::IDS_PASSWORD_PROTECTED, QString());
        } else {
            // What Word said when it tried, if anything, stays in the report.
            QString cause = QStringLiteral("no text could be found in it");
            if (!app.m_strFailureCause.isEmpty())
                cause += QStringLiteral("; ") + app.m_strFailureCause;
            app.NoteFailure(app::IDS_SEVERELY_CORRUPTED, cause);
        }
        return 0;
    }
    // Before Word spends its time typing it: recovered characters that are
    // not text are no repair.
    if (const QString garbage = NotTextCause(*engine); !garbage.isEmpty())
        return Refuse(garbage);
    app.m_account.road = RepairRoad::Rebuild;
    return steps.rebuild(*engine);
}

QString NotADocumentCause(CDocRecover& engine) {
    engine.ReadFib(512);
    if (engine.ValidateFib() || engine.ScanForFib())
        return {};
    if (!engine.ExtractText() || engine.m_textSource != doctext::TextSource::Carved)
        return {};
    return NotTextCause(engine);
}

QString NotTextCause(const CDocRecover& engine) {
    if (!engine.m_pszText)
        return {};
    const doctext::TextVerdict verdict = doctext::JudgeText(platform::AnsiToUtf16(*engine.m_pszText));
    return verdict.isText ? QString() : verdict.reason;
}

std::int32_t CRecoveryDrivers::Recover(WordVersion version) const {
    return RunRecoveryDriver(m_frame, RecoveryStepsFor(version));
}
std::int32_t CRecoveryDrivers::RecoverWord97() const { return Recover(WordVersion::Word97); }
std::int32_t CRecoveryDrivers::RecoverWord2000() const { return Recover(WordVersion::Word2000); }
std::int32_t CRecoveryDrivers::RecoverWord2002() const { return Recover(WordVersion::Word2002); }
std::int32_t CRecoveryDrivers::RecoverWord2003() const { return Recover(WordVersion::Word2003); }
