/*
 * Checks that an Error thrown out of an event handler, or out of a slot connected through
 * ui::handler, becomes one recorded message box, and that later events and triggers still run.
 * ScopedScriptedSeam records each message's text, icon and caption, and the tests read that list.
 */
#include "Error.h"
#include "ScriptedSeam.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

namespace {

class ThrowingObject : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw Error(QStringLiteral("ファイル \"/tmp/x.adv\" を開けません: 許可がありません"));
        return QObject::event(e);
    }
};

struct Form
{
    int runs = 0;
    void failingHandler()
    {
        ++runs;
        throw Error(QStringLiteral("書き込めません"));
    }
};

} // namespace

TEST(CatchPoint, AnErrorEscapingAnEventReachesTheErrorBoxAndTheProgramGoesOn)
{
    ScopedScriptedSeam seam;
    ThrowingObject object;
    QEvent event(QEvent::User);
    // The exception leaves ThrowingObject::event inside sendEvent, so this test fails if nothing
    // on the dispatch path catches it.
    QCoreApplication::sendEvent(&object, &event);

    ASSERT_EQ(seam->messages().size(), 1u);
    EXPECT_EQ(seam->messages()[0].text,
              QStringLiteral("ファイル \"/tmp/x.adv\" を開けません: 許可がありません"));
    EXPECT_EQ(seam->messages()[0].icon, ui::Icon::Error);
    // The box takes the application name as its caption, not a caption of its own.
    EXPECT_EQ(seam->messages()[0].caption, QApplication::applicationName());

    // The next event is dispatched as usual.
    QEvent again(QEvent::User);
    QCoreApplication::sendEvent(&object, &again);
    // A second message shows that the first throw did not stop the dispatch of later events.
    EXPECT_EQ(seam->messages().size(), 2u);
}

TEST(CatchPoint, AHandlerConnectedThroughTheSeamReportsItsErrorAndEnds)
{
    ScopedScriptedSeam seam;
    Form form;
    QAction action;
    // ui::handler wraps the member function, so the Error thrown in the slot becomes a message
    // instead of leaving trigger().
    QObject::connect(&action, &QAction::triggered, ui::handler(&form, &Form::failingHandler));
    action.trigger();
    action.trigger();

    // Both triggers reached the slot, so the first throw did not disconnect it.
    EXPECT_EQ(form.runs, 2);
    ASSERT_EQ(seam->messages().size(), 2u);
    EXPECT_EQ(seam->messages()[1].text, QStringLiteral("書き込めません"));
}
