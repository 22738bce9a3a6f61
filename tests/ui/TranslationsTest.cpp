// Qt's own texts speak Japanese once the programs' start has installed the
// translations.
#include "Translations.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

TEST(Translations, MessageBoxButtonsAndTextFieldMenuSpeakJapanese)
{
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
