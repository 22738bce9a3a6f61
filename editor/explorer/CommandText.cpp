/*
 * Builds the text a command inserts into a scenario source.
 */
#include "CommandText.h"

#include "CommandBlank.h"

QString assembleCommandText(const QString &mnemonic, const QStringList &values, bool newline)
{
    QString text = mnemonic;
    // The blank depends only on the first value's first character; an empty first value never gets
    // one.
    if (!values.isEmpty() && !values.front().isEmpty()
        && commandblank::needsBlank(mnemonic.toStdString(), values.front().front().unicode()))
        text += u' ';
    text += values.join(u',');
    text += u':';
    if (newline)
        text += u'\n';
    return text;
}

QString parameterlessCommandText(const QString &mnemonic, bool newline)
{
    // Only "A:" and "R:" lose their colon.
    QString text = mnemonic == u"A:" || mnemonic == u"R:" ? mnemonic.left(1) : mnemonic;
    if (newline)
        text += u'\n';
    return text;
}
