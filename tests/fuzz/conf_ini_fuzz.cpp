#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "fuzz_support.h"
#include "platform/config.h"
#include "platform/profile_file.h"

using namespace Qt::StringLiterals;

// The input is a conf.ini as the installer, a person or another program may have left it. The names it seems to
// hold are read back in ways that must agree, and one of them is written, which must change that value only.

namespace {

constexpr int kLargeBuffer = 1 << 20;
const QString kAbsent = u"\u0001absent"_s;

struct Name {
    QString section;
    QString key;
};

QString Path(const QString& name) {
    static QTemporaryDir folder;
    return folder.filePath(name);
}

void Save(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) std::abort();
}

QByteArray Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    return file.readAll();
}

// Section and key names to ask for: those the lines seem to name (a loose look, not the reader's rules), and the
// ones the terminal reads.
QList<Name> NamesIn(const QByteArray& bytes) {
    QList<Name> names = {{u"DB_SETTING"_s, u"DBPWD"_s}, {u"FTP_SETTING"_s, u"FTPPort"_s}};
    QString section;
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
        const QString text = line.trimmed();
        if (text.startsWith(u'[')) {
            section = text.mid(1).section(u']', 0, 0);
        } else if (const qsizetype equals = text.indexOf(u'='); equals > 0) {
            names.append({section, text.left(equals)});
        }
        if (names.size() >= 5) break;
    }
    return names;
}

// ASCII letters in the other case, and blanks around: the same name to the reader.
QString Disguised(const QString& name) {
    QString out = name;
    for (QChar& c : out) {
        if (c >= u'a' && c <= u'z')
            c = c.toUpper();
        else if (c >= u'A' && c <= u'Z')
            c = c.toLower();
    }
    return u" \t"_s + out + u" "_s;
}

bool SameName(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// What the header lets a write refuse: names that are empty or would break the line format.
bool WritableName(const Name& name) {
    const QString section = name.section.trimmed();
    const QString key = name.key.trimmed();
    const auto oneLine = [](const QString& text) { return !text.contains(u'\n') && !text.contains(u'\r'); };
    return !section.isEmpty() && !key.isEmpty() && !section.contains(u']') && !key.contains(u'=') &&
           !key.startsWith(u';') && !key.startsWith(u'[') && oneLine(section) && oneLine(key);
}

QString Read(const QString& path, const Name& name, int bufferSize = kLargeBuffer) {
    return ReadProfileString(path, name.section, name.key, kAbsent, bufferSize);
}

QString Describe(const Name& name) {
    return Shown(name.section) + u"/"_s + Shown(name.key);
}

// Every value of the configuration as the terminal keeps it: trimmed, without NULs, at most 254 characters.
void CheckConfig(const QString& path) {
    const TerminalConfig config = ReadConfig(path);
    for (const QString* value : {&config.DBNAME, &config.DBUSER, &config.DBPWD, &config.COMGB, &config.WorkCd,
                                 &config.IMIP, &config.FTPServer, &config.FTPUser, &config.FTPPass, &config.UpdateUrl,
                                 &config.SupportUrl, &config.SharePath, &config.ShareUser, &config.SharePass}) {
        FUZZ_CHECK(value->size() <= 254 && !value->contains(QChar(u'\0')) && *value == value->trimmed(), Shown(*value));
    }
}

// LF line ends made CRLF, leaving those that already are.
QByteArray WithCrLf(const QByteArray& bytes) {
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        out += bytes[i];
    }
    return out;
}

// The lines of a file with their line ends, as bytes.
QList<QByteArray> LinesOf(const QByteArray& bytes) {
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype next = newline < 0 ? bytes.size() : newline + 1;
        lines.append(bytes.sliced(start, next - start));
        start = next;
    }
    return lines;
}

// Whether `after` is `before` with one key set and nothing else touched, compared as bytes: the key's line
// replaced when it was there, else one to three lines added (the key, perhaps after a blank line and its
// section). A last line without a line end may have gained one, because lines now follow it.
bool OnlyTheKeyLineChanged(const QByteArray& before, const QByteArray& after, bool keyWasThere) {
    const QList<QByteArray> old = LinesOf(before);
    const QList<QByteArray> now = LinesOf(after);
    qsizetype head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head]) ++head;
    qsizetype tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const qsizetype dropped = old.size() - head - tail;
    const qsizetype added = now.size() - head - tail;
    if (keyWasThere) return dropped == added && dropped <= 1;
    if (dropped == 0) return added >= 1 && added <= 3;
    const QByteArray& last = old.last();
    return dropped == 1 && tail == 0 && !last.endsWith('\n') && now[head] == last + "\r\n" && added >= 2 && added <= 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = InputBytes(data, size);
    const QString path = Path(u"conf.ini"_s);
    Save(path, input);

    // Every read of the file costs a large buffer, slow under the address sanitizer: each input gets one of the
    // ways of reading it back, the same input always the same one.
    const size_t way = qHash(input, 0) % 4;
    if (way == 0) CheckConfig(path);
    const QString crlfPath = Path(u"crlf.ini"_s);
    if (way == 1) Save(crlfPath, WithCrLf(input));

    const QList<Name> names = NamesIn(input);
    QStringList values;
    for (const Name& name : names) {
        const QString value = Read(path, name);
        values.append(value);
        FUZZ_CHECK(!value.contains(u'\n'), Describe(name) + u" = "_s + Shown(value));
        if (way == 1) FUZZ_CHECK(Read(crlfPath, name) == value, Describe(name) + u" with CRLF line ends"_s);
        if (way == 2) FUZZ_CHECK(Read(path, {Disguised(name.section), Disguised(name.key)}) == value, Describe(name));
        // As if read into a buffer of that size with its terminating NUL.
        const int buffer = int(value.size() / 2);
        if (way == 3) FUZZ_CHECK(Read(path, name, buffer) == value.left(qMax(0, buffer - 1)), Describe(name));
    }

    // One name, one value; which of them comes from the input's size, so each input keeps its choice.
    const QStringList newValues = {u"21"_s,  u"MES_TORVANEL"_s, u"서버 10.0.0.10,1433"_s, u"a=b;c"_s,
                                   u"[x]"_s, QString(),         u"two\nlines"_s};
    const qsizetype chosen = qsizetype(size % size_t(names.size()));
    const Name name = names[chosen];
    const QString value = newValues[qsizetype(size / 8 % size_t(newValues.size()))];
    const bool valid = WritableName(name) && !value.contains(u'\n');
    const bool written = WriteProfileString(path, name.section, name.key, value);
    const QString what = Describe(name) + u" = "_s + Shown(value);
    FUZZ_CHECK(written == valid, what + u": written "_s + QString::number(written));
    if (!written) {
        FUZZ_CHECK(Load(path) == input, what + u": a refused write changed the file"_s);
        return 0;
    }
    FUZZ_CHECK(Read(path, name) == value, what + u" read back as "_s + Shown(Read(path, name)));
    FUZZ_CHECK(OnlyTheKeyLineChanged(input, Load(path), values[chosen] != kAbsent),
               what + u": other lines changed, now "_s + Shown(QString::fromLatin1(Load(path))));
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (SameName(names[i].section, name.section) && SameName(names[i].key, name.key)) continue;
        FUZZ_CHECK(Read(path, names[i]) == values[i], what + u" changed "_s + Describe(names[i]) + u" from "_s +
                                                          Shown(values[i]) + u" to "_s + Shown(Read(path, names[i])));
    }
    if (way == 0) CheckConfig(path);
    return 0;
}
