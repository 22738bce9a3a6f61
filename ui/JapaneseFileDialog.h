#pragma once

class QFileDialog;

namespace ui {

// Qt's own file dialog lists sizes and dates in the system's locale, which
// may be English; this writes them in the programs' Japanese and sizes the
// size, type and date columns to their text. For a dialog about to be shown.
void showInJapanese(QFileDialog &dialog);

} // namespace ui
