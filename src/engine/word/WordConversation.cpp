/*
 * Builds the pieces the resave and rebuild routines need around Word. These are the open and
 * save-as argument lists with empty passwords and no prompts, and the text output path. It also
 * deletes files only when they can be read, notes failures for the report, and ends a Word process
 * that is still running.
 */
#include "engine/word/WordConversation.h"

#include "app/RecoveryApp.h"
#include "app/StringTable.h"
#include "platform/fileio.h"
#include "platform/fileops.h"
#include "platform/messagebox.h"

namespace wordconv {

using automation::Variant;
using automation::varFalse;
using automation::varOmitted;

// Every Open argument set here is filled in explicitly; Format is passed as omitted, the three
// passwords as empty strings and Encoding as false.
automation::word::OpenArguments OpenArgumentsFor(const QString& path) {
    automation::word::OpenArguments a;
    a.FileName = Variant::Bstr(path);
    a.ConfirmConversions = varFalse;
    a.ReadOnly = varFalse;
    a.AddToRecentFiles = varFalse;
    a.PasswordDocument = Variant::Bstr(QString());
    a.PasswordTemplate = Variant::Bstr(QString());
    a.Revert = varFalse;
    a.WritePasswordDocument = Variant::Bstr(QString());
    a.WritePasswordTemplate = Variant::Bstr(QString());
    a.Format = varOmitted;
    a.Encoding = varFalse;
    a.Visible = varFalse;
    return a;  // OpenAndRepair, DocumentDirection, NoEncodingDialog, XMLTransform omitted
}

// Only the file name, the format and the recent-files flag vary between calls; line ending is 0
// and every other flag is false.
automation::word::SaveAsArguments SaveAsArgumentsFor(const QString& path, std::int32_t format,
                                                     const Variant& addToRecentFiles) {
    automation::word::SaveAsArguments a;
    a.FileName = Variant::Bstr(path);
    a.FileFormat = Variant::I4(format);
    a.LockComments = varFalse;
    a.Password = Variant::Bstr(QString());
    a.AddToRecentFiles = addToRecentFiles;
    a.WritePassword = Variant::Bstr(QString());
    a.ReadOnlyRecommended = varFalse;
    a.EmbedTrueTypeFonts = varFalse;
    a.SaveNativePictureFormat = varFalse;
    a.SaveFormsData = varFalse;
    a.SaveAsAOCELetter = varFalse;
    a.Encoding = varFalse;
    a.InsertLineBreaks = varFalse;
    a.AllowSubstitutions = varFalse;
    a.LineEnding = Variant::I4(0);
    a.AddBiDiMarks = varFalse;
    return a;
}

// The whole path is lower-cased before the extension test. So "C:\\X\\A.DOC" gives word
// "c:\\x\\a.doc" and text "c:\\x\\a.txt", while "a.rtf" gives "a.rtf.txt".
TextOutputPaths TextOutputPathsFor(const QString& wordPath) {
    TextOutputPaths p;
    p.word = wordPath.toLower();
    p.text = p.word;
    if (p.text.endsWith(QLatin1String(".doc")))
        p.text.chop(4);
    p.text += QLatin1String(".txt");
    return p;
}

bool CanOpenForReading(const QString& path) {
    platform::LowLevelFile f;
    return f.OpenReadOnly(path);
}

// A file that cannot be opened for reading, such as one already gone, is left alone; the delete's
// result is not checked.
void DeleteIfReadable(const QString& path) {
    if (CanOpenForReading(path))
        platform::DeleteFile(path);
}

// The failure is noted first, so the message box shows a report that already includes it.
void ShowWordLoadError(const QString& cause) {
    CRecoveryApp& app = TheApp();
    app.NoteFailure(app::IDS_WORD_LOAD_ERROR, cause);
    platform::MessageBox(app.FailureReport(), app::LoadString(app::IDS_CAPTION), platform::MbIcon::Exclamation);
}

void NoteWordError(const std::exception& error) {
    TheApp().NoteFailure(app::IDS_SEVERELY_CORRUPTED,
                         QStringLiteral("the word processor failed: %1").arg(QString::fromUtf8(error.what())));
}

// Terminates only when the application reports Word running, so a call after Word has ended does
// nothing.
void TerminateWordIfRunning() {
    const CRecoveryApp& app = TheApp();
    if (app.IsWordRunning())
        app.TerminateWord();
}

}  // namespace wordconv
