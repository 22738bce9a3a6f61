// Help, the About box and the add-in launchers of the main window.
#include "Mainform.h"

#include "Abortform.h"
#include "Help.h"
#include "HelpWindow.h"
#include "Process.h"
#include "Seam.h"
#include "TagWord.h"

namespace {

// Each help command names its file first, so a request goes to the file of
// the command that made it, whatever was asked before.
void requestHelp(const char *fileName, help::Command command, const QString &data = {})
{
    static const bool installed = [] {
        installEditorHelp();
        return true;
    }();
    Q_UNUSED(installed);
    help::setCurrentFile(QString::fromLatin1(fileName));
    help::request(command, data);
}

// The add-in runs beside the editor; whether it started is none of the
// editor's business.
void startAddIn(const QString &fileName)
{
    const QString program = process::findAddIn(fileName);
    if (!program.isEmpty())
        process::startDetached(program, QString::fromLatin1(kTagWord));
}

} // namespace

void TMainForm1::Contents1Click()
{
    requestHelp(kEditorHelpFile, help::Command::Finder);
}

void TMainForm1::Keyword1Click()
{
    requestHelp(kEditorHelpFile, help::Command::Key, QString());
}

void TMainForm1::System3xS1Click()
{
    requestHelp(kEngineHelpFile, help::Command::Contents);
}

void TMainForm1::About1Click()
{
    ui::seam().showModal(*AbortForm1());
}

void TMainForm1::GraphicALDPIXA1Click()
{
    startAddIn(QStringLiteral("PIXA.exp"));
}

void TMainForm1::MusicALDONKA1Click()
{
    startAddIn(QStringLiteral("ONKA.exp"));
}
