#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
struct EditorSettings;
struct KitDefinition;

// The settings dialog: which development kit to use, where DIR.HED and the
// PMS saver lie, the three options, and the association of scenario files.
// It works on the editor's settings values; OK writes them to Vesk.ini. The
// header editors and the tool bar are the main window's, asked for by signal.
class TSetForm1 : public QDialog
{
    Q_OBJECT
public:
    TSetForm1(EditorSettings &settings, QWidget *parent = nullptr);

    // The kit's PMS saver; only the settings file keeps it between runs.
    QString PmssPath;

    QGroupBox *GroupBox1 = nullptr;   // "総合設定"
    QCheckBox *CheckBox1 = nullptr;   // InsertNewline
    QCheckBox *CheckBox2 = nullptr;   // AssociateAdv
    QCheckBox *CheckBox3 = nullptr;   // FlatToolBar
    QGroupBox *GroupBox2 = nullptr;   // "使用開発環境"
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;  // the red note on kits that cannot be chosen
    QGroupBox *GroupBox3 = nullptr;   // "設定"
    QLabel *Label1 = nullptr;         // "Dir.Hedファイル"
    QLineEdit *Edit1 = nullptr;       // DIR.HED
    QPushButton *Button4 = nullptr;   // pick DIR.HED
    QLabel *Label2 = nullptr;         // "PMSSファイル"
    QLineEdit *Edit2 = nullptr;       // PMS saver
    QPushButton *Button5 = nullptr;   // pick the PMS saver
    QLabel *Label3 = nullptr;         // the debugging engine's field
    QLineEdit *Edit3 = nullptr;       // DebugEnginePath
    QPushButton *Button6 = nullptr;   // pick the debugging engine
    QPushButton *BitBtn1 = nullptr;   // "Dir.Hed編集"
    QPushButton *BitBtn2 = nullptr;   // "ソースリスト編集"
    QGroupBox *GroupBox4 = nullptr;   // "設定フォルダ"
    QPushButton *Button1 = nullptr;   // compiler
    QPushButton *Button2 = nullptr;   // decoder
    QPushButton *Button3 = nullptr;   // linker
    QPushButton *BitBtn3 = nullptr;   // OK
    QPushButton *BitBtn4 = nullptr;   // Cancel
    QPushButton *BitBtn5 = nullptr;   // Help

    // Each time the dialog is shown: kits, DIR.HED, the PMS saver, then the
    // check boxes from the main window.
    void FormShow();
    void FormActivate();
    // A kit's radio button became checked: take its tools from the registry.
    void RadioButton1Click(int kitTag);
    void Edit1Change();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void BitBtn3Click();
    void BitBtn4Click();

signals:
    // "Dir.Hed編集" and "ソースリスト編集": the header editor for this DIR.HED.
    void headerListRequested(const QString &hedFileName);
    void sourceListRequested(const QString &hedFileName);
    // OK wrote the values; the tool bar takes its look from them.
    void settingsSaved();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    QRadioButton *radioOfKit(int kitTag) const;
    void setHeaderEditorsEnabled(bool enabled);
    void showToolPath(const QString &path);
    void saveSettings();

    EditorSettings &m_settings;
    std::array<QRadioButton *, 3> m_kitRadios{};
};
