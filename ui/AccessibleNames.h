#pragma once

class QWidget;

namespace ui {

// Gives each control of the window that a screen reader would otherwise
// name after its group box, or not at all, a name of its own: an icon
// button its hint, a field or list the label that stands just above or to
// the left of it, else its hint, else the tab of the page it lies on. Names
// already given are kept.
// The application does it for every window it shows.
void nameControls(QWidget &window);

} // namespace ui
