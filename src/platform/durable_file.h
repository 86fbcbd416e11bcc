#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `bytes` as a whole or not at all: the bytes go to a new file beside it, are
// synced to the disk, and only then take the old file's name (and the folder is synced, so the new name survives a
// power cut). A full disk, a short write or a failed sync leaves the old file as it was and removes the new one.
// The replacement keeps the old file's permissions; a new file gets `newFileMode` (owner read and write when 0).
// On failure `error` says why, without the file's contents.
bool WriteFileDurably(const QString& path, const QByteArray& bytes, QString* error = nullptr, int newFileMode = 0);
