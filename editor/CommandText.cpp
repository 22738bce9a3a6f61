/*
 * Builds the text of a command as the editor inserts it: the mnemonic, then the values joined by
 * commas and a closing colon, with an optional newline. A blank goes between mnemonic and first
 * value only where the two would otherwise run together.
 */
#include "CommandText.h"

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A blank is needed when a letter would follow a letter, or when the mnemonic starts lower-case
// and the value starts with a letter, digit, "_" or "."; e.g. "ab" with "1" gives "ab 1:".
bool needsBlank(const QString &mnemonic, const QString &firstValue)
{
    if (mnemonic.isEmpty() || firstValue.isEmpty())
        return false;
    const QChar first = firstValue.front();
    if (isAsciiLetter(mnemonic.back()) && isAsciiLetter(first))
        return true;
    const bool namedLowerCase = mnemonic.front() >= u'a' && mnemonic.front() <= u'z';
    return namedLowerCase
           && (isAsciiLetter(first) || isAsciiDigit(first) || first == u'_' || first == u'.');
}

} // namespace

QString assembleCommandText(const QString &mnemonic, const QStringList &values, bool newline)
{
    QString text = mnemonic;
    if (!values.isEmpty() && needsBlank(mnemonic, values.front()))
        text += u' ';
    text += values.join(u',');
    text += u':';
    if (newline)
        text += u'\n';
    return text;
}

QString parameterlessCommandText(const QString &mnemonic, bool newline)
{
    // "A:" and "R:" lose their colon and become "A" and "R"; other mnemonics stay as given.
    QString text = mnemonic == u"A:" || mnemonic == u"R:" ? mnemonic.left(1) : mnemonic;
    if (newline)
        text += u'\n';
    return text;
}
