// The editor's help: the manual compiled into it, the help window with its
// contents and keyword index, the help menu commands, and the engine's help
// file handed to the desktop.
#include "Help.h"
#include "HelpManual.h"
#include "HelpWindow.h"
#include "Mainform.h"
#include "ScriptedSeam.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

// EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning void;
// a page that cannot be opened fails the test and yields empty text.
QString pageText(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Converting through QTextDocument drops tags and attributes, so searches match only the text a
// reader sees.
QString plainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// Receives what would go to the desktop's default program.
class DesktopRecorder : public QObject
{
    Q_OBJECT
public:
    // Registers this object for the scheme, so QDesktopServices::openUrl calls the slot named
    // "open" instead of starting a program; that slot must be declared under "slots", which needs
    // Q_OBJECT and the moc file included at the end.
    explicit DesktopRecorder(const QString &scheme) : m_scheme(scheme)
    {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Unregistering keeps later URLs of the scheme from reaching a destroyed object.
    ~DesktopRecorder() override { QDesktopServices::unsetUrlHandler(m_scheme); }
    // URLs in the order they were handed over.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }

private:
    QString m_scheme;
};

TEST(HelpManualTest, EveryLinkOfTheManualLeadsToAPlaceThatExists)
{
    const HelpManual &manual = HelpManual::builtIn();
    ASSERT_FALSE(manual.topics().isEmpty());
    ASSERT_FALSE(manual.keywords().isEmpty());

    QStringList pagesListed;
    for (const HelpTopic &topic : manual.topics()) {
        EXPECT_FALSE(topic.title.isEmpty());
        // Every topic names a page file that exists in the manual's folder.
        EXPECT_TRUE(QFile::exists(manual.folder() + "/" + topic.page)) << topic.page.toStdString();
        pagesListed << topic.page;
    }
    // No page is left out of the contents.
    const QStringList pages = QDir(manual.folder()).entryList({"*.html"}, QDir::Files);
    for (const QString &page : pages)
        EXPECT_TRUE(pagesListed.contains(page)) << page.toStdString();

    // Keyword targets and the links between pages name pages and anchors that exist.
    QStringList targets;
    for (const HelpKeyword &keyword : manual.keywords())
        targets << keyword.target;
    // Captures the value of each href; static so the pattern is compiled once.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    for (const QString &page : pages)
        for (const auto &match : link.globalMatch(pageText(manual.folder() + "/" + page)))
            targets << match.captured(1);
    for (const QString &target : targets) {
        // For "sourcelist.html#top", section('#', 0, 0) gives "sourcelist.html" and section('#',
        // 1) gives "top"; a target without '#' gives an empty anchor.
        const QString page = target.section('#', 0, 0);
        const QString anchor = target.section('#', 1);
        // Asserted so that the first target naming a missing page stops the test before its anchor
        // is looked up.
        ASSERT_TRUE(pages.contains(page)) << target.toStdString();
        // An anchor counts only as a name="..." attribute in the target page.
        if (!anchor.isEmpty())
            EXPECT_TRUE(pageText(manual.folder() + "/" + page).contains("name=\"" + anchor + "\""))
                << target.toStdString();
    }
}

TEST(HelpManualTest, TheManualCoversEveryCommandOfTheEditor)
{
    const HelpManual &manual = HelpManual::builtIn();
    QString text;
    // Every topic's visible text is joined, so a subject may appear on any page.
    for (const HelpTopic &topic : manual.topics())
        text += plainText(pageText(manual.folder() + "/" + topic.page));
    const char *subjects[] = {
        // menus
        "新規作成", "開く", "閉じる", "上書き保存", "名前を付けて保存", "印刷", "終了",
        "元に戻す", "切り取り", "コピー", "貼り付け", "検索", "置換",
        "ツールバー", "コマンドエクスプローラー", "ワンポイントヘルプ",
        "重ねて表示", "上下に並べて表示", "左右に並べて表示", "環境設定",
        "目次", "キーワード検索", "System3xのヘルプ", "バージョン情報",
        // the explorer and the insertion dialog
        "TreeList", "IndexList", "コマンド挿入ダイアログ", "挿入",
        // the settings dialog and the header editors
        "VESK設定", "コマンド挿入時、常に改行を入れる", "シナリオファイルをVeskに関連付ける",
        "ツールバーをフラットにする", "System35開発環境", "System36開発環境", "System38開発環境",
        "Dir.Hedファイル", "PMSSファイル", "Dir.Hed編集", "ソースリスト編集", "設定フォルダ",
        "新規ﾍｯﾀﾞ作成", "使用中", "未使用", "←空行", "←追加", "削除→",
        // the build buttons and the add-ins
        "コンパイル", "リンカ", "実行", "コンパイル->リンカ->実行",
        "アドイン起動", "Graphic-ALD作成(PIXA)", "Music-ALD作成(ONKA)",
    };
    for (const char *subject : subjects)
        EXPECT_TRUE(text.contains(QString::fromUtf8(subject))) << subject;
}

TEST(HelpManualTest, KeywordsMatchWhateverTheWidthOrCaseOfWhatIsTyped)
{
    const HelpManual &manual = HelpManual::builtIn();
    const auto keywordsOf = [&](const QString &typed) {
        QStringList out;
        for (const HelpKeyword &keyword : manual.matching(typed))
            out << keyword.keyword;
        return out;
    };
    // Empty and blank text both match every keyword.
    EXPECT_EQ(keywordsOf("").size(), manual.keywords().size());
    EXPECT_EQ(keywordsOf("  ").size(), manual.keywords().size());
    EXPECT_TRUE(keywordsOf("zzzz").isEmpty());

    const struct
    {
        const char *typed;
        const char *first;    // the first match, when one starts with the text
        const char *alsoHas;  // a match further down
    } cases[] = {
        {"pixa", "PIXA", "Graphic-ALD作成(PIXA)"},
        {"ＰＩＸＡ", "PIXA", "Graphic-ALD作成(PIXA)"},
        {"ｺﾝﾊﾟｲﾗ", "ｺﾝﾊﾟｲﾗ（設定フォルダ）", "コンパイラヘッダ"},
        {"dir.hed", "DIR.HED", "Dir.Hed編集"},
        {"ヘッダ", nullptr, "コンパイラヘッダ"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QStringList found = keywordsOf(QString::fromUtf8(c.typed));
        ASSERT_FALSE(found.isEmpty());
        if (c.first)
            EXPECT_EQ(found.first(), QString::fromUtf8(c.first));
        EXPECT_TRUE(found.contains(QString::fromUtf8(c.alsoHas)));
    }
}

// The help window is one shared instance across tests, so it is hidden both before and after each
// test; the working folder is moved to a fresh folder because help files are also searched there.
class HelpMenuTest : public testing::Test
{
protected:
    ScopedScriptedSeam seam;
    QString previousFolder = QDir::currentPath();
    QString folder = testenv::freshFolder(QStringLiteral("ヘルプ"));
    std::unique_ptr<TMainForm1> main;
    HelpWindow *window = nullptr;

    void SetUp() override
    {
        // The working folder changes before createForms builds the main window.
        QDir::setCurrent(folder);
        main.reset(createForms());
        window = HelpWindow::instance();
        window->hide();
    }
    void TearDown() override
    {
        window->hide();
        main.reset();
        QDir::setCurrent(previousFolder);
    }
    // The visible text of whichever page the browser shows.
    QString shown() const { return window->Browser->toPlainText(); }
};

TEST_F(HelpMenuTest, ContentsShowsTheContentsPageOfTheEditorsManual)
{
    main->Contents1Click();
    EXPECT_EQ(help::currentFile(), "VESK.HLP");
    EXPECT_TRUE(window->isVisible());
    // Left open, it does not keep the editor running after its main window.
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(window->Tabs->currentIndex(), 0);
    for (const HelpTopic &topic : HelpManual::builtIn().topics())
        EXPECT_TRUE(shown().contains(topic.title)) << topic.title.toStdString();
    EXPECT_EQ(window->ContentsList->count(), HelpManual::builtIn().topics().size());

    // A topic of the contents opens its page.
    window->ContentsList->setCurrentRow(8);
    emit window->ContentsList->itemActivated(window->ContentsList->currentItem());
    EXPECT_EQ(window->Browser->source().fileName(), HelpManual::builtIn().topics()[8].page);
    // Showing help asks for no message boxes or other seam calls.
    EXPECT_TRUE(seam->calls().empty());
}

TEST_F(HelpMenuTest, TheWindowOpensCentredOverTheEditor)
{
    main->show();
    // Off the screen's centre, where the larger help window still fits around it.
    main->move(main->screen()->availableGeometry().center() + QPoint(20, 10) - main->rect().center());
    main->Contents1Click();
    // Within the few pixels the window system may add once it is shown.
    EXPECT_LE((window->frameGeometry().center() - main->frameGeometry().center()).manhattanLength(), 4);

    // Where the user moved it, it stays while it is open.
    window->move(window->pos() + QPoint(40, 0));
    const QPoint moved = window->pos();
    // A second help command reuses the open window without placing it again.
    main->Keyword1Click();
    EXPECT_EQ(window->pos(), moved);
}

TEST_F(HelpMenuTest, TheHelpToolButtonShowsTheContentsToo)
{
    // The keyword tab is made current first, so the check below shows the tool button switches
    // back to the contents.
    window->Tabs->setCurrentIndex(1);
    main->ToolButton19->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Tabs->currentIndex(), 0);
    EXPECT_TRUE(shown().contains(HelpManual::builtIn().topics().first().title));
}

TEST_F(HelpMenuTest, KeywordSearchOpensTheIndexWithAnEmptyKeyword)
{
    window->KeywordEdit->setText(QStringLiteral("前に探した言葉"));
    main->Keyword1Click();
    EXPECT_EQ(help::currentFile(), "VESK.HLP");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Tabs->currentIndex(), 1);
    // Earlier text in the keyword box is cleared and the whole index is listed.
    EXPECT_EQ(window->KeywordEdit->text(), "");
    EXPECT_EQ(window->KeywordList->count(), HelpManual::builtIn().keywords().size());

    // Typing narrows the index; showing a keyword opens its place.
    window->KeywordEdit->setText(QStringLiteral("ｿｰｽﾘｽﾄ"));
    ASSERT_EQ(window->KeywordList->count(), 1);
    window->ShowButton->click();
    // The chosen keyword's target is a page inside the application's resources with its anchor.
    EXPECT_EQ(window->Browser->source().toString(), "qrc:/help/sourcelist.html#top");
    EXPECT_TRUE(shown().contains(QStringLiteral("使用中")));
}

TEST_F(HelpMenuTest, AMissingEngineHelpFileIsReportedInTheHelpWindow)
{
    main->System3xS1Click();
    EXPECT_EQ(help::currentFile(), "SYSTEM3x.HLP");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(shown().contains(QStringLiteral("\"SYSTEM3x.HLP\" が見つかりません"))) << shown().toStdString();
    // Instead of a message box, the help window names the file and each folder searched, the
    // editor's folder and the working folder, each with a trailing slash.
    EXPECT_TRUE(shown().contains(QDir::cleanPath(QCoreApplication::applicationDirPath()) + "/"));
    EXPECT_TRUE(shown().contains(folder + "/"));
    EXPECT_TRUE(seam->calls().empty());

    // Each command names its own file again.
    main->Contents1Click();
    // The contents command sets the current file back to the editor's own help.
    EXPECT_EQ(help::currentFile(), "VESK.HLP");
    EXPECT_TRUE(shown().contains(HelpManual::builtIn().topics().first().title));
}

TEST_F(HelpMenuTest, TheEngineHelpFileGoesToTheDesktopWhateverTheCaseOfItsName)
{
    testenv::writeFile(folder + "/system3x.hlp", "?_\x03");
    DesktopRecorder desktop(QStringLiteral("file"));
    main->System3xS1Click();
    ASSERT_EQ(desktop.opened.size(), 1);
    // The file is found though its name is in lower case, handed to the desktop as a local file
    // URL, and the help window stays hidden.
    EXPECT_EQ(desktop.opened[0].toLocalFile(), folder + "/system3x.hlp");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(help::locate(QStringLiteral("SYSTEM3x.HLP")), folder + "/system3x.hlp");
}

TEST(HelpLayerTest, TheEditorsFolderIsSearchedBeforeTheWorkingFolder)
{
    const QStringList folders = help::searchFolders();
    ASSERT_FALSE(folders.isEmpty());
    // The editor's folder comes first, cleaned and with a trailing slash.
    EXPECT_EQ(folders.first(), QDir::cleanPath(QCoreApplication::applicationDirPath()) + "/");
    EXPECT_EQ(help::locate(QStringLiteral("no such.HLP")), "");
    // A name that climbs out of the search folders is not found.
    EXPECT_EQ(help::locate(QStringLiteral("../x.HLP")), "");
}

} // namespace

#include "HelpTest.moc"
