#pragma once

#include "Codec.h"
#include "ScriptedSeam.h"
#include "Error.h"
#include "FileListBox.h"
#include "FolderTree.h"
#include "TestEnvironment.h"
#include "Unit1.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

// A main window on a program folder and work folder of the test's own, with
// the settings file (named in capitals, as the add-ins call it) holding what
// the test gives, and the player on SDL's silent "dummy" output.
class OnkaFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("SDL_AUDIODRIVER", "dummy");
        QDir::setCurrent(music);
    }
    void TearDown() override
    {
        form.reset();
        QDir::setCurrent(previousFolder);
    }

    void start(const QString &linker, const QString &maFile, const QString &waFile)
    {
        const QString ini = "[VESK]\r\nLink=" + linker + "\r\n[ONKA]\r\nMA_FILE=" + maFile
                            + "\r\nWA_FILE=" + waFile + "\r\n";
        testenv::writeFile(appDir + "VESK.INI", cp932::encode(ini));
        form = std::make_unique<TForm1>(appDir, tempDir);
    }

    QStringList checkListTexts() const
    {
        QStringList texts;
        for (int i = 0; i < form->CheckListBox1->count(); ++i)
            texts << form->CheckListBox1->item(i)->text();
        return texts;
    }

    QStringList checkedTexts() const
    {
        QStringList texts;
        for (int i = 0; i < form->CheckListBox1->count(); ++i)
            if (form->CheckListBox1->item(i)->checkState() == Qt::Checked)
                texts << form->CheckListBox1->item(i)->text();
        return texts;
    }

    // Checks or unchecks a row the way a click on its box does.
    void click(const QString &text)
    {
        const auto items = form->CheckListBox1->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        form->CheckListBox1->setCurrentItem(items[0]);
        items[0]->setCheckState(items[0]->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }

    QString previousFolder = QDir::currentPath();
    ScopedScriptedSeam seam;
    QString appDir = testenv::freshFolder("app") + '/';
    QString tempDir = testenv::freshFolder("temp") + '/';
    QString music = testenv::freshFolder("music");
    std::unique_ptr<TForm1> form;
};
