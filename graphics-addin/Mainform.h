#pragma once

#include "Bitmap.h"
#include "Conversion.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

class CSusie;
class DriveBox;
class FileListBox;
class FolderTree;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TAbortForm1;
class THistoryForm1;
class TViewForm1;

// PIXA's main window: the picture choice onto the selection list, and the
// two build actions on that list.
class TMainForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // appDir: the program's folder (plug-ins when the registry names no
    // folder). The settings file, the history and the base header lie there
    // too, or in the user's settings folder when PIXA runs installed (AppDir).
    TMainForm1(CSusie &susie, const QString &appDir, QWidget *parent = nullptr);
    ~TMainForm1() override;

    // The other windows, created after this one.
    void setForms(TAbortForm1 *about, TViewForm1 *view, THistoryForm1 *history);

    // Handlers.
    void FileListBox1Change();
    void FilterComboBox1Change();
    void CheckListBox1ClickCheck(QListWidgetItem *item);
    void CheckListBox1DblClick();
    void CheckListBox2ClickCheck(QListWidgetItem *item);
    void CheckListBox2DblClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void Edit1Change();
    void Edit2Change();
    void Button1Click();
    void Button2Click();
    void BitBtn1Click();
    void BitBtn2Click();

    // The selection list, row by row.
    QList<conversion::Row> selection() const;

    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton4, *SpeedButton3;
    QGroupBox *GroupBox1, *GroupBox2;
    DriveBox *DriveComboBox1;
    FolderTree *DirectoryListBox1;
    QComboBox *FilterComboBox1;
    FileListBox *FileListBox1;
    QTabWidget *PageControl1;
    QListWidget *CheckListBox1, *CheckListBox2;
    QTreeWidget *ListView3;
    QLabel *Label1, *Label2;
    QLineEdit *Edit1, *Edit2;
    QPushButton *Button1, *Button2, *BitBtn1, *BitBtn2;
    QProgressBar *ProgressBar1;

    QString ArcFile, ProgramDir, AppDir, TempDir, PmssPath, LinkerPath, PmsDir, AldFile;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    void readSettings();
    QString pluginFolder() const;
    void setFilter(const QString &filter);
    QString currentFolder() const;
    void addRow(const conversion::Row &row);
    void removeRows(const QString &fullPath);
    void setCheckedQuietly(QListWidgetItem *item, bool checked);
    void preview(const Bitmap &bitmap, const QString *caption);
    // Names, once, the plug-ins that the host stopped asking.
    void warnOfDroppedPlugins();
    // A picture a plug-in took and answered success for with nothing to
    // draw is no row of the list; true, and the user told, for such a one.
    bool refusedAsEmpty(const QString &caption);
    void updateButtons();

    CSusie &Susie;
    TAbortForm1 *AbortForm1 = nullptr;
    TViewForm1 *ViewForm1 = nullptr;
    THistoryForm1 *HistoryForm1 = nullptr;
    // How many rows of the selection list have each "FullPathName": the file
    // page's check marks are found here, not by a walk through the list.
    QHash<QString, int> m_rowsByPath;
    bool m_leaving = false;
};

// Creates the windows in their order: main window, About box, preview,
// history. The main window owns the others.
TMainForm1 *createForms(CSusie &susie, const QString &appDir);
