#pragma once
// Dialog 172 "Select Drive": the user picks a drive, and its OK fills the
// tree anew with every folder of that drive that holds .doc files. The scan
// runs after the dialog has left the screen, so the main window shows its
// progress and the folder it is in, and Stop Repairing reaches it.
#include <QDialog>

class CLeftView;
class IFrameServices;
class ITreeControl;
class QComboBox;

class CSelectDriveDlg : public QDialog {
    Q_OBJECT
public:
    CSelectDriveDlg(IFrameServices& frame, CLeftView& view, ITreeControl& tree, QWidget* parent = nullptr);

    QComboBox* m_cbDrives = nullptr;  // combo box 1008
    QString m_strDrive;               // the drive chosen, such as C:

    void OnSelchangeDrives();
    void OnOK();

private:
    void OnInitDialog();
    void ScanDrive();

    IFrameServices& m_frame;
    CLeftView& m_view;
    ITreeControl& m_tree;
};
