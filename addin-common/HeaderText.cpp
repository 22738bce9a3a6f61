/*
 * Checks text against the code page 932 headers. canHold accepts only text that cp932::canEncode
 * takes and that has no character for which cp932::placeholderByte gives a byte. require turns a
 * failure into an Error quoting the text, and nameRefused words the reason for a skipped file.
 */
#include "HeaderText.h"

#include "Codec.h"
#include "Error.h"

#include <QList>

#include <algorithm>

namespace headertext {

bool canHold(const QString &name)
{
    const QList<uint> characters = name.toUcs4();
    return cp932::canEncode(name) && std::none_of(characters.cbegin(), characters.cend(), [](uint c) {
        return cp932::placeholderByte(char32_t(c)) >= 0;
    });
}

void require(const QString &what, const QString &text)
{
    if (!canHold(text))
        throw Error(QStringLiteral("%1 \"%2\" には Shift-JIS (コードページ 932) で書けない文字があるため、"
                                   "ヘッダに書けません。何も作成していません。")
                        .arg(what, text));
}

QString nameRefused()
{
    return QStringLiteral("名前に Shift-JIS (コードページ 932) で書けない文字があります");
}

} // namespace headertext
