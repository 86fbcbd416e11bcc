#pragma once

#include <QString>
#include <optional>

// How the bench's helpers fail: false (or nothing), with the reason in `error` when the caller asked for it.
inline bool Fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

inline std::nullopt_t FailWith(QString* error, const QString& text) {
    Fail(error, text);
    return std::nullopt;
}
