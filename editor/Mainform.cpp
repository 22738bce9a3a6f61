// Interim bodies so the editor links while the main window is written.
#include "Mainform.h"

#include "Abortform.h"
#include "Childform.h"
#include "Commandform.h"
#include "Hedlist.h"
#include "Hedsource.h"
#include "SearchDialogs.h"
#include "Setform.h"

#include <QCloseEvent>

// The global pointer to the main window: set by the constructor, cleared by the destructor, and
// null before a window exists and after it is gone.
TMainForm1 *MainForm1 = nullptr;

TMainForm1::TMainForm1(QWidget *parent) : QMainWindow(parent) { MainForm1 = this; }
// The global is cleared only while it still points at this window, so destroying an older window
// does not erase a newer one's pointer.
TMainForm1::~TMainForm1() { if (MainForm1 == this) MainForm1 = nullptr; }
// No document window is reported: the current child is null, the list is empty and the count is 0,
// so callers must handle having none.
TChildForm1 *TMainForm1::ChildForm1() const { return nullptr; }
QList<TChildForm1 *> TMainForm1::documents() const { return {}; }
int TMainForm1::documentCount() const { return 0; }
void TMainForm1::openDroppedFile(const QString &) {}
// The dialog accessors return the members that createForms() fills in.
TAbortForm1 *TMainForm1::AbortForm1() const { return m_abortForm; }
TCommandForm1 *TMainForm1::CommandForm1() const { return m_commandForm; }
TSetForm1 *TMainForm1::SetForm1() const { return m_setForm; }
TVeskHeaderSource1 *TMainForm1::VeskHeaderSource1() const { return m_headerSource; }
TVeskHeaderList1 *TMainForm1::VeskHeaderList1() const { return m_headerList; }
// The handlers below do nothing; FormClose() returns true and closeEvent() accepts, so closing the
// window is never refused.
void TMainForm1::applyFlatToolBar() {}
void TMainForm1::Timer1Timer() {}
void TMainForm1::New1Click() {}
void TMainForm1::Open1Click() {}
void TMainForm1::Close1Click() {}
void TMainForm1::Save1Click() {}
void TMainForm1::SaveAs1Click() {}
void TMainForm1::Print1Click() {}
void TMainForm1::Exit1Click() {}
void TMainForm1::Undo1Click() {}
void TMainForm1::Cut1Click() {}
void TMainForm1::Copy1Click() {}
void TMainForm1::Paste1Click() {}
void TMainForm1::Find1Click() {}
void TMainForm1::Replace1Click() {}
void TMainForm1::FindDialog1Find() {}
void TMainForm1::ReplaceDialog1Find() {}
void TMainForm1::N3Click() {}
void TMainForm1::N4Click() {}
void TMainForm1::N5Click() {}
void TMainForm1::Cascade1Click() {}
void TMainForm1::Tile1Click() {}
void TMainForm1::Tile2Click() {}
void TMainForm1::P1Click() {}
bool TMainForm1::FormClose() { return true; }
void TMainForm1::closeEvent(QCloseEvent *event) { event->accept(); }
void TMainForm1::dragEnterEvent(QDragEnterEvent *) {}
void TMainForm1::dropEvent(QDropEvent *) {}
void TMainForm1::buildActions() {}
void TMainForm1::buildMenus() {}
void TMainForm1::buildToolBar() {}
void TMainForm1::buildPanels() {}
void TMainForm1::readSettings() {}
// Returns null, so a caller asking for a new document gets no window.
TChildForm1 *TMainForm1::createDocument() { return nullptr; }
void TMainForm1::forgetDocument(TChildForm1 *) {}
void TMainForm1::closeSearchDialogs() {}
void TMainForm1::findStep(FindDialog *) {}

// Creates the main window and its five dialogs, each parented to the window so Qt deletes them
// with it; the window's constructor also sets MainForm1. The caller owns the returned window.
TMainForm1 *createForms()
{
    auto *main = new TMainForm1;
    main->m_abortForm = new TAbortForm1(main);
    main->m_commandForm = new TCommandForm1(main);
    main->m_setForm = new TSetForm1(main);
    main->m_headerSource = new TVeskHeaderSource1(main);
    main->m_headerList = new TVeskHeaderList1(main);
    return main;
}
