// Interim bodies so the editor links while the text area is written.
#include "ScenarioEditor.h"

// The text pointer starts null; the accessors below return empty text, zero or false, and the
// setters and edits have no effect.
ScenarioEditor::ScenarioEditor(QWidget *parent) : QWidget(parent), m_text(nullptr) {}
void ScenarioEditor::setBytes(const QByteArray &) {}
QByteArray ScenarioEditor::bytes() const { return {}; }
QString ScenarioEditor::text() const { return {}; }
int ScenarioEditor::length() const { return 0; }
bool ScenarioEditor::isModified() const { return false; }
void ScenarioEditor::setModified(bool) {}
bool ScenarioEditor::hasSelection() const { return false; }
QString ScenarioEditor::selectedText() const { return {}; }
int ScenarioEditor::selectionStart() const { return 0; }
int ScenarioEditor::selectionLength() const { return 0; }
void ScenarioEditor::select(int, int) {}
int ScenarioEditor::caretPosition() const { return 0; }
void ScenarioEditor::setCaretPosition(int) {}
void ScenarioEditor::replaceSelectionAsPaste(const QString &) {}
void ScenarioEditor::replaceSelection(const QString &) {}
void ScenarioEditor::undo() {}
void ScenarioEditor::cut() {}
void ScenarioEditor::copy() {}
void ScenarioEditor::paste() {}
// Searching and printing report failure by returning false.
bool ScenarioEditor::findForward(const QString &, bool, bool) { return false; }
bool ScenarioEditor::print(const QString &) { return false; }
// The one body that does work: the event goes on to QWidget so the base class still handles it.
void ScenarioEditor::changeEvent(QEvent *event) { QWidget::changeEvent(event); }
void ScenarioEditor::applyFont() {}
