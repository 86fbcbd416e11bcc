#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include "fuzz_support.h"
#include "updates/update_check.h"

using namespace Qt::StringLiterals;

// The input is the installed version file as it lies in the application folder; its lines are also taken as the
// texts an update server might answer, so the versions compared come from the same bytes.

namespace {

QString VersionFile() {
    static QTemporaryDir folder;
    return folder.filePath(kVersionFileName);
}

// A number as LeadingNumber writes it: no leading zeros in the whole part, no trailing zeros in the fraction, and
// no point without a fraction.
bool IsPlainNumber(const QString& number) {
    static const QRegularExpression plain(u"^(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"_s);
    return plain.match(number).hasMatch();
}

qsizetype DigitCount(const QString& number) {
    return number.size() - number.count(u'.');
}

void CheckNumber(const QString& text) {
    const QString number = LeadingNumber(text);
    FUZZ_CHECK(IsPlainNumber(number), Shown(text) + u" -> "_s + Shown(number));
    FUZZ_CHECK(LeadingNumber(number) == number, Shown(text) + u" -> "_s + Shown(number));
}

// The order of two non-empty versions: only their leading numbers count, and exactly.
void CheckOrder(const QString& a, const QString& b) {
    const QString pair = Shown(a) + u" against "_s + Shown(b);
    const bool aBehind = UpdateNeeded(a, b);
    const bool bBehind = UpdateNeeded(b, a);
    const QString na = LeadingNumber(a);
    const QString nb = LeadingNumber(b);
    FUZZ_CHECK(aBehind == UpdateNeeded(na, nb), pair);
    FUZZ_CHECK(!(aBehind && bBehind), pair + u": each behind the other"_s);
    FUZZ_CHECK((aBehind || bBehind) == (na != nb), pair + u": the same number, or different numbers in no order"_s);
    // A double holds numbers of up to 15 digits exactly enough to keep their order.
    if (DigitCount(na) <= 15 && DigitCount(nb) <= 15) FUZZ_CHECK(aBehind == (na.toDouble() < nb.toDouble()), pair);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = InputBytes(data, size);
    QFile file(VersionFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size()) std::abort();
    file.close();

    const std::optional<QString> installed = ReadLocalVersion(VersionFile());
    FUZZ_CHECK(installed.has_value(), u"a readable version file reads"_s);
    // The first item of the first line: no line break and no comma in it.
    FUZZ_CHECK(!installed->contains(u'\n') && !installed->contains(u'\r') && !installed->contains(u','),
               Shown(*installed));
    FUZZ_CHECK(UpdateNeeded(QString(), *installed), u"no installed version always wants the update"_s);

    QStringList versions = QString::fromUtf8(input).split(u'\n');
    versions.append(*installed);
    versions.removeAll(QString());
    for (const QString& version : versions) CheckNumber(version);
    // Pairs and one chain of three, from the first few texts: enough to catch an order that is not one.
    const qsizetype n = qMin<qsizetype>(versions.size(), 4);
    for (qsizetype i = 0; i < n; ++i) {
        for (qsizetype j = 0; j < n; ++j) CheckOrder(versions[i], versions[j]);
    }
    if (n >= 3 && UpdateNeeded(versions[0], versions[1]) && UpdateNeeded(versions[1], versions[2]))
        FUZZ_CHECK(UpdateNeeded(versions[0], versions[2]), Shown(versions.mid(0, 3)) + u": not transitive"_s);
    return 0;
}
