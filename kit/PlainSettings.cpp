/*
 * Finds the settings file in a folder by a case-blind directory scan and reads it whole. It strips
 * a UTF-8 mark or converts UTF-16LE to UTF-8, then walks the lines, tracking whether the current
 * section is the wanted one. The trimmed value of the first matching key is returned.
 */
#include "PlainSettings.h"

#include "PosixFile.h"

#include <dirent.h>
#include <iconv.h>
#include <strings.h>

namespace plainsettings {

namespace {

std::string settingsFileIn(const std::string &folder)
{
    DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (const dirent *e = ::readdir(dir)) {
        // The first entry readdir gives that matches wins; with both "Vesk.ini" and "VESK.INI"
        // present, which one is read depends on the directory's order.
        if (::strcasecmp(e->d_name, "vesk.ini") == 0) {
            found = (folder.empty() ? std::string(".") : folder) + '/' + e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// The file's text with a UTF-16LE one turned into UTF-8; code page 932 and
// UTF-8 keep their bytes, since only the ASCII of names and numbers is read.
std::string textOf(std::string bytes)
{
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return bytes.substr(3);
    if (bytes.compare(0, 2, "\xFF\xFE") != 0)
        return bytes;
    iconv_t converter = iconv_open("UTF-8", "UTF-16LE");
    // Each two-byte UTF-16 unit becomes at most three bytes of UTF-8, so twice the input size is
    // room enough; the string is then cut to what iconv wrote.
    std::string out(bytes.size() * 2, '\0');
    char *in = bytes.data() + 2, *to = out.data();
    std::size_t left = bytes.size() - 2, room = out.size();
    iconv(converter, &in, &left, &to, &room);
    iconv_close(converter);
    out.resize(out.size() - room);
    return out;
}

std::string trimmed(const std::string &text)
{
    const std::size_t start = text.find_first_not_of(" \t\r");
    const std::size_t end = text.find_last_not_of(" \t\r");
    // A line that is empty or only blanks becomes "".
    return start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

} // namespace

bool readValue(const std::string &folder, const std::string &section, const std::string &key, std::string &value)
{
    const std::string path = settingsFileIn(folder);
    std::string bytes;
    if (path.empty() || posixfile::readFile(path, bytes) != 0)
        return false;
    const std::string text = textOf(std::move(bytes));
    bool inSection = false;
    // Lines end at CR or LF; a CRLF pair leaves an empty line between, which matches neither a
    // section nor a key.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            // "[ VESK ]" matches section "vesk"; a "[" line without "]" ends the current section
            // without opening another.
            inSection = close != std::string::npos && ::strcasecmp(trimmed(line.substr(1, close - 1)).c_str(), section.c_str()) == 0;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (inSection && equals != std::string::npos
            && ::strcasecmp(trimmed(line.substr(0, equals)).c_str(), key.c_str()) == 0) {
            // The line is split at the first "=", so "Pmss = a=b" gives "a=b". The first match in
            // a matching section wins, and lines before any section are never matched.
            value = trimmed(line.substr(equals + 1));
            return true;
        }
    }
    return false;
}

} // namespace plainsettings
