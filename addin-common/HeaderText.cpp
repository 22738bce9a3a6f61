#include "HeaderText.h"

#include "Codec.h"
#include "Error.h"

namespace headertext {

void require(const QString &what, const QString &text)
{
    if (!cp932::canEncode(text))
        throw Error(QStringLiteral("%1 \"%2\" には Shift-JIS (コードページ 932) で書けない文字があるため、"
                                   "ヘッダに書けません。何も作成していません。")
                        .arg(what, text));
}

QString nameRefused()
{
    return QStringLiteral("名前に Shift-JIS (コードページ 932) で書けない文字があります");
}

} // namespace headertext
