#pragma once

#include "AudioPlayer.h"

#include <QWidget>

#include <memory>

class DriveBox;
class FileListBox;
class FolderTree;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;
class QToolButton;
class TAbort1;
class TForm3;
class TListForm1;

// The main window of the music add-in: the files of a folder with check
// boxes that put them onto the selection list, a preview player, the names
// of the two archives and the build.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    // The folders default to the program's own and the add-ins' work folder.
    // The settings file, History.txt and ONKA_DIR.HED lie beside the program,
    // or in the user's settings folder when it runs installed.
    explicit TForm1(const QString &appDir = {}, const QString &tempDir = {});
    ~TForm1() override;

    void FormCreate();
    void FormDestroy();
    void FileListBox1Change();
    void DirectoryListBox1Change();
    void CheckListBox1ClickCheck(QListWidgetItem *item);
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Timer1Timer();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Edit2Change();
    void Edit3Change();

    // The shown folder with one trailing separator.
    QString shownFolder() const;

    QString TempDir, AppDir, LinkerPath, MaFile, WaFile;

    QGroupBox *GroupBox1, *GroupBox2;
    DriveBox *DriveComboBox1;
    FolderTree *DirectoryListBox1;
    FileListBox *FileListBox1;
    QListWidget *CheckListBox1;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4;
    QWidget *Panel1;
    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Edit2, *Edit3;
    QPushButton *Button1, *Button2, *Button3;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;
    QTimer *Timer1;
    std::unique_ptr<audio::Player> MediaPlayer1;

    std::unique_ptr<TListForm1> ListForm1;
    std::unique_ptr<TForm3> Form3;
    std::unique_ptr<TAbort1> Abort1;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    void chooseArchive(QLineEdit *edit, const QString &filter, const QString &marker);
    // A path typed into a field gets the archive's marker as a chosen one does.
    static void applyArchiveName(QLineEdit *edit, const QString &marker);
    void setCheckedQuietly(QListWidgetItem *item, bool checked);

    bool m_settingChecks = false;
};

// Creates the add-in's windows in their order and shows the main one.
TForm1 *createForms();
