#pragma once
// Dialog 173 "Advanced Options": where repaired copies go (next to the
// source or into a chosen folder) and in which format (Word document or
// text). The format takes effect at once; Cancel puts back what the dialog
// found when it opened.
#include <QDialog>

#include <cstdint>
#include <functional>

class QRadioButton;

class CSaveFilesDlg : public QDialog {
    Q_OBJECT
public:
    // `chooseFolder` shows the folder browser and returns the chosen host
    // folder, or "" when cancelled.
    explicit CSaveFilesDlg(std::function<QString(QWidget*)> chooseFolder, QWidget* parent = nullptr);

    std::int32_t m_bOriginal = 0;
    std::int32_t m_bNewFolder = 0;
    std::int32_t m_bWord = 0;
    std::int32_t m_bText = 0;
    std::int32_t m_nDestination = 0;
    std::int32_t m_nFormat = 0;

    QRadioButton* Radio(int id) const;

    void OnOriginalLocation();
    void OnSelectNewFolder();
    void OnWordDocument();
    void OnTextFile();
    void reject() override;  // Cancel

private:
    void OnInitDialog();
    // The dialog's destination flags (1 original location, 2 new folder).
    void SetDestination(std::int32_t destination);
    // The dialog's and the application object's format flags (1 Word document, 2 text file).
    void SetFormat(std::int32_t format);

    std::function<QString(QWidget*)> m_chooseFolder;
    QRadioButton* m_original = nullptr;   // 1011
    QRadioButton* m_newFolder = nullptr;  // 1012
    QRadioButton* m_word = nullptr;       // 1013
    QRadioButton* m_text = nullptr;       // 1014
};
