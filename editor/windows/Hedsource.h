#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// The source list editor: which scenario sources the kit compiles, in which
// order. It finds the compiler and the linker header through DIR.HED, shows
// the sources the compiler header lists beside the other sources of that
// folder, and on OK writes both headers.
class TVeskHeaderSource1 : public QDialog
{
    Q_OBJECT
public:
    explicit TVeskHeaderSource1(QWidget *parent = nullptr);

    QString HedFileName;        // DIR.HED, set by the settings dialog
    QString CompilerHeaderPath; // from the "#CANT" block of DIR.HED
    QString LinkerHeaderPath;   // from the "#NL" block of DIR.HED

    QLabel *Label1 = nullptr;       // "使用中"
    QLabel *Label2 = nullptr;       // "未使用"
    QListWidget *ListBox1 = nullptr; // in use, in compile order; "" stands for an empty line
    QListWidget *ListBox2 = nullptr; // the folder's other sources
    QPushButton *Button1 = nullptr; // "←空行"
    QPushButton *Button2 = nullptr; // "←追加"
    QPushButton *Button3 = nullptr; // "削除→"
    QPushButton *Button4 = nullptr; // "↑"
    QPushButton *Button5 = nullptr; // "↓"
    QPushButton *Button6 = nullptr; // "OK"
    QPushButton *Button7 = nullptr; // "Cancel"

    // Builds both lists; runs each time the dialog is shown.
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void listFolder(const QString &folder);
    void exchange(int row, int otherRow);

    // The folder whose sources were listed last; at first the working folder
    // at start, which is what a missing DIR.HED shows.
    QString m_listedFolder;
    QStringList m_folderFiles;
    // The DIR.HED that the two header paths were read from. Paths read from
    // one project's DIR.HED must never be written from another's.
    QString m_headerPathsFrom;
};

// The rules of the two lists and the two headers, without a window.
namespace sourcelist {

// The entries of a compiler header (header::compilerHeaderEntries).
QStringList entriesOf(const QStringList &compilerHeaderLines);

// The scenario sources ("*.adv", any case) of a folder, without hidden files,
// sorted by name without regard to case. Throws Error when the folder cannot
// be listed.
QStringList scenarioFilesIn(const QString &folder);

// The files that no entry names, compared without regard to case.
QStringList unusedOf(const QStringList &files, const QStringList &entries);

// The objects the compiler makes of the entries: each extension becomes
// ".sco"; empty entries stay empty.
QStringList objectsOf(const QStringList &entries);

} // namespace sourcelist
