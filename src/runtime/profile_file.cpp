/*
 * Reads and writes single values in a text file of [section] headers and key=value lines. Nothing
 * is kept between calls: each one loads the whole file as lines, and FindKey locates the section
 * and key by index. A read takes the value from the found line; a write changes or adds lines and
 * saves the full list again, so comments and unrelated lines survive, though every line then ends
 * in CRLF.
 */
#include "runtime/profile_file.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <optional>

#include "runtime/local_text.h"

namespace {

struct KeyLine {
    QString key;
    QString value;
};

// Line indexes, with -1 for not found. lastKeyLine is the section's last key line, whatever its
// key, and marks where a new key goes.
struct KeyPlace {
    qsizetype sectionLine = -1;
    qsizetype keyLine = -1;
    qsizetype lastKeyLine = -1;
};

std::optional<QStringList> ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte past the limit tells an oversized file from one that is exactly at it; a small file is not
    // given a buffer of the limit's size on every read.
    const QByteArray bytes = file.read(std::min<qint64>(file.size(), kMaxProfileFileSize) + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxProfileFileSize) return std::nullopt;

    QStringList lines = FromLocalText(bytes).split(u'\n');
    // A file that ends in a line break leaves an empty last entry; dropping it keeps each save
    // from adding a blank line. An empty file becomes an empty list.
    if (lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
    }
    return lines;
}

// Text after the closing bracket is ignored, and without one the rest of the line is the name:
// "[A] x" and "[A" both give "A".
std::optional<QString> SectionName(const QString& line) {
    const QString text = line.trimmed();
    if (!text.startsWith(u'[')) return std::nullopt;
    const qsizetype close = text.indexOf(u']');
    return text.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

std::optional<KeyLine> ParseKeyLine(const QString& line) {
    const QString text = line.trimmed();
    if (text.startsWith(u';') || text.startsWith(u'[')) return std::nullopt;
    // The first equals sign splits the line, so "a=b=c" gives key "a" and value "b=c".
    const qsizetype equals = text.indexOf(u'=');
    if (equals <= 0) return std::nullopt;
    return KeyLine{text.left(equals).trimmed(), text.mid(equals + 1).trimmed()};
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Only the first section of that name is searched, and the first of duplicate keys wins. The loop
// still runs on to the next header, because lastKeyLine must end on the section's last key.
KeyPlace FindKey(const QStringList& lines, const QString& section, const QString& key) {
    KeyPlace place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i])) {
            if (place.sectionLine >= 0) break;
            if (SameName(*name, section.trimmed())) place.sectionLine = i;
            continue;
        }
        if (place.sectionLine < 0) continue;
        if (const auto entry = ParseKeyLine(lines[i])) {
            place.lastKeyLine = i;
            if (place.keyLine < 0 && SameName(entry->key, key.trimmed())) place.keyLine = i;
        }
    }
    return place;
}

QString Unquoted(const QString& value) {
    if (value.size() < 2) return value;
    const QChar first = value.front();
    if ((first == u'"' || first == u'\'') && value.back() == first) return value.mid(1, value.size() - 2);
    return value;
}

bool FitsOnOneLine(const QString& text) {
    return !text.contains(u'\n') && !text.contains(u'\r');
}

bool SaveLines(const QString& path, const QStringList& lines, bool existed) {
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (existed) permissions = QFile::permissions(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Before any byte is written: the file holds credentials and must never be readable by others.
    if (!file.setPermissions(permissions)) {
        file.cancelWriting();
        return false;
    }
    QString text;
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    const QByteArray bytes = ToLocalText(text);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

// bufferSize counts a terminating character, so 10 returns at most 9 characters and 0 or 1 returns
// none; the default is cut the same way.
QString ReadProfileString(const QString& path, const QString& section, const QString& key, const QString& defaultValue,
                          int bufferSize) {
    const qsizetype keep = qMax(0, bufferSize - 1);
    const std::optional<QStringList> lines = ReadLines(path);
    if (!lines) return defaultValue.left(keep);

    const KeyPlace place = FindKey(*lines, section, key);
    if (place.keyLine < 0) return defaultValue.left(keep);
    return Unquoted(ParseKeyLine(lines->at(place.keyLine))->value).left(keep);
}

// Refuses names and values that would break the line format: a "]" would end the section name
// early, an "=" would split the key elsewhere, and a leading ";" or "[" would hide the key.
bool WriteProfileString(const QString& path, const QString& section, const QString& key, const QString& value) {
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    if (sectionName.isEmpty() || keyName.isEmpty() || sectionName.contains(u']') || keyName.contains(u'=') ||
        keyName.startsWith(u';') || keyName.startsWith(u'[') || !FitsOnOneLine(sectionName) ||
        !FitsOnOneLine(keyName) || !FitsOnOneLine(value)) {
        return false;
    }

    // A missing file starts empty; a file that is there but cannot be read must not be overwritten.
    const bool existed = QFileInfo::exists(path);
    std::optional<QStringList> read = existed ? ReadLines(path) : QStringList();
    if (!read) return false;
    QStringList lines = *read;

    const KeyPlace place = FindKey(lines, sectionName, keyName);
    if (place.keyLine >= 0) {
        // The key keeps the spelling it has in the file.
        lines[place.keyLine] = ParseKeyLine(lines[place.keyLine])->key + u'=' + value;
    } else if (place.sectionLine >= 0) {
        // Going after the last key keeps the blank lines before the next header in place: with
        // "[A]", "x=1", "", "[B]" the new key lands at index 2.
        const qsizetype after = place.lastKeyLine >= 0 ? place.lastKeyLine : place.sectionLine;
        lines.insert(after + 1, keyName + u'=' + value);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines.append(QString());
        lines.append(u'[' + sectionName + u']');
        lines.append(keyName + u'=' + value);
    }
    return SaveLines(path, lines, existed);
}
