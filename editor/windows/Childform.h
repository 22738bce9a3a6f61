#pragma once

#include "Seam.h"

#include <QMdiSubWindow>
#include <QString>

class ScenarioEditor;

// A document window: one scenario source, its file path, and the save and
// close questions. The main window's document commands act on the one of
// these in front (TMainForm1::ChildForm1()); the window tells what happens
// to it through its signals and leaves the rest to the main window.
class TChildForm1 : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit TChildForm1(QWidget *parent = nullptr);
    ~TChildForm1() override;

    // The full path of the file, or for a new document its caption; set to
    // "新規作成.adv" once Save found no extension in the caption.
    QString FilePath;

    // The filter of the open and save dialogs.
    static QString fileFilter();

    ScenarioEditor *editor() const { return m_editor; }
    QString caption() const { return windowTitle(); }

    // Replaces the text with the file's bytes, clears the modified flag and
    // puts the caret at the start. Throws Error when the file cannot be read.
    void loadFile(const QString &path);
    // The same with the file's bytes already read.
    void loadFile(const QString &path, const QByteArray &bytes);

    // Save: writes to FilePath, or goes to Save As when the caption has no
    // extension. Throws Error when the write fails (the text stays modified).
    void Save1Click();
    // Save As: asks for a path, then saves. Returns false when cancelled.
    bool Saveas1Click();
    // The save question of every way of closing: true when the text is
    // unmodified, was saved, or the user lets its edits go.
    bool mayClose();
    // "<path>への変更を保存しますか？" with Yes, No and Cancel.
    ui::Answer askToSave();
    // The window's own close (close box, system close): the save question.
    // Returns true when the window may close.
    bool FormClose();

signals:
    // The items of the window's context menu, which run the main window's
    // edit commands.
    void cutRequested();
    void copyRequested();
    void pasteRequested();
    // The items that go to the name under the caret: its definition, its uses.
    void definitionRequested();
    void referencesRequested();
    // The document now holds a file's text: it was loaded, or saved to it.
    void fileLoadedOrSaved(TChildForm1 *document);
    // The window's own close was asked for, before its save question.
    void closeRequested();
    // The window closed or is being destroyed: it is no document any more.
    // Sent once or twice; the second time changes nothing.
    void gone(TChildForm1 *document);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ScenarioEditor *m_editor;
};
