// Interim bodies so the editor links while the document window is written.
#include "Childform.h"

#include "Mainform.h"

#include <QCloseEvent>

TChildForm1::TChildForm1(TMainForm1 *mainForm) : m_main(mainForm), m_editor(nullptr) {}
TChildForm1::~TChildForm1() = default;
void TChildForm1::loadFile(const QString &) {}
void TChildForm1::Save1Click() {}
bool TChildForm1::Saveas1Click() { return false; }
bool TChildForm1::FormClose() { return true; }
void TChildForm1::closeEvent(QCloseEvent *event) { event->accept(); }
