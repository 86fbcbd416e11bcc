#pragma once

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken promise ends the run at once: libFuzzer then keeps the input, and a replay fails.
[[noreturn]] inline void BrokenPromise(const char* promise, const QString& detail, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: broken promise: %s\n    %s\n", file, line, promise, qUtf8Printable(detail));
    std::abort();
}

#define FUZZ_CHECK(condition, detail)                                              \
    do {                                                                           \
        if (!(condition)) BrokenPromise(#condition, (detail), __FILE__, __LINE__); \
    } while (false)

// Texts in a failure message with their invisible characters shown.
inline QString Shown(const QString& text) {
    QString out;
    QDebug(&out) << text;
    return out;
}

inline QString Shown(const QStringList& texts) {
    QString out;
    QDebug(&out) << texts;
    return out;
}

// The input as bytes.
inline QByteArray InputBytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}
