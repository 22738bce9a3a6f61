#pragma once

#include <QString>

// The read-only routines used by Open, Save and the project dialogs.

// When the file exists and is read-only, asks "読み取り専用ファイルです。解除しますか？"
// and on Yes makes it writable, keeping its other attributes.
void ConfirmClearReadOnly(const QString &path);

// Makes a read-only file writable without asking, keeping its other attributes.
void ClearReadOnly(const QString &path);
