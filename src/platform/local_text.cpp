#include "platform/local_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray ToLocalText(const QString& text) {
    QStringEncoder encode(QStringConverter::System);
    return encode(text);
}

// Stateless: a character the bytes stop inside reads as a replacement character, as it would amid the text,
// instead of being held back for bytes that never come.
QString FromLocalText(const QByteArray& bytes) {
    QStringDecoder decode(QStringConverter::System, QStringConverter::Flag::Stateless);
    return decode(bytes);
}
