// Document windows: New, Open, Save, Save As, Close and the close questions,
// the current document, editing commands, printing and byte fidelity.
#include "MainWindowFixture.h"

#include "Etc.h"
#include "FileAttributes.h"
#include "KitOutput.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

#include <functional>
#include <memory>

namespace {

// Ctrl+Tab as the keyboard gives it to the window in front: the area shows
// the next window while Ctrl is held and brings it forward when Ctrl is let
// go.
void pressCtrlTab(TMainForm1 &form)
{
    // Key events go to the window in front, as the keyboard would deliver them.
    QWidget *front = form.MdiArea1->activeSubWindow();
    ASSERT_NE(front, nullptr);
    const std::pair<QEvent::Type, int> keys[] = {
        {QEvent::KeyPress, Qt::Key_Control}, {QEvent::KeyPress, Qt::Key_Tab}, {QEvent::KeyRelease, Qt::Key_Tab},
        {QEvent::KeyRelease, Qt::Key_Control}};
    for (const auto &[type, key] : keys) {
        // Only the final Ctrl release carries no modifier, as Ctrl is already up by then; every
        // other event carries Ctrl.
        QKeyEvent event(type, key, key == Qt::Key_Control && type == QEvent::KeyRelease ? Qt::NoModifier
                                                                                         : Qt::ControlModifier);
        QApplication::sendEvent(front, &event);
    }
}

// This filter is expected in both the open and the save dialog.
const QString kFilter = QStringLiteral("シナリオファイル (*.adv);;すべてのファイル (*)");
const QString kReadOnlyQuestion = QStringLiteral("読み取り専用ファイルです。解除しますか？");

} // namespace

TEST_F(MainWindowTest, NewNumbersByOpenWindowCount)
{
    TMainForm1 &form = start();
    form.show();
    form.New1->trigger();
    TChildForm1 *first = form.ChildForm1();
    form.New1->trigger();
    TChildForm1 *second = form.ChildForm1();
    EXPECT_EQ(first->caption(), QStringLiteral("新規作成1"));
    EXPECT_EQ(second->caption(), QStringLiteral("新規作成2"));
    EXPECT_EQ(second->FilePath, QStringLiteral("新規作成2"));
    EXPECT_TRUE(second->isMaximized());
    EXPECT_NE(first, second);

    // With one window left, the next number is 2 again, because numbering follows the count of
    // open windows, not how many were made.
    delete first;   // closed without changes
    form.New1->trigger();
    EXPECT_EQ(form.ChildForm1()->caption(), QStringLiteral("新規作成2"));
}

TEST_F(MainWindowTest, CommandsActOnTheDocumentInFront)
{
    // The print dialog's job title is the name Print offers.
    class PrintSeam : public ScriptedSeam
    {
    public:
        QString jobTitle;
        // Records the job title and returns false, so nothing is printed.
        bool print(QWidget *, QPrinter &printer) override
        {
            jobTitle = printer.docName();
            return false;
        }
    };
    auto owned = std::make_unique<PrintSeam>();
    PrintSeam *printSeam = owned.get();
    // install hands back the previous seam. It is put back after main.reset(), once no form can
    // reach this one.
    std::unique_ptr<ui::Seam> previous = ui::install(std::move(owned));

    // Ways an older document comes to the front.
    struct Case
    {
        const char *how;
        std::function<void(TMainForm1 &, const QString &file)> bringForward;
    } cases[] = {
        {"Ctrl+Tab", [](TMainForm1 &form, const QString &) { pressCtrlTab(form); }},
        {"a kit output link", [](TMainForm1 &form, const QString &file) { form.openPlace({file, 1, 1}); }},
    };
    for (const Case &c : cases) {
        // Each case starts with a fresh main form.
        main.reset();
        const QString file = writeScenario(QStringLiteral("older.adv"), "older text\r\n");
        TMainForm1 &form = start();
        form.show();
        drop(form, {file});
        TChildForm1 *older = form.ChildForm1();
        form.New1Click();
        TChildForm1 *newer = form.ChildForm1();
        // The newer document has its own text and selection, so a command that acted on the wrong
        // document would show.
        newer->editor()->replaceSelection(QStringLiteral("newer text"));
        newer->editor()->select(0, 5);
        ASSERT_NE(older, newer) << c.how;

        c.bringForward(form, file);
        EXPECT_EQ(form.ChildForm1(), older) << c.how;
        // Timer1Timer refreshes the form's state for the new front document before the commands
        // run.
        form.Timer1Timer();

        older->editor()->select(0, 5);
        form.Copy1->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("older")) << c.how;
        older->editor()->setCaretPosition(0);
        form.InsertCommandText(QStringLiteral("CMD:"));
        form.Save1->trigger();
        // The text is inserted at caret 0 in the older document and saved with the file's CR LF.
        EXPECT_EQ(testenv::readFile(file), "CMD:older text\r\n") << c.how;
        form.Print1->trigger();
        EXPECT_EQ(printSeam->jobTitle, older->caption()) << c.how;
        // The newer document is untouched by all of these commands.
        EXPECT_EQ(newer->editor()->text(), QStringLiteral("newer text")) << c.how;
    }
    main.reset();
    ui::install(std::move(previous));
}

TEST_F(MainWindowTest, ClosingTheCurrentDocumentMakesTheNewestRemainingCurrent)
{
    TMainForm1 &form = start();
    form.show();
    form.New1Click();
    TChildForm1 *first = form.ChildForm1();
    form.New1Click();
    TChildForm1 *second = form.ChildForm1();
    form.New1Click();
    TChildForm1 *third = form.ChildForm1();

    // Closing a window that is not current leaves the current one as it is.
    second->close();   // not the current one
    EXPECT_EQ(form.ChildForm1(), third);
    third->close();
    // After the current third window closes, the first becomes current, because it is the newest
    // of those remaining.
    EXPECT_EQ(form.ChildForm1(), first);
    form.Close1->trigger();
    EXPECT_EQ(form.ChildForm1(), nullptr);

    // With no document every document command does nothing.
    for (auto handler : {&TMainForm1::Close1Click, &TMainForm1::Save1Click, &TMainForm1::SaveAs1Click,
                         &TMainForm1::Print1Click, &TMainForm1::Undo1Click, &TMainForm1::Cut1Click,
                         &TMainForm1::Copy1Click, &TMainForm1::Paste1Click, &TMainForm1::FindDialog1Find,
                         &TMainForm1::ReplaceDialog1Find})
        (form.*handler)();
    // Not one of these handlers opened a dialog or a message.
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(MainWindowTest, ClosingAMaximizedDocumentKeepsTheOthersMaximized)
{
    TMainForm1 &form = start();
    form.show();
    for (int i = 0; i < 4; ++i)
        form.New1Click();
    form.Close1->trigger();
    ASSERT_EQ(form.documentCount(), 3);
    ASSERT_NE(form.MdiArea1->activeSubWindow(), nullptr);
    EXPECT_TRUE(form.MdiArea1->activeSubWindow()->isMaximized());
    form.MdiArea1->activeSubWindow()->close();   // the window's own close
    // A window's own close only posts its deletion, so posted DeferredDelete events are run before
    // counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(form.documentCount(), 2);
    QMdiSubWindow *shown = form.MdiArea1->activeSubWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isMaximized());

    // Restored by the user, the next one brought up stays in normal state.
    shown->showNormal();
    // Picks whichever of the two remaining windows is not the one just restored.
    QMdiSubWindow *other = form.documents().first() == shown ? form.documents().last() : form.documents().first();
    form.MdiArea1->setActiveSubWindow(other);
    EXPECT_FALSE(other->isMaximized());
    other->close();
    ASSERT_EQ(form.documentCount(), 1);

    // Windows in normal state stay so.
    form.New1Click();
    // Tiling puts the windows in normal state.
    form.Tile1Click();
    form.Close1->trigger();
    ASSERT_EQ(form.documentCount(), 1);
    EXPECT_FALSE(form.ChildForm1()->isMaximized());
    // After the last maximized one, a dropped file still opens in normal state.
    form.ChildForm1()->showMaximized();
    // This closes the last maximized window; the area should not carry maximized state over to a
    // newly opened file.
    form.Close1->trigger();
    drop(form, {writeScenario("a.adv", "A")});
    EXPECT_FALSE(form.ChildForm1()->isMaximized());
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(MainWindowTest, OpenAsksAboutReadOnlyAndOpensAllTheSame)
{
    TMainForm1 &form = start();
    form.show();
    const QString file = writeScenario("ro.adv", "text");
    // Only read bits are set, so the file has no write permission.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    seam->choose(file);
    seam->answer(ui::Answer::No);
    form.Open1->trigger();

    // The open dialog comes first, then the read-only question.
    ASSERT_EQ(seam->calls().size(), 2u);
    EXPECT_EQ(seam->calls()[0].kind, QStringLiteral("openFile"));
    EXPECT_EQ(seam->calls()[0].text, kFilter);
    EXPECT_EQ(seam->calls()[1].caption, QStringLiteral("Information"));
    EXPECT_EQ(seam->calls()[1].text, kReadOnlyQuestion);
    EXPECT_EQ(seam->calls()[1].buttons, ui::Buttons::YesNo);
    ASSERT_NE(form.ChildForm1(), nullptr);
    EXPECT_EQ(form.ChildForm1()->caption(), file);
    EXPECT_EQ(form.ChildForm1()->FilePath, file);
    EXPECT_TRUE(form.ChildForm1()->isMaximized());
    EXPECT_FALSE(form.ChildForm1()->editor()->isModified());
    // Answering No keeps the read-only attribute, yet the file is still opened.
    EXPECT_TRUE(files::isReadOnly(file));

    // Save asks again; No makes the write fail and the text stays modified.
    form.ChildForm1()->editor()->replaceSelection(QStringLiteral("more "));
    seam->clear();
    seam->answer(ui::Answer::No);
    form.Save1->trigger();
    // Saving asks the same question again; after No, the failed write is reported with the file's
    // name.
    ASSERT_EQ(seam->messages().size(), 2u);
    EXPECT_EQ(seam->messages()[0].text, kReadOnlyQuestion);
    EXPECT_TRUE(seam->messages()[1].text.contains(file));
    EXPECT_TRUE(form.ChildForm1()->editor()->isModified());
    EXPECT_EQ(testenv::readFile(file), QByteArray("text"));

    // Yes clears the attribute, keeps the others, and saves.
    seam->clear();
    seam->answer(ui::Answer::Yes);
    form.Save1->trigger();
    EXPECT_EQ(testenv::readFile(file), QByteArray("more text"));
    EXPECT_FALSE(form.ChildForm1()->editor()->isModified());
    // Yes adds owner write and keeps group read.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::WriteOwner),
              QFileDevice::ReadGroup | QFileDevice::WriteOwner);
}

TEST_F(MainWindowTest, OpenCancelledOrUnreadable)
{
    TMainForm1 &form = start();
    // nullopt stands for a cancelled dialog.
    seam->choose(std::nullopt);
    form.Open1->trigger();
    EXPECT_EQ(form.documentCount(), 0);

    const QString missing = path(QStringLiteral("gone.adv"));
    seam->choose(missing);
    form.Open1->trigger();
    // A file that cannot be read still opens a window, but with the "ChildForm1" caption, an empty
    // FilePath and a message naming the file.
    ASSERT_EQ(form.documentCount(), 1);
    EXPECT_EQ(form.ChildForm1()->caption(), QStringLiteral("ChildForm1"));
    EXPECT_TRUE(form.ChildForm1()->FilePath.isEmpty());
    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_TRUE(seam->messages()[0].text.contains(missing));
}

TEST_F(MainWindowTest, SaveOfANewDocumentGoesToSaveAsWithTheDefaultName)
{
    TMainForm1 &form = start();
    form.New1Click();
    // Pasted LF line breaks are stored as CR LF in a new document.
    form.ChildForm1()->editor()->replaceSelectionAsPaste(QStringLiteral("line\nnext"));
    seam->choose(path(QStringLiteral("a.adv")));
    form.Save1->trigger();
    ASSERT_EQ(seam->calls().size(), 1u);
    EXPECT_EQ(seam->calls()[0].kind, QStringLiteral("saveFile"));
    EXPECT_EQ(seam->calls()[0].text, kFilter);
    // The seam records the suggested name and the default extension joined by '|'.
    EXPECT_EQ(seam->calls()[0].extra, QStringLiteral("新規作成.adv|adv"));
    EXPECT_EQ(form.ChildForm1()->caption(), QStringLiteral("a.adv"));
    EXPECT_EQ(form.ChildForm1()->FilePath, path(QStringLiteral("a.adv")));
    // A new document's lines end in CR LF.
    EXPECT_EQ(testenv::readFile(path(QStringLiteral("a.adv"))), QByteArray("line\r\nnext"));
    EXPECT_FALSE(form.ChildForm1()->editor()->isModified());

    // From now on Save writes without a dialog.
    form.ChildForm1()->editor()->replaceSelection(QStringLiteral("!"));
    seam->clear();
    form.Save1->trigger();
    EXPECT_TRUE(seam->calls().empty());
    EXPECT_EQ(testenv::readFile(path(QStringLiteral("a.adv"))), QByteArray("line\r\nnext!"));
}

TEST_F(MainWindowTest, SaveAsOffersTheCaptionAndCancelKeepsEverything)
{
    TMainForm1 &form = start();
    form.New1Click();
    TChildForm1 *document = form.ChildForm1();
    document->editor()->replaceSelection(QStringLiteral("x"));
    seam->choose(std::nullopt);
    form.SaveAs1->trigger();
    // Save As suggests the caption as the file name.
    EXPECT_EQ(seam->calls()[0].extra, QStringLiteral("新規作成1|adv"));

    // A cancelled Save on a new document leaves the default name behind.
    seam->choose(std::nullopt);
    form.Save1->trigger();
    EXPECT_EQ(document->caption(), QStringLiteral("新規作成1"));
    // A cancelled Save leaves the default file name in FilePath while the caption keeps its
    // number.
    EXPECT_EQ(document->FilePath, QStringLiteral("新規作成.adv"));
    EXPECT_TRUE(document->editor()->isModified());

    seam->clear();
    seam->answer(ui::Answer::Cancel);
    form.Close1->trigger();
    ASSERT_EQ(seam->messages().size(), 1u);
    // The close question names FilePath, not the caption.
    EXPECT_EQ(seam->messages()[0].text, QStringLiteral("新規作成.advへの変更を保存しますか？"));
    EXPECT_EQ(form.ChildForm1(), document);
}

TEST_F(MainWindowTest, SaveAsReplacesAnExistingFileWithoutAsking)
{
    // A seam that keeps what the save dialog was asked to do.
    class SaveSeam : public ScriptedSeam
    {
    public:
        std::optional<ui::FileRequest> request;
        // Keeps the request and then answers as the scripted seam would.
        std::optional<QString> saveFile(QWidget *parent, const ui::FileRequest &r) override
        {
            request = r;
            return ScriptedSeam::saveFile(parent, r);
        }
    };
    auto owned = std::make_unique<SaveSeam>();
    SaveSeam *saveSeam = owned.get();
    std::unique_ptr<ui::Seam> previous = ui::install(std::move(owned));

    const QString existing = writeScenario("old.adv", "old");
    TMainForm1 &form = start();
    form.New1Click();
    form.ChildForm1()->editor()->replaceSelection(QStringLiteral("new"));
    saveSeam->choose(existing);
    form.SaveAs1->trigger();
    ASSERT_TRUE(saveSeam->request);
    // The dialog is told not to ask about replacing, and the old file is overwritten without any
    // message.
    EXPECT_FALSE(saveSeam->request->confirmOverwrite);
    EXPECT_EQ(testenv::readFile(existing), QByteArray("new"));
    EXPECT_TRUE(saveSeam->messages().empty());
    main.reset();
    ui::install(std::move(previous));
}

TEST_F(MainWindowTest, ExtensionTestAndFileNameTreatDoubleByteCharactersWhole)
{
    TMainForm1 &form = start();
    QDir().mkpath(path(QStringLiteral("表")));
    const QString file = path(QStringLiteral("表/表.adv"));
    form.New1Click();
    form.ChildForm1()->editor()->replaceSelection(QStringLiteral("表"));
    seam->choose(file);
    form.SaveAs1->trigger();
    // The caption is the file name alone, without its folder.
    EXPECT_EQ(form.ChildForm1()->caption(), QStringLiteral("表.adv"));
    EXPECT_EQ(testenv::readFile(file), QByteArray("\x95\x5c"));

    // A file without extension (whose folder has a dot) goes to Save As.
    QDir().mkpath(path(QStringLiteral("x.表")));
    // The folder's dot must not be taken as the file's extension.
    const QString bare = writeScenario(QStringLiteral("x.表/表"), "t");
    seam->choose(bare);
    form.Open1->trigger();
    seam->choose(std::nullopt);
    form.Save1->trigger();
    // Save went to Save As, and after that was cancelled FilePath holds the default name.
    EXPECT_EQ(seam->calls().back().kind, QStringLiteral("saveFile"));
    EXPECT_EQ(form.ChildForm1()->FilePath, QStringLiteral("新規作成.adv"));
}

TEST_F(MainWindowTest, CloseQuestionAnswers)
{
    struct Case
    {
        std::vector<ScriptedSeam::Reply> replies;
        bool closes;
        bool viaOwnCloseBox;
    };
    // Each reply list answers the close question in turn; Yes is followed by a cancelled Save As.
    const Case cases[] = {
        {{ui::Answer::Cancel}, false, false},
        {{ui::Answer::No}, true, false},
        {{ui::Answer::Yes, std::optional<QString>()}, false, false},   // Yes, then the dialog cancelled
        {{ui::Answer::Cancel}, false, true},
        {{ui::Answer::No}, true, true},
        {{ui::Answer::Yes, std::optional<QString>()}, false, true},
    };
    for (const Case &c : cases) {
        main.reset();
        TMainForm1 &form = start();
        form.show();
        form.New1Click();
        TChildForm1 *document = form.ChildForm1();
        document->editor()->replaceSelection(QStringLiteral("edit"));
        seam->clear();
        seam->queue(c.replies);
        // The document's own close and the Close command must behave the same way.
        if (c.viaOwnCloseBox)
            document->close();
        else
            form.Close1->trigger();
        EXPECT_EQ(form.documentCount(), c.closes ? 0 : 1);
        if (!c.closes)
            EXPECT_TRUE(document->editor()->isModified());
        // Every case asked the question first, with the same text and caption.
        EXPECT_EQ(seam->messages()[0].text, QStringLiteral("新規作成1への変更を保存しますか？"));
        EXPECT_EQ(seam->messages()[0].caption, QStringLiteral("VESK"));
    }
}

TEST_F(MainWindowTest, CloseWhoseSaveFailsKeepsTheWindow)
{
    TMainForm1 &form = start();
    const QString file = writeScenario("ro.adv", "old");
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    form.New1Click();
    form.ChildForm1()->editor()->replaceSelection(QStringLiteral("precious"));
    for (bool ownClose : {false, true}) {
        // Yes to the close question, then the read-only file is chosen in Save As, then No keeps
        // its attribute, so the write fails.
        seam->answer(ui::Answer::Yes);
        seam->choose(file);
        seam->answer(ui::Answer::No);   // keep the attribute: the write fails
        if (ownClose)
            form.ChildForm1()->close();
        else
            form.Close1->trigger();
        ASSERT_EQ(form.documentCount(), 1);
        EXPECT_TRUE(form.ChildForm1()->editor()->isModified());
        EXPECT_EQ(form.ChildForm1()->editor()->text(), QStringLiteral("precious"));
        // The failed write is reported in the last message, which names the file.
        EXPECT_TRUE(messageTexts().last().contains(file));
    }
}

TEST_F(MainWindowTest, UnmodifiedDocumentClosesWithoutQuestion)
{
    TMainForm1 &form = start();
    drop(form, {writeScenario("a.adv", "a")});
    form.ChildForm1()->close();
    EXPECT_EQ(form.documentCount(), 0);
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(MainWindowTest, PrintUsesTheCaptionAsJobTitle)
{
    // A seam that records what the print dialog was given.
    class PrintSeam : public ScriptedSeam
    {
    public:
        QString jobTitle;
        int prints = 0;
        bool print(QWidget *, QPrinter &printer) override
        {
            ++prints;
            jobTitle = printer.docName();
            return false;
        }
    };
    auto owned = std::make_unique<PrintSeam>();
    PrintSeam *printSeam = owned.get();
    std::unique_ptr<ui::Seam> previous = ui::install(std::move(owned));

    TMainForm1 &form = start();
    form.Print1->trigger();
    // With no document, Print opens no dialog.
    EXPECT_EQ(printSeam->prints, 0);
    form.New1Click();
    form.Print1->trigger();
    EXPECT_EQ(printSeam->prints, 1);
    EXPECT_EQ(printSeam->jobTitle, QStringLiteral("新規作成1"));
    main.reset();
    ui::install(std::move(previous));
}

TEST_F(MainWindowTest, PrintToAFileProposesTheDocumentsFolderAndNameAndWritesThere)
{
    // Runs the platform's print dialog as a user who picks the file printer
    // and presses Print without touching the proposed name.
    class FilePrintSeam : public ScriptedSeam
    {
    public:
        QString proposed;
        bool print(QWidget *parent, QPrinter &printer) override
        {
            // Drives the real dialog and finds its widgets by their object names; if either is not
            // found, it prints nothing.
            QPrintDialog dialog(&printer, parent);
            auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
            auto *fileName = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
            if (!printers || !fileName)
                return false;
            dialog.show();
            // The last entry in the printer list is taken as the file printer.
            printers->setCurrentIndex(printers->count() - 1);
            proposed = fileName->text();
            dialog.accept();
            return dialog.result() == QDialog::Accepted;
        }
    };
    auto owned = std::make_unique<FilePrintSeam>();
    FilePrintSeam *printSeam = owned.get();
    std::unique_ptr<ui::Seam> previous = ui::install(std::move(owned));

    const QString folderPath = path(QStringLiteral("表"));
    QDir().mkpath(folderPath);
    const QString file = folderPath + QStringLiteral("/第一章.adv");
    testenv::writeFile(file, "A\r\n");
    TMainForm1 &form = start();
    drop(form, {file});
    form.Print1->trigger();
    // The proposed name is the document's folder and base name with .pdf.
    EXPECT_EQ(printSeam->proposed, folderPath + QStringLiteral("/第一章.pdf"));
    EXPECT_TRUE(testenv::readFile(folderPath + QStringLiteral("/第一章.pdf")).startsWith("%PDF"));
    main.reset();
    ui::install(std::move(previous));
}

TEST_F(MainWindowTest, InsertedTextIsOneUndoableEditWithTheDocumentsLineBreaks)
{
    TMainForm1 &form = start();
    const QString file = writeScenario("lf.adv", "first\nsecond\n");
    drop(form, {file});
    ScenarioEditor *editor = form.ChildForm1()->editor();
    // Position 6 is just after "first\n".
    editor->setCaretPosition(6);
    // The document uses LF, so the inserted line break stays LF.
    editor->replaceSelectionAsPaste(QStringLiteral("CMD 1,2:\n"));
    EXPECT_EQ(editor->text(), QStringLiteral("first\nCMD 1,2:\nsecond\n"));
    // 6 plus the 9 characters of "CMD 1,2:\n" puts the caret at 15.
    EXPECT_EQ(editor->caretPosition(), 15);
    EXPECT_TRUE(editor->isModified());
    // A single undo removes the whole insertion and clears the modified flag.
    editor->undo();
    EXPECT_EQ(editor->text(), QStringLiteral("first\nsecond\n"));
    EXPECT_FALSE(editor->isModified());
}

TEST_F(MainWindowTest, ConfirmClearReadOnlyAsksOnlyForReadOnlyFiles)
{
    const QString missing = path(QStringLiteral("none.adv"));
    const QString writable = writeScenario("w.adv", "w");
    // A missing file and a writable file get no question.
    ConfirmClearReadOnly(missing);
    ConfirmClearReadOnly(writable);
    EXPECT_TRUE(seam->calls().empty());

    const QString readOnly = writeScenario("r.adv", "r");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther);
    // ClearReadOnly asks nothing; it adds owner write and keeps the other bits.
    ClearReadOnly(readOnly);
    EXPECT_TRUE(seam->calls().empty());
    EXPECT_EQ(QFile::permissions(readOnly) & (QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther),
              QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther);
}
