#pragma once

#include "Help.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class HelpManual;

// The editor's help window: the manual's contents and keyword index at the
// left, the page at the right. One window for the whole run, shown beside
// the editor and never modal.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(const HelpManual &manual, QWidget *parent = nullptr);

    // The window of this run, made at its first use.
    static HelpWindow *instance();

    void showContents();
    // The keyword index with this text typed into its field.
    void showKeywordSearch(const QString &keyword);
    // A page or page#anchor of the manual.
    void showTopic(const QString &target);
    // Says what became of a help file that could not be shown.
    void showProblem(const QString &fileName, help::Problem problem, const QString &detail);

    QTabWidget *Tabs = nullptr;
    QListWidget *ContentsList = nullptr;
    QLineEdit *KeywordEdit = nullptr;
    QListWidget *KeywordList = nullptr;
    QPushButton *ShowButton = nullptr;
    QTextBrowser *Browser = nullptr;

    // Where the window goes to stand centred over that one, on its screen.
    QPoint centredOver(const QWidget &window) const;

private:
    void fillKeywords();
    void showSelectedKeyword();
    void bringUp();

    const HelpManual &m_manual;
};

// Makes "VESK.HLP" the editor's own manual in this window, and lets the
// window say when another help file cannot be shown.
void installEditorHelp();

// The editor's own help file and the engine's.
inline constexpr char kEditorHelpFile[] = "VESK.HLP";
inline constexpr char kEngineHelpFile[] = "SYSTEM3x.HLP";
