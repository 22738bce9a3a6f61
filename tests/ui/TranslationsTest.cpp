// Qt's own texts speak Japanese once the programs' start has installed the
// translations.
#include "JapaneseFileDialog.h"
#include "TestEnvironment.h"
#include "Translations.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLocale>
#include <QMap>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTreeView>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

TEST(Translations, MessageBoxButtonsAndTextFieldMenuSpeakJapanese)
{
    // The Japanese texts are installed on the running application before any widget is built.
    ASSERT_TRUE(ui::installJapaneseTranslations(*qApp));
    // A second start-up call changes nothing.
    ASSERT_TRUE(ui::installJapaneseTranslations(*qApp));

    QMessageBox box(QMessageBox::Question, QStringLiteral("VESK"), QStringLiteral("保存しますか？"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    const struct
    {
        QMessageBox::StandardButton button;
        const char *text;
    } buttons[] = {
        {QMessageBox::Yes, "はい(&Y)"},
        {QMessageBox::No, "いいえ(&N)"},
        {QMessageBox::Cancel, "キャンセル"},
        {QMessageBox::Ok, "OK"},
    };
    for (const auto &expected : buttons)
        EXPECT_EQ(box.button(expected.button)->text(), QString::fromUtf8(expected.text));

    QLineEdit field;
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList items;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            items << action->text().section(u'\t', 0, 0);
    EXPECT_TRUE(items.contains(QStringLiteral("元に戻す(&U)"))) << items.join(u'|').toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("貼り付け(&P)"))) << items.join(u'|').toStdString();
}

TEST(Translations, PrintAndFileDialogsSpeakJapaneseWhateverTheLocale)
{
    // The test runs under whatever locale the machine has, the C locale on
    // a build machine, where Qt writes sizes and dates in English.
    ASSERT_TRUE(ui::installJapaneseTranslations(*qApp));
    // Installing the translations also makes Japanese the default locale, whatever the machine's
    // own locale is.
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);

    QPrinter printer;
    QPrintDialog print(&printer);
    // The dialog's parts are found by their Qt object names, because a search by text would depend
    // on the translation under test.
    const auto *pages = print.findChild<QRadioButton *>(QStringLiteral("pagesRadioButton"));
    const auto *duplex = print.findChild<QGroupBox *>(QStringLiteral("duplex"));
    const auto *pageList = print.findChild<QLineEdit *>(QStringLiteral("pagesLineEdit"));
    ASSERT_TRUE(pages && duplex && pageList);
    EXPECT_EQ(pages->text(), QStringLiteral("ページ指定"));
    EXPECT_EQ(duplex->title(), QStringLiteral("両面印刷"));
    EXPECT_TRUE(pageList->toolTip().startsWith(QStringLiteral("ページまたは範囲"))) << pageList->toolTip().toStdString();

    const QString folder = testenv::freshFolder(QStringLiteral("dialog"));
    QDir(folder).mkdir(QStringLiteral("sub"));
    // "hello world" is 11 bytes, which the size column must show as "11 バイト".
    testenv::writeFile(folder + QStringLiteral("/a.txt"), "hello world");
    QFileDialog dialog(nullptr, QStringLiteral("開く"), folder);
    ui::showInJapanese(dialog);
    dialog.show();
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    const QAbstractItemModel *rows = details->model();
    // The file dialog's model lists the folder in the background, so events are processed in 50 ms
    // slices for up to 10 seconds until both entries are there.
    QDeadlineTimer deadline(10000);
    while (rows->rowCount(details->rootIndex()) < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QMap<QString, QStringList> shown;
    for (int row = 0; row < rows->rowCount(details->rootIndex()); ++row) {
        QStringList columns;
        // Columns 1 to 3 of the file system model hold the size, the type and the date modified,
        // so each row maps its name to those three texts.
        for (int column = 1; column < 4; ++column)
            columns << rows->index(row, column, details->rootIndex()).data().toString();
        shown[rows->index(row, 0, details->rootIndex()).data().toString()] = columns;
    }
    // Only a.txt and sub were made, so any other count means the listing is incomplete or
    // unexpected.
    ASSERT_EQ(shown.size(), 2) << shown.keys().join(u' ').toStdString();
    const QDateTime modified = QFileInfo(folder + QStringLiteral("/a.txt")).lastModified();
    EXPECT_EQ(shown[QStringLiteral("a.txt")][0], QStringLiteral("11 バイト"));
    // The type column must not fall back to an English description such as "txt File" or "Text
    // document".
    EXPECT_FALSE(shown[QStringLiteral("a.txt")][1].contains(QStringLiteral("document"))) << shown[QStringLiteral("a.txt")][1].toStdString();
    // The date follows the Japanese pattern, for example 2024/03/05 9:07, and is built from the
    // file's own time so that the check does not depend on when the test runs.
    EXPECT_EQ(shown[QStringLiteral("a.txt")][2], modified.toString(QStringLiteral("yyyy/MM/dd H:mm")));
    EXPECT_EQ(shown[QStringLiteral("sub")][1], QStringLiteral("フォルダ"));
    for (int column = 1; column < 4; ++column)
        EXPECT_EQ(details->header()->sectionResizeMode(column), QHeaderView::ResizeToContents);
    // The default locale is reset so that later tests in the same process do not inherit Japanese.
    QLocale::setDefault(QLocale::system());
}
