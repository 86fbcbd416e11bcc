#include "platform/profile_file.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <optional>

#include "platform/diagnostics.h"
#include "platform/durable_file.h"
#include "platform/local_text.h"

namespace {

struct KeyLine {
    QString key;
    QString value;
};

struct KeyPlace {
    qsizetype sectionLine = -1;
    qsizetype keyLine = -1;
    qsizetype lastKeyLine = -1;
};

// One line as the file holds it. Only the line a write sets is ever encoded; every other line goes back as the
// bytes it was read as, so a comment or a password the system's encoding cannot decode comes through unchanged.
struct Line {
    QByteArray bytes;  // without the line end
    QByteArray end;    // "\r\n", "\n", or nothing on a last line that has none
    QString text;      // decoded, without the line end: for finding sections and keys and reading values
};

const QByteArray kWrittenLineEnd = QByteArrayLiteral("\r\n");

QByteArray LineEndOf(const QByteArray& stored) {
    if (stored.endsWith(kWrittenLineEnd)) return kWrittenLineEnd;
    if (stored.endsWith('\n')) return QByteArrayLiteral("\n");
    return {};
}

Line StoredLine(const QByteArray& stored) {
    Line line;
    line.end = LineEndOf(stored);
    line.bytes = stored.chopped(line.end.size());
    // Whether a line end follows or not, a broken character at the end reads as a replacement character.
    line.text = FromLocalText(line.bytes);
    return line;
}

Line WrittenLine(const QString& text) {
    return Line{ToLocalText(text), kWrittenLineEnd, text};
}

std::optional<QList<Line>> ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte past the limit tells an oversized file from one that is exactly at it; a small file is not
    // given a buffer of the limit's size on every read.
    const QByteArray bytes = file.read(std::min<qint64>(file.size(), kMaxProfileFileSize) + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxProfileFileSize) return std::nullopt;

    QList<Line> lines;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype next = newline < 0 ? bytes.size() : newline + 1;
        lines.append(StoredLine(bytes.sliced(start, next - start)));
        start = next;
    }
    return lines;
}

// A last line without a line end gets one only when a line now follows it.
void InsertLine(QList<Line>& lines, qsizetype at, const QString& text) {
    if (at > 0 && lines[at - 1].end.isEmpty()) lines[at - 1].end = kWrittenLineEnd;
    lines.insert(at, WrittenLine(text));
}

std::optional<QString> SectionName(const QString& line) {
    const QString text = line.trimmed();
    if (!text.startsWith(u'[')) return std::nullopt;
    const qsizetype close = text.indexOf(u']');
    return text.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

std::optional<KeyLine> ParseKeyLine(const QString& line) {
    const QString text = line.trimmed();
    if (text.startsWith(u';') || text.startsWith(u'[')) return std::nullopt;
    const qsizetype equals = text.indexOf(u'=');
    if (equals <= 0) return std::nullopt;
    return KeyLine{text.left(equals).trimmed(), text.mid(equals + 1).trimmed()};
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

KeyPlace FindKey(const QList<Line>& lines, const QString& section, const QString& key) {
    KeyPlace place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i].text)) {
            if (place.sectionLine >= 0) break;
            if (SameName(*name, section.trimmed())) place.sectionLine = i;
            continue;
        }
        if (place.sectionLine < 0) continue;
        if (const auto entry = ParseKeyLine(lines[i].text)) {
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

QByteArray Serialized(const QList<Line>& lines) {
    QByteArray bytes;
    for (const Line& line : lines) bytes += line.bytes + line.end;
    return bytes;
}

// The whole file is written beside the old one and takes its name only once every byte is on the disk: a full disk
// leaves conf.ini as it was. The replacement keeps the old file's mode and group (or, where this account may not
// give that group, takes the group's rights away); a new file is its owner's only, for it holds credentials.
bool SaveLines(const QString& path, const QList<Line>& lines) {
    QString error;
    if (WriteFileDurably(path, Serialized(lines), &error)) return true;
    // Only the reason: the file's values and secrets are never logged.
    qCWarning(lcStart).noquote() << "conf.ini is left as it was:" << error;
    return false;
}

}  // namespace

QString ReadProfileString(const QString& path, const QString& section, const QString& key, const QString& defaultValue,
                          int bufferSize) {
    const qsizetype keep = qMax(0, bufferSize - 1);
    const std::optional<QList<Line>> lines = ReadLines(path);
    if (!lines) return defaultValue.left(keep);

    const KeyPlace place = FindKey(*lines, section, key);
    if (place.keyLine < 0) return defaultValue.left(keep);
    return Unquoted(ParseKeyLine(lines->at(place.keyLine).text)->value).left(keep);
}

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
    std::optional<QList<Line>> read = existed ? ReadLines(path) : QList<Line>();
    if (!read) return false;
    QList<Line> lines = *read;

    const KeyPlace place = FindKey(lines, sectionName, keyName);
    if (place.keyLine >= 0) {
        // The key keeps the spelling it has in the file.
        lines[place.keyLine] = WrittenLine(ParseKeyLine(lines[place.keyLine].text)->key + u'=' + value);
    } else if (place.sectionLine >= 0) {
        const qsizetype after = place.lastKeyLine >= 0 ? place.lastKeyLine : place.sectionLine;
        InsertLine(lines, after + 1, keyName + u'=' + value);
    } else {
        if (!lines.isEmpty() && !lines.last().text.trimmed().isEmpty()) InsertLine(lines, lines.size(), QString());
        InsertLine(lines, lines.size(), u'[' + sectionName + u']');
        InsertLine(lines, lines.size(), keyName + u'=' + value);
    }
    // A file that already says so is not written again: nothing to lose on a full disk, no wear at every start.
    if (existed && Serialized(lines) == Serialized(*read)) return true;
    return SaveLines(path, lines);
}
