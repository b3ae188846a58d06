/*
 * Builds the Select Drive dialog and runs a whole-drive scan from its OK button. OnInitDialog
 * fills the combo box from the platform's drive mask and preselects C:, and each selection change
 * updates m_strDrive. OnOK clears the tree, raises the application's scan flags, hides the dialog
 * and walks every folder of the chosen drive through the view. Afterwards it lowers the flags,
 * finishes and clears the progress bar, expands the root and accepts. The application's m_bStop is
 * checked after each folder and ends the walk.
 */
#include "SelectDriveDlg.h"

#include "DialogUnits.h"
#include "DriveWalk.h"

#include "app/RecoveryApp.h"
#include "app/StringTable.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "tree/FrameServices.h"
#include "tree/LeftView.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <exception>

CSelectDriveDlg::CSelectDriveDlg(IFrameServices& frame, CLeftView& view, ITreeControl& tree, QWidget* parent)
    : QDialog(parent), m_frame(frame), m_view(view), m_tree(tree) {
    setWindowTitle(QStringLiteral("Select Drive"));
    SetModalFrame(*this);
    const CDialogUnits du(font());
    auto* label = new QLabel(QStringLiteral("Choose logical drive : "), this);
    du.Place(label, 7, 8, 70, 8);
    label->adjustSize();
    m_cbDrives = new QComboBox(this);
    m_cbDrives->setObjectName(QStringLiteral("1008"));
    // Only the combo box's position and width follow dialog units; its height is its own size
    // hint.
    m_cbDrives->setGeometry(du.X(7), du.Y(18), du.X(171), m_cbDrives->sizeHint().height());
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    du.Place(ok, 71, 37, 50, 14);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    du.Place(cancel, 129, 37, 50, 14);
    // When the font pushes Cancel further right, the fixed width grows to keep a 7-unit margin
    // beyond it.
    setFixedSize(du.Size(186, 57).expandedTo(QSize(cancel->geometry().right() + du.X(7), 0)));
    connect(ok, &QPushButton::clicked, this, &CSelectDriveDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cbDrives, &QComboBox::currentIndexChanged, this, &CSelectDriveDlg::OnSelchangeDrives);
    OnInitDialog();
}

void CSelectDriveDlg::OnInitDialog() {
    CRecoveryApp& app = TheApp();
    app.m_bScanFolder = app.m_bScanSubfolders = app.m_bStop = FALSE;
    try {
        // Every drive of the table, with the folder it stands for, by letter.
        const std::uint32_t mask = platform::GetLogicalDrives();
        // Bit 0 stands for A and bit 25 for Z, so a mask of 0b101 lists A: and C:.
        for (int bit = 0; bit < 26; ++bit) {
            if (!(mask & (1u << bit)))
                continue;
            const QString drive = QString(QChar('A' + bit)) + QLatin1Char(':');
            QString root;
            // The root stays empty when the platform lists no drive with that letter; when several
            // match, the last one wins.
            for (const platform::Drive& d : platform::Drives())
                if (d.letter == QChar('A' + bit))
                    root = QString::fromStdString(d.root.string());
            // The item shows the letter and the root, while its data holds just the letter, such
            // as C:, which OnSelchangeDrives reads.
            m_cbDrives->addItem(QStringLiteral("%1   %2").arg(drive, root), drive);
        }
        // Signals are blocked so the preselection does not call OnSelchangeDrives, and m_strDrive
        // is set by hand just after. If there is no C: item, findData gives -1 and nothing is
        // selected.
        m_cbDrives->blockSignals(true);
        m_cbDrives->setCurrentIndex(m_cbDrives->findData(QStringLiteral("C:")));
        m_cbDrives->blockSignals(false);
        m_strDrive = QStringLiteral("C:");
    } catch (const std::exception& e) {
        platform::MessageBox(QString::fromLocal8Bit(e.what()), app::LoadString(app::IDS_CAPTION), platform::MbIcon::Error);
    }
}

void CSelectDriveDlg::OnSelchangeDrives() { m_strDrive = m_cbDrives->currentData().toString(); }

void CSelectDriveDlg::OnOK() {
    CRecoveryApp& app = TheApp();
    app.m_bStop = FALSE;
    app.OnIdle(0);
    m_frame.ReplaceProgressBar(QStringLiteral("Progress")).SetRange(10, 20000, 1);
    app.m_bAddSingleFile = FALSE;
    app.m_bStop = FALSE;
    app.m_bBuildingTree = TRUE;
    app.m_bScanFolder = TRUE;
    app.m_bScanSubfolders = TRUE;
    m_tree.DeleteAllItems();
    m_view.OnInitialUpdate();
    hide();  // off the screen; the dialog's result is given once the scan is over

    app.m_bRunning = TRUE;
    app.m_bProcessing = TRUE;
    app.OnIdle(0);
    // ScanDrive returns when the walk ends or when m_bStop becomes set during it.
    ScanDrive();
    if (app.m_bStop) {
        platform::MessageBox(app::LoadString(app::IDS_PROCESS_ABORTED), app::LoadString(app::IDS_CAPTION),
                             platform::MbIcon::None);
    }
    m_frame.SetPathText(QString());
    app.m_bRunning = FALSE;
    app.m_bProcessing = FALSE;
    app.m_bStop = TRUE;
    m_view.PropagateTickDown(m_view.m_hRoot);
    // The frame's progress bar pointer is checked before each use, since the frame may hold none.
    if (m_frame.m_pProgressBar)
        m_frame.m_pProgressBar->SetPos(20000);
    app.m_bBuildingTree = FALSE;
    app.OnIdle(1);
    if (m_frame.m_pProgressBar)
        m_frame.m_pProgressBar->Clear();
    m_tree.Expand(m_view.m_hRoot);
    // accept comes last, so exec returns only once the tree has been filled.
    accept();
}

// Each folder of the drive is listed on its own; the walk itself keeps to the
// drive's file system and never takes a folder twice.
void CSelectDriveDlg::ScanDrive() {
    CRecoveryApp& app = TheApp();
    // Subfolder scanning is off while the walk hands over each folder, and it is turned back on
    // afterwards.
    app.m_bScanSubfolders = FALSE;
    QElapsedTimer shown;
    shell::WalkDriveFolders(m_strDrive, [&](const QString& folder) {
        // The folder in work, a few times a second: a repaint per folder would slow a big drive.
        if (!shown.isValid() || shown.elapsed() >= 100) {
            m_frame.SetPathText(folder);
            shown.start();
        }
        m_view.ScanFolder(folder);
        // Stop ends the walk after the current folder.
        return app.m_bStop ? shell::WalkStep::Stop : shell::WalkStep::Continue;
    });
    app.m_bScanSubfolders = TRUE;
}
