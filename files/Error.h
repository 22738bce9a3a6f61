#pragma once

#include <QString>
#include <stdexcept>

// A failed platform operation (a file that cannot be read or written, a
// folder that cannot be listed, a registry error). It ends the running
// handler and is shown by the one catch point at event dispatch.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &text);
    QString text() const { return m_text; }

    // 「ファイル "x" を開けません: 許可がありません」 and friends, with the reason
    // taken from errno.
    static Error cannotRead(const QString &path, int errorNumber);
    static Error cannotWrite(const QString &path, int errorNumber);
    static Error cannotListFolder(const QString &path, int errorNumber);

    // The reason for an errno value, in Japanese where we have a text.
    static QString reason(int errorNumber);

private:
    QString m_text;
};
