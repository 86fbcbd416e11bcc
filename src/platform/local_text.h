#pragma once

#include <QByteArray>
#include <QString>

// conf.ini and the error logs are kept in the system's own 8-bit encoding: the ANSI code page on Windows
// (949 on the plant's Korean PCs), the locale's encoding elsewhere.
QByteArray ToLocalText(const QString& text);
QString FromLocalText(const QByteArray& bytes);
