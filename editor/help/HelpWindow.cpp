/*
 * Builds the help window, with the contents and keyword pages in tabs beside a text browser, and
 * hooks it up as the editor's help handler. installEditorHelp registers callbacks that reach the
 * one window through instance(), which builds it from the compiled-in manual on first use. Every
 * show function fills the browser and then calls bringUp. bringUp centres the window over the
 * editor's main window, but only when the window is hidden. Each list item carries its page or
 * page#anchor under kTargetRole, and showTopic turns that into an address through the manual.
 */
#include "HelpWindow.h"

#include "HelpManual.h"

#include <QApplication>
#include <QMainWindow>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kTargetRole = Qt::UserRole;

// For NotFound, detail is a newline-separated list of the folders searched; each becomes one list
// item, and empty lines are skipped. For any other problem, detail, not fileName, is named as the
// file that no program can open.
QString problemPage(const QString &fileName, help::Problem problem, const QString &detail)
{
    QString html = QStringLiteral("<html><body><h1>ヘルプを表示できません</h1>");
    if (problem == help::Problem::NotFound) {
        html += QStringLiteral("<p>ヘルプファイル \"%1\" が見つかりません。</p><p>探したフォルダ:</p><ul>")
                    .arg(fileName.toHtmlEscaped());
        for (const QString &folder : detail.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            html += QStringLiteral("<li><tt>%1</tt></li>").arg(folder.toHtmlEscaped());
        html += QStringLiteral("</ul><p>このファイルは開発キットに付いています。VESK のプログラムと同じフォルダか作業フォルダに置いてください。</p>");
    } else {
        html += QStringLiteral("<p>ヘルプファイル \"%1\" を開くプログラムがありません。</p>"
                               "<p>デスクトップでこの種類のファイルを開くプログラムを設定してください。</p>")
                    .arg(detail.toHtmlEscaped());
    }
    return html + QStringLiteral("</body></html>");
}

// The editor's main window: the one shown, when there are several.
const QWidget *editorWindow()
{
    // A visible main window is returned at once. Otherwise the last hidden main window found is
    // kept, and nullptr means there is none.
    const QWidget *found = nullptr;
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (!qobject_cast<const QMainWindow *>(window))
            continue;
        if (window->isVisible())
            return window;
        found = window;
    }
    return found;
}

} // namespace

QPoint HelpWindow::centredOver(const QWidget &window) const
{
    QRect placed(QPoint(), frameGeometry().size());
    placed.moveCenter(window.frameGeometry().center());
    // Wholly on the screen, its title bar first, where the screen can hold it.
    if (const QScreen *screen = window.screen()) {
        const QRect available = screen->availableGeometry();
        // Example: on a screen spanning 0 to 1919, a 720-wide window centred to a left edge of
        // 1500 is pulled back to 1919 - 720 + 1 = 1200. A window wider than the screen ends at the
        // screen's left edge, because the max is applied last.
        placed.moveLeft(std::max(available.left(), std::min(placed.left(), available.right() - placed.width() + 1)));
        placed.moveTop(std::max(available.top(), std::min(placed.top(), available.bottom() - placed.height() + 1)));
    }
    return placed.topLeft();
}

HelpWindow::HelpWindow(const HelpManual &manual, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_manual(manual)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("VESK ヘルプ"));
    resize(720, 480);

    Tabs = new QTabWidget;
    ContentsList = new QListWidget;
    for (const HelpTopic &topic : m_manual.topics()) {
        auto *item = new QListWidgetItem(topic.title, ContentsList);
        item->setData(kTargetRole, topic.page);
    }
    Tabs->addTab(ContentsList, QStringLiteral("目次"));

    auto *keywordPage = new QWidget;
    auto *keywordLayout = new QVBoxLayout(keywordPage);
    keywordLayout->addWidget(new QLabel(QStringLiteral("探す言葉を入力してください:")));
    KeywordEdit = new QLineEdit;
    KeywordEdit->setClearButtonEnabled(true);
    keywordLayout->addWidget(KeywordEdit);
    KeywordList = new QListWidget;
    keywordLayout->addWidget(KeywordList);
    ShowButton = new QPushButton(QStringLiteral("表示"));
    keywordLayout->addWidget(ShowButton, 0, Qt::AlignRight);
    Tabs->addTab(keywordPage, QStringLiteral("キーワード"));

    Browser = new QTextBrowser;
    Browser->setOpenLinks(true);
    Browser->setOpenExternalLinks(false);

    auto *splitter = new QSplitter;
    splitter->addWidget(Tabs);
    splitter->addWidget(Browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 500});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    // Both activation and a single click open the topic, so one click shows the page whatever the
    // platform counts as activation.
    connect(ContentsList, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        showTopic(item->data(kTargetRole).toString());
    });
    connect(ContentsList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        showTopic(item->data(kTargetRole).toString());
    });
    connect(KeywordEdit, &QLineEdit::textChanged, this, &HelpWindow::fillKeywords);
    connect(KeywordEdit, &QLineEdit::returnPressed, this, &HelpWindow::showSelectedKeyword);
    connect(KeywordList, &QListWidget::itemActivated, this, &HelpWindow::showSelectedKeyword);
    connect(ShowButton, &QPushButton::clicked, this, &HelpWindow::showSelectedKeyword);
    // Filled once here while the field is empty, which lists every keyword.
    fillKeywords();
}

HelpWindow *HelpWindow::instance()
{
    // Lives until the application ends; a static object would outlive it.
    // An open help window does not keep the editor running once its main
    // window has closed.
    static HelpWindow *window = [] {
        auto *w = new HelpWindow(HelpManual::builtIn());
        w->setAttribute(Qt::WA_QuitOnClose, false);
        // Deleted at aboutToQuit, while the application object still exists.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [w] { delete w; });
        return w;
    }();
    return window;
}

void HelpWindow::bringUp()
{
    // Left to the window system, a window of its own opens at the screen's
    // corner, far from the editor it belongs to.
    if (const QWidget *editor = editorWindow(); editor && !isVisible())
        move(centredOver(*editor));
    show();
    raise();
    activateWindow();
}

void HelpWindow::showContents()
{
    Tabs->setCurrentIndex(0);
    // No topic stays highlighted while the contents page is shown, since that page is not a row of
    // the list.
    ContentsList->clearSelection();
    Browser->setHtml(m_manual.contentsPage());
    bringUp();
}

void HelpWindow::showKeywordSearch(const QString &keyword)
{
    Tabs->setCurrentIndex(1);
    KeywordEdit->setText(keyword);
    // The list is refilled here, before its count is read below.
    fillKeywords();
    bringUp();
    KeywordEdit->setFocus();
    // A keyword that names exactly one place goes straight there.
    if (!keyword.isEmpty() && KeywordList->count() == 1)
        showSelectedKeyword();
}

void HelpWindow::showTopic(const QString &target)
{
    Browser->setSource(QUrl(m_manual.address(target)));
    bringUp();
}

void HelpWindow::showProblem(const QString &fileName, help::Problem problem, const QString &detail)
{
    Browser->setHtml(problemPage(fileName, problem, detail));
    bringUp();
}

void HelpWindow::fillKeywords()
{
    KeywordList->clear();
    for (const HelpKeyword &keyword : m_manual.matching(KeywordEdit->text())) {
        auto *item = new QListWidgetItem(keyword.keyword, KeywordList);
        item->setData(kTargetRole, keyword.target);
    }
    // Selecting the first row lets Enter or Show open the best match at once; with no rows, the
    // button is disabled.
    if (KeywordList->count() > 0)
        KeywordList->setCurrentRow(0);
    ShowButton->setEnabled(KeywordList->count() > 0);
}

void HelpWindow::showSelectedKeyword()
{
    // Nothing happens when the list is empty and so has no current item.
    if (const QListWidgetItem *item = KeywordList->currentItem())
        showTopic(item->data(kTargetRole).toString());
}

void installEditorHelp()
{
    help::registerBuiltIn(QString::fromLatin1(kEditorHelpFile), [](help::Command command, const QString &data) {
        // A Key command opens the keyword index with data typed in; every other command shows the
        // contents.
        if (command == help::Command::Key)
            HelpWindow::instance()->showKeywordSearch(data);
        else
            HelpWindow::instance()->showContents();
    });
    help::setReporter([](const QString &fileName, help::Problem problem, const QString &detail) {
        HelpWindow::instance()->showProblem(fileName, problem, detail);
    });
}
