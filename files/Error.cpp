/*
 * Builds Error exceptions from the Qt-free errortexts texts, converting between QString and UTF-8
 * std::string at each call.
 */
#include "Error.h"

#include "ErrorTexts.h"

// The text is kept twice: as UTF-8 for what() and as a QString for text().
Error::Error(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

QString Error::reason(int errorNumber)
{
    return QString::fromStdString(errortexts::reason(errorNumber));
}

Error Error::cannotRead(const QString &path, int errorNumber)
{
    return Error(QString::fromStdString(errortexts::cannotRead(path.toStdString(), errorNumber)));
}

Error Error::cannotWrite(const QString &path, int errorNumber)
{
    return Error(QString::fromStdString(errortexts::cannotWrite(path.toStdString(), errorNumber)));
}

Error Error::cannotListFolder(const QString &path, int errorNumber)
{
    return Error(QString::fromStdString(errortexts::cannotListFolder(path.toStdString(), errorNumber)));
}
