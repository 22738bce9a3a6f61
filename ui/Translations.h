#pragma once

class QApplication;

namespace ui {

// Makes Qt's own texts (standard buttons, file, folder and print dialogs,
// the context menu of a text field) Japanese like the programs' own, whatever
// the user's locale: installs Debian's qtbase_ja, and qt_ja where present,
// with the few texts they lack, and makes Japanese the default locale of
// numbers and dates.
// Call it once at start, before the first window is made. Returns false when
// qtbase_ja is not installed; Qt's texts then stay English.
bool installJapaneseTranslations(QApplication &app);

} // namespace ui
