// The command explorer's handlers of the main window.
#include "Mainform.h"

#include "Childform.h"
#include "Codec.h"
#include "Command.h"
#include "CommandText.h"
#include "CommandTable.h"
#include "Commandform.h"
#include "Commandline.h"
#include "ExplorerTree.h"
#include "ExplorerView.h"
#include "IndexList.h"
#include "ScenarioEditor.h"

#include <QListWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

bool isCommandRow(int rowNumber)
{
    return treeRow(rowNumber).command != 0;
}

} // namespace

void TMainForm1::Outline1Click()
{
    const int row = treeRowNumber(Outline1->currentItem());
    if (!ChildForm1() || !isCommandRow(row))
        return;
    RichEdit1->clear();
    RichEdit1->setPlainText(commandHelp(SysCommandID(row - 1)));
}

void TMainForm1::Outline1DblClick()
{
    const int row = treeRowNumber(Outline1->currentItem());
    // A category row opens or closes by the tree's own double click.
    if (!ChildForm1() || !isCommandRow(row))
        return;
    OpenCommand();
}

void TMainForm1::ListBox1Click()
{
    const int command = indexRowCommand(ListBox1->currentRow());
    if (!ChildForm1() || command == 0)
        return;
    RichEdit1->clear();
    RichEdit1->setPlainText(commandHelp(command));
}

void TMainForm1::ListBox1DblClick()
{
    const int command = indexRowCommand(ListBox1->currentRow());
    if (!ChildForm1() || command == 0)
        return;
    OpenCommand(command);
}

void TMainForm1::OpenCommand()
{
    const int row = treeRowNumber(Outline1->currentItem());
    if (row == 0)
        return;
    OpenCommand(SysCommandID(row - 1));
}

void TMainForm1::OpenCommand(int commandNumber)
{
    // A number the catalogue does not know would otherwise insert the
    // previous command's mnemonic again.
    if (!findCommand(commandNumber))
        return;
    TCommandForm1 *form = CommandForm1();
    form->hideGroups();
    ParamCount = LookupCommand(commandNumber, CommandMnemonic, ParamDescriptions);
    CommandNumber = commandNumber;
    if (ParamCount > 0) {
        form->prepare(CommandMnemonic, ParamDescriptions, ParamCount, InsertNewline);
        if (form->showPrepared() == QDialog::Accepted && !form->commandText().isEmpty())
            InsertCommandText(form->commandText());
        return;
    }
    InsertCommandText(parameterlessCommandText(CommandMnemonic, InsertNewline));
}

void TMainForm1::InsertCommandText(const QString &text)
{
    // Straight into the document: going through the clipboard would lose
    // whatever else it held.
    if (TChildForm1 *document = ChildForm1())
        document->editor()->replaceSelectionAsPaste(text);
}
