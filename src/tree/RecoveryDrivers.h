#pragma once
// The per-version recovery drivers: each repairs the document the
// application object describes, first by open-and-resave, then, when that
// fails and the destination is not full, by the engine's full pass and a
// rebuild. With the text view on screen only the text is extracted.
#include "automation/WordBinding.h"
#include "tree/FrameServices.h"

#include <QString>
#include <cstdint>
#include <functional>

class CDocRecover;

// The three strategies a driver chains, for one Word version.
struct RecoverySteps {
    std::function<std::int32_t(CDocRecover&)> resave;
    std::function<std::int32_t(CDocRecover&)> fullPass;
    std::function<std::int32_t(CDocRecover&)> rebuild;
};

// The engine's open-and-resave and rebuild routines of `version`, and its full pass.
RecoverySteps RecoveryStepsFor(automation::WordVersion version);

// One driver run: non-zero on success. The engine object lives exactly for
// the call. A file that is no document is refused before Word opens it;
// when the full pass has found text that is not text (random bytes, a code
// page that lost every character), the rebuild is not started. Either way
// the failure is noted with its cause.
std::int32_t RunRecoveryDriver(const IFrameServices& frame, const RecoverySteps& steps);

// Why the engine's text is not text; "" when it is (engine/text/TextJudge.h).
QString NotTextCause(const CDocRecover& engine);
// Why the file is no document at all: no usable FIB at its place or
// anywhere else, and the characters carved from it are not text; "" when
// it may be one. Word could not open such a file as a document, so this
// is asked before Word is started.
QString NotADocumentCause(CDocRecover& engine);

// The drivers as the tree view calls them.
class CRecoveryDrivers {
public:
    explicit CRecoveryDrivers(const IFrameServices& frame) : m_frame(frame) {}
    std::int32_t RecoverWord97() const;
    std::int32_t RecoverWord2000() const;
    std::int32_t RecoverWord2002() const;
    std::int32_t RecoverWord2003() const;
    std::int32_t Recover(automation::WordVersion version) const;

private:
    const IFrameServices& m_frame;
};
