/*
 * Converts text to and from the system's local encoding, creating a fresh converter for each call.
 */
#include "runtime/local_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray ToLocalText(const QString& text) {
    QStringEncoder encode(QStringConverter::System);
    return encode(text);
}

QString FromLocalText(const QByteArray& bytes) {
    QStringDecoder decode(QStringConverter::System);
    return decode(bytes);
}
