#pragma once

// The editor as it starts: the six forms created in a fresh working folder,
// with the scripted seam answering every question.

#include "Childform.h"
#include "Mainform.h"
#include "ScenarioEditor.h"
#include "ScriptedSeam.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

class MainWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = testenv::freshFolder(QStringLiteral("editor"));
        previousFolder = QDir::currentPath();
        QDir::setCurrent(folder);
    }

    // Separate from SetUp so a test can write Vesk.ini before the start.
    TMainForm1 &start()
    {
        main.reset(createForms());
        return *main;
    }

    void TearDown() override
    {
        main.reset();
        QDir::setCurrent(previousFolder);
        EXPECT_TRUE(seam->exhausted()) << "answers left unused";
    }

    QString path(const QString &name) const { return folder + QLatin1Char('/') + name; }

    QString writeScenario(const QString &name, const QByteArray &bytes)
    {
        testenv::writeFile(path(name), bytes);
        return path(name);
    }

    TChildForm1 *current() { return main->ChildForm1(); }
    ScenarioEditor *currentEditor() { return main->ChildForm1()->editor(); }

    // The captions of the seam's message boxes so far.
    QStringList messageTexts()
    {
        QStringList texts;
        for (const ScriptedSeam::Call &call : seam->messages())
            texts << call.text;
        return texts;
    }

    // Files dropped from the desktop onto the main window.
    static void drop(TMainForm1 &form, const QStringList &paths)
    {
        sendDrop(form, paths);
        openDroppedFiles();
    }

    // The drag and drop events only: the files are not open yet.
    static void sendDrop(TMainForm1 &form, const QStringList &paths)
    {
        form.show();   // a hidden window takes no drop
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        QMimeData data;
        data.setUrls(urls);
        // As a real drag: the enter makes the window the drop's target.
        QDragEnterEvent enter(QPoint(200, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QDropEvent event(QPointF(200, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &event);
    }

    // The files of a drop open once the drop event has returned.
    static void openDroppedFiles() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    ScopedScriptedSeam seam;
    QString folder;
    QString previousFolder;
    std::unique_ptr<TMainForm1> main;
};
