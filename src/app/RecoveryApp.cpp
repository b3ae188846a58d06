/*
 * Holds the one application object and the small helpers around it: failure notes that
 * FailureReport turns into text, publishing of the engine's text buffers, the idle hook, and
 * emptying or removing the work folder. ResetTheApp assigns a default-built object over the static
 * one, so every field starts over, including m_idleRefresh and m_account.
 */
#include "app/RecoveryApp.h"

#include "platform/fileops.h"

CRecoveryApp& TheApp() {
    static CRecoveryApp app;
    return app;
}

void ResetTheApp() { TheApp() = CRecoveryApp(); }

BOOL CRecoveryApp::OnIdle(long count) {
    if (count == 0 && m_idleRefresh)
        m_idleRefresh();
    return FALSE;
}

void CRecoveryApp::NoteFailure(app::StringId text, const QString& cause) {
    m_nFailureText = text;
    m_strFailureCause = cause;
}

void CRecoveryApp::ClearFailure() { NoteFailure(app::IDS_SEVERELY_CORRUPTED, QString()); }

QString CRecoveryApp::FailureReport() const {
    const QString text = app::LoadString(m_nFailureText);
    return m_strFailureCause.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, m_strFailureCause);
}

void CRecoveryApp::SetTextBuffers(std::vector<std::uint8_t> raw, std::vector<std::uint8_t> filtered) {
    m_pszRawText = std::move(raw);
    m_pszFilteredText = std::move(filtered);
    // The size is that of the larger buffer, so 10 raw bytes and 7 filtered bytes give 10, and two
    // empty buffers give 0.
    m_nTextBufferSize = static_cast<std::int32_t>(std::max(m_pszRawText.size(), m_pszFilteredText.size()));
}

void CRecoveryApp::CleanTempFolder() {
    if (m_strTempFolder.isEmpty())
        return;
    for (const auto& entry : platform::FindFiles(m_strTempFolder + "\\*.*")) {
        if (entry.name == "." || entry.name == "..")
            continue;
        const QString path = m_strTempFolder + "\\" + entry.name;
        // A failed delete is tried once more; if the second try also fails, that file is left and
        // the loop goes on.
        if (!platform::DeleteFile(path))
            platform::DeleteFile(path);
    }
    if (!m_bRemoveTempFolders)
        return;
    // Innermost first; each success takes one name off the end.
    for (int level = 2; level >= 0; --level) {
        if (!platform::RemoveDirectory(m_strTempFolder))
            return;
        // After the outermost folder is removed, m_strTempFolder still names it, and nothing more
        // is chopped.
        if (level == 0)
            return;
        const QString tail = QStringLiteral("\\") + kWorkFolderNames[level];
        // A path that does not end in the expected name stops the walk, so only folders of the
        // three-level nesting are ever removed.
        if (!m_strTempFolder.endsWith(tail))
            return;
        m_strTempFolder.chop(tail.size());
    }
}
