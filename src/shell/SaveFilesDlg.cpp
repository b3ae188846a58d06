/*
 * Builds the Advanced Options dialog and keeps its integer flags and the application object's save
 * settings in step with four radio buttons. The constructor lays out two group boxes and the
 * buttons, then OnInitDialog reads the application's current choices into m_nDestination and
 * m_nFormat and checks the matching buttons. Each click handler rewrites the flags through
 * SetDestination or SetFormat, and the new-folder button also calls the injected folder chooser.
 * The overridden reject puts back the destination and format saved when the dialog opened.
 */
#include "SaveFilesDlg.h"

#include "DialogUnits.h"

#include "app/RecoveryApp.h"
#include "platform/paths.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

CSaveFilesDlg::CSaveFilesDlg(std::function<QString(QWidget*)> chooseFolder, QWidget* parent)
    : QDialog(parent), m_chooseFolder(std::move(chooseFolder)) {
    setWindowTitle(QStringLiteral("Advanced Options"));
    SetModalFrame(*this);
    const CDialogUnits du(font());
    auto* destination = new QGroupBox(QStringLiteral(" Select Destination Folder "), this);
    du.Place(destination, 7, 5, 152, 43);
    auto* format = new QGroupBox(QStringLiteral(" Save File As "), this);
    du.Place(format, 7, 54, 152, 43);
    // The radio buttons are children of the dialog, placed over their groups.
    auto radio = [&](const char* text, int id, int x, int y, int w, int h) {
        auto* button = new QRadioButton(QString::fromUtf8(text), this);
        button->setObjectName(QString::number(id));
        du.Place(button, x, y, w, h);
        // A button whose placed width is narrower than its text needs is widened to its size hint;
        // its placed height is kept.
        button->resize(std::max(button->width(), button->sizeHint().width()), button->height());
        return button;
    };
    m_original = radio("Original Location of File", 1011, 14, 17, 94, 11);
    m_newFolder = radio("Select New Folder", 1012, 14, 30, 87, 12);
    m_word = radio("Word Document", 1013, 14, 67, 94, 11);
    m_text = radio("Text File", 1014, 14, 82, 94, 11);
    // Separate groups make each pair exclusive on its own. All four buttons are children of the
    // dialog, so without groups they would form one exclusive set.
    auto* destinationGroup = new QButtonGroup(this);
    destinationGroup->addButton(m_original);
    destinationGroup->addButton(m_newFolder);
    auto* formatGroup = new QButtonGroup(this);
    formatGroup->addButton(m_word);
    formatGroup->addButton(m_text);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    du.Place(ok, 51, 103, 50, 14);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    du.Place(cancel, 107, 103, 50, 14);
    setFixedSize(du.Size(168, 122));

    connect(m_original, &QRadioButton::clicked, this, &CSaveFilesDlg::OnOriginalLocation);
    connect(m_newFolder, &QRadioButton::clicked, this, &CSaveFilesDlg::OnSelectNewFolder);
    connect(m_word, &QRadioButton::clicked, this, &CSaveFilesDlg::OnWordDocument);
    connect(m_text, &QRadioButton::clicked, this, &CSaveFilesDlg::OnTextFile);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel goes to the overridden reject so the starting values are restored. Escape reaches the
    // same override.
    connect(cancel, &QPushButton::clicked, this, &CSaveFilesDlg::reject);
    OnInitDialog();
}

// Maps a control id to its button, or returns null for any other id.
QRadioButton* CSaveFilesDlg::Radio(int id) const {
    switch (id) {
    case 1011: return m_original;
    case 1012: return m_newFolder;
    case 1013: return m_word;
    case 1014: return m_text;
    default: return nullptr;
    }
}

void CSaveFilesDlg::SetDestination(std::int32_t destination) {
    // Each flag is 1 only for its own value; any other number, such as 0, clears both flags.
    m_bOriginal = destination == 1;
    m_bNewFolder = destination == 2;
}

void CSaveFilesDlg::SetFormat(std::int32_t format) {
    m_bWord = format == 1;
    m_bText = format == 2;
    // Unlike the destination, the format is written to the application at once, so a click changes
    // it before OK is pressed.
    CRecoveryApp& app = TheApp();
    app.m_bSaveAsWord = m_bWord;
    app.m_bSaveAsText = m_bText;
}

void CSaveFilesDlg::OnInitDialog() {
    const CRecoveryApp& app = TheApp();
    m_bOriginal = m_bNewFolder = m_bWord = m_bText = 0;
    // A new-folder setting in the application gives 2, anything else gives 1, so one button of
    // each pair ends up checked.
    m_nDestination = app.m_bToNewFolder ? 2 : 1;
    SetDestination(m_nDestination);
    (m_nDestination == 2 ? m_newFolder : m_original)->setChecked(true);
    m_nFormat = app.m_bSaveAsText ? 2 : 1;
    SetFormat(m_nFormat);
    (m_nFormat == 2 ? m_text : m_word)->setChecked(true);
}

void CSaveFilesDlg::OnOriginalLocation() { SetDestination(1); }

void CSaveFilesDlg::OnSelectNewFolder() {
    SetDestination(2);
    // With no chooser, or when the chooser returns "", the dialog's flags say new folder but the
    // application's folder and m_bToNewFolder are left unchanged.
    const QString chosen = m_chooseFolder ? m_chooseFolder(this) : QString();
    if (chosen.isEmpty())
        return;
    CRecoveryApp& app = TheApp();
    QString folder = platform::ToProgramPath(std::filesystem::path(chosen.toStdString()));
    while (folder.size() > 2 && folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    app.m_strDestination = folder;
    app.m_bToNewFolder = TRUE;
}

// The format changes at once, and with it the view a preview will show.
void CSaveFilesDlg::OnWordDocument() {
    SetFormat(1);
    TheApp().m_bWordView = TRUE;
    TheApp().m_bTextView = FALSE;
}

void CSaveFilesDlg::OnTextFile() {
    SetFormat(2);
    TheApp().m_bWordView = FALSE;
    TheApp().m_bTextView = TRUE;
}

// Cancel: the destination and the format the dialog found when it opened.
// The chosen folder and the view flags stay as the clicks left them.
void CSaveFilesDlg::reject() {
    SetDestination(m_nDestination);
    // The application's new-folder flag is true exactly when the dialog opened on new folder.
    TheApp().m_bToNewFolder = m_nDestination == 2;
    SetFormat(m_nFormat);
    QDialog::reject();
}
