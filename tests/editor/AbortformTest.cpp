// The About box: its caption, size, pictures and texts, and the web address
// that opens in the desktop's browser.
#include "Abortform.h"

#include "Mainform.h"
#include "ScriptedSeam.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

// While it exists, this object takes over the desktop's handling of https and http links, so a
// link the form opens is recorded in opened instead of reaching a browser. It has to be made after
// the form and dropped before the test ends.
class BrowserRecorder : public QObject
{
    Q_OBJECT
public:
    BrowserRecorder()
    {
        // The slot is registered by its name as a string, so renaming open or changing its QUrl
        // parameter would quietly stop the recording.
        for (const char *scheme : {"https", "http"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~BrowserRecorder() override
    {
        // Gives both schemes back to the desktop, so later tests would start a real browser again.
        for (const char *scheme : {"https", "http"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Each link the desktop was asked to open, in call order, duplicates included.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// Drawn pictures are not blank: more than one colour and some opaque pixels.
bool isDrawn(const QPixmap &picture)
{
    // Converting to ARGB32 makes pixel() carry an alpha channel for qAlpha, whatever format the
    // picture was stored in.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                colours.insert(image.pixel(x, y));
    // Only pixels that are not fully transparent are counted, so an empty picture scores 0. A
    // single colour drawn with a one-colour outline scores 2 and still fails; three distinct
    // colours are needed.
    return colours.size() > 2;
}

TEST(AbortformTest, ShowsTheVersionTheMakersAndPicturesOfItsOwn)
{
    TAbortForm1 form;
    EXPECT_EQ(form.objectName(), "AbortForm1");
    EXPECT_EQ(form.windowTitle(), "VESKバージョン情報");
    EXPECT_EQ(form.size(), QSize(286, 169));
    // Equal minimum and maximum sizes mean the user cannot resize the form.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());

    EXPECT_EQ(form.Image1->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(form.Image2->pixmap().size(), QSize(201, 32));
    EXPECT_TRUE(isDrawn(form.Image1->pixmap()));
    EXPECT_TRUE(isDrawn(form.Image2->pixmap()));

    EXPECT_EQ(form.Label1->text(), "Ver 1.00");
    EXPECT_FALSE(form.Label2->text().isEmpty());
    EXPECT_FALSE(form.Label4->text().isEmpty());
    EXPECT_EQ(form.Button1->text(), "OK");

    // From top to bottom: pictures, version, makers, address, OK.
    const QWidget *order[] = {form.Image2, form.Label1, form.Label2, form.Label4, form.Label3, form.Button1};
    // Each widget must start at or below the bottom edge of the one before it, so neighbours may
    // touch but never overlap. Image1 stays out of this chain and is only checked to sit left of
    // Image2.
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_GE(order[i]->y(), order[i - 1]->y() + order[i - 1]->height());
    EXPECT_LT(form.Image1->x(), form.Image2->x());
    // findChildren searches all descendants, so nested widgets must fit inside the form too. A
    // failure names the class of the widget that sticks out.
    for (QWidget *child : form.findChildren<QWidget *>())
        EXPECT_TRUE(form.rect().contains(child->geometry())) << child->metaObject()->className();
}

TEST(AbortformTest, TheWebAddressIsALinkThatOpensTheBrowser)
{
    TAbortForm1 form;
    EXPECT_TRUE(TAbortForm1::webAddress().startsWith("https://")) << TAbortForm1::webAddress().toStdString();
    EXPECT_TRUE(form.Label3->text().contains("<a href=\"" + TAbortForm1::webAddress() + "\">"));
    EXPECT_EQ(form.Label3->cursor().shape(), Qt::PointingHandCursor);
    // The label does not open links itself, so it is the form's own handling that must reach the
    // desktop. Otherwise the emit below would open nothing.
    EXPECT_FALSE(form.Label3->openExternalLinks());

    // Made after the form and its construction, so only the two openings below are counted.
    BrowserRecorder browser;
    // Emitting the signal from outside stands in for a click on the link inside the label's rich
    // text.
    emit form.Label3->linkActivated(TAbortForm1::webAddress());
    form.Label3Click();
    // One opening from the link signal and one from Label3Click, so each path opens the address
    // exactly once.
    ASSERT_EQ(browser.opened.size(), 2);
    EXPECT_EQ(browser.opened[0], QUrl(TAbortForm1::webAddress()));
}

TEST(AbortformTest, OpensCentredFromTheHelpMenuAndClosesWithOk)
{
    ScopedScriptedSeam seam;
    // createForms builds the main form together with the forms it owns, and the unique_ptr deletes
    // them at the end of the test.
    std::unique_ptr<TMainForm1> main(createForms());
    int result = -1;
    // The seam calls this instead of running the dialog modally, and takes the returned value as
    // the dialog's result.
    seam->onModal([&](QDialog &dialog) {
        // The dialog is shown first so that frameGeometry reflects a placed window before its
        // centre is measured.
        dialog.show();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Up to 2 pixels of Manhattan distance are allowed, for example half a pixel rounded off
        // on each axis when the frame and the screen differ in size by an odd number.
        EXPECT_LE((dialog.frameGeometry().center() - screen.center()).manhattanLength(), 2);
        // The cast relies on the About form being the only modal dialog; the single recorded call
        // below confirms it.
        static_cast<TAbortForm1 &>(dialog).Button1->click();
        result = dialog.result();
        return result;
    });
    main->About1Click();
    ASSERT_EQ(seam->calls().size(), 1u);
    EXPECT_EQ(seam->calls()[0].kind, "modal");
    // The recorded caption is the form's object name, not its window title.
    EXPECT_EQ(seam->calls()[0].caption, "AbortForm1");
    EXPECT_EQ(result, QDialog::Accepted);
    // The main form keeps its About form after it closes, so it can still be asked whether the
    // form is visible.
    EXPECT_FALSE(main->AbortForm1()->isVisible());
}

} // namespace

#include "AbortformTest.moc"
