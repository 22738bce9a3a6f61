#pragma once

#include <QByteArray>
#include <QList>

// The framing of the Debug Adapter Protocol: "Content-Length: N", a blank
// line, then N bytes of UTF-8 JSON. Bytes come in pieces as the pipe gives
// them; a message is handed out only once all of it has come.
namespace dap {

QByteArray frame(const QByteArray &json);

class FrameReader
{
public:
    // Takes the next bytes and returns the bodies of the messages they
    // completed, in order. A header without a length is passed over.
    QList<QByteArray> take(const QByteArray &bytes);

private:
    QByteArray m_buffer;
};

} // namespace dap
