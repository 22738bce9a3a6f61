#pragma once

#include <QString>

// Asking the desktop to open something with the program the user chose for
// it: the web browser for an address, the viewer of its type for a file.
// Nothing is reported here; a caller that has something to say about a
// failure looks at the result.
namespace shell {

// An address such as "https://example.org/". True when some program took it.
bool openAddress(const QString &address);
// A file by its path. True when some program took it.
bool openFile(const QString &path);

} // namespace shell
