#pragma once

class QsciScintilla;

// The text widget's own support for assistive technology turns byte
// positions into character offsets by counting from the start of the
// document, at every caret move and every change. Near the end of a large
// document that is a tenth of a second a key, spent for nothing while no
// screen reader listens. So until one does, a text widget handed to this has
// a plain accessible (its role and name, no text) and is not told of text
// changes; while one listens, every such widget has the full support.
namespace quietaccessibility {

void manage(QsciScintilla *text);

// The widget's notifications of changes, as the above leaves them.
unsigned long changeEventMask();

} // namespace quietaccessibility
