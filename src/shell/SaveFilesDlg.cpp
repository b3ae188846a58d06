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
        button->resize(std::max(button->width(), button->sizeHint().width()), button->height());
        return button;
    };
    m_original = radio("Original Location of File", 1011, 14, 17, 94, 11);
    m_newFolder = radio("Select New Folder", 1012, 14, 30, 87, 12);
    m_word = radio("Word Document", 1013, 14, 67, 94, 11);
    m_text = radio("Text File", 1014, 14, 82, 94, 11);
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
    connect(cancel, &QPushButton::clicked, this, &CSaveFilesDlg::reject);
    OnInitDialog();
}

QRadioButton* CSaveFilesDlg::Radio(int id) const {
    switch (id) {
    case 1011: return m_original;
    case 1012: return m_newFolder;
    case 1013: return m_word;
    case 1014: return m_text;
    default: return nullptr;
    }
}

void CSaveFilesDlg::OnInitDialog() {
    CRecoveryApp& app = TheApp();
    m_bOriginal = m_bNewFolder = m_bWord = m_bText = 0;
    if (app.m_bToNewFolder) {
        m_nDestination = 2;
        m_bNewFolder = 1;
        m_newFolder->setChecked(true);
    } else {
        m_nDestination = 1;
        m_bOriginal = 1;
        m_original->setChecked(true);
    }
    if (!app.m_bSaveAsText) {
        m_nFormat = 1;
        m_bWord = 1;
        m_word->setChecked(true);
        app.m_bSaveAsWord = TRUE;
        app.m_bSaveAsText = FALSE;
    } else {
        m_nFormat = 2;
        m_bText = 1;
        m_text->setChecked(true);
        app.m_bSaveAsText = TRUE;
        app.m_bSaveAsWord = FALSE;
    }
}

void CSaveFilesDlg::OnOriginalLocation() {
    m_bOriginal = 1;
    m_bNewFolder = 0;
}

void CSaveFilesDlg::OnSelectNewFolder() {
    m_bOriginal = 0;
    m_bNewFolder = 1;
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

void CSaveFilesDlg::OnWordDocument() {
    m_bWord = 1;
    m_bText = 0;
    CRecoveryApp& app = TheApp();
    app.m_bSaveAsWord = TRUE;
    app.m_bSaveAsText = FALSE;
    app.m_bWordView = TRUE;
    app.m_bTextView = FALSE;
}

void CSaveFilesDlg::OnTextFile() {
    m_bWord = 0;
    m_bText = 1;
    CRecoveryApp& app = TheApp();
    app.m_bSaveAsWord = FALSE;
    app.m_bSaveAsText = TRUE;
    app.m_bWordView = FALSE;
    app.m_bTextView = TRUE;
}

void CSaveFilesDlg::reject() {
    CRecoveryApp& app = TheApp();
    if (m_nDestination == 1) {
        m_bOriginal = 1;
        m_bNewFolder = 0;
        app.m_bToNewFolder = FALSE;
    } else if (m_nDestination == 2) {
        m_bNewFolder = 1;
        m_bOriginal = 0;
        app.m_bToNewFolder = TRUE;
    }
    if (m_nFormat == 1) {
        m_bWord = 1;
        m_bText = 0;
        app.m_bSaveAsWord = TRUE;
        app.m_bSaveAsText = FALSE;
    } else if (m_nFormat == 2) {
        m_bText = 1;
        m_bWord = 0;
        app.m_bSaveAsText = TRUE;
        app.m_bSaveAsWord = FALSE;
    }
    QDialog::reject();
}
