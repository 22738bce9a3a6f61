// The command explorer's handlers of the main window.
#include "Mainform.h"

void TMainForm1::Outline1Click() {}
void TMainForm1::Outline1DblClick() {}
void TMainForm1::ListBox1Click() {}
void TMainForm1::ListBox1DblClick() {}
void TMainForm1::OpenCommand() {}
void TMainForm1::OpenCommand(int) {}
void TMainForm1::InsertCommandText(const QString &) {}
