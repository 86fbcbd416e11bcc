#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "fuzz_support.h"
#include "running/material_lots.h"

using namespace Qt::StringLiterals;

// The input is a small text: the first line the increase of the counts, then one line per row of the material grid
// ("code usage"), and "@code lot:stock lot:stock ..." for a material's lots in the ledger's order ("@code !" for a
// lot query that failed). Numbers read as the database may hold them: "1e300", "inf" and "nan" among them.

namespace {

constexpr qsizetype kMaxMaterials = 12;
constexpr qsizetype kMaxLots = 8;
constexpr double kLargestCount = std::numeric_limits<qint32>::max();

struct Case {
    double increase = 0;
    QList<MaterialRow> rows;
    QHash<QString, std::optional<QList<MaterialLot>>> lots;
};

double NumberOf(const QString& text) {
    const std::string digits = text.toStdString();
    return std::strtod(digits.c_str(), nullptr);
}

Case CaseOf(const QByteArray& input) {
    Case c;
    const QStringList lines = QString::fromUtf8(input).split(u'\n');
    c.increase = NumberOf(lines.value(0));
    for (const QString& line : lines.mid(1)) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        if (words[0].startsWith(u'@')) {
            const QString code = words[0].mid(1);
            if (words.value(1) == u"!"_s) {
                c.lots[code] = std::nullopt;
                continue;
            }
            QList<MaterialLot> lots;
            for (const QString& word : words.mid(1, kMaxLots)) {
                // The ledger query names a lot without a number "0" and lists each lot once.
                QString lotNo = word.section(u':', 0, 0);
                if (lotNo.isEmpty()) lotNo = u"0"_s;
                if (std::any_of(lots.cbegin(), lots.cend(), [&](const MaterialLot& l) { return l.lotNo == lotNo; }))
                    continue;
                lots.append({lotNo, NumberOf(word.section(u':', 1))});
            }
            c.lots[code] = lots;
        } else if (c.rows.size() < kMaxMaterials) {
            MaterialRow row;
            row.productCode = words[0];
            row.usage = NumberOf(words.value(1));
            row.lotNo = u"0"_s;
            c.rows.append(row);
        }
    }
    return c;
}

QString Describe(const QList<MaterialRow>& rows) {
    QStringList out;
    for (const MaterialRow& row : rows)
        out.append(row.productCode + u" "_s + QString::number(row.usage, 'g', 17) + u" "_s + row.lotNo + u":"_s +
                   row.inputQuantity + (row.continuation ? u"+"_s : QString()));
    return out.join(u" | "_s);
}

bool SameRow(const MaterialRow& a, const MaterialRow& b) {
    // Usages compared by their bits, so that a NaN is the same as itself.
    return a.productCode == b.productCode && std::memcmp(&a.usage, &b.usage, sizeof(double)) == 0 &&
           a.lotNo == b.lotNo && a.lotStock == b.lotStock && a.inputQuantity == b.inputQuantity &&
           a.continuation == b.continuation;
}

bool InRange(double increase, double usage) {
    const double need = increase * usage;
    return std::isfinite(usage) && std::isfinite(need) && std::abs(need) <= kLargestCount;
}

std::optional<qint32> CountOf(const QString& text) {
    bool ok = false;
    const qint32 value = text.toInt(&ok);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

// The screen deletes the rows that repeat an earlier row's material before it proposes, and gives the first
// row the material's usages added. That must leave one row per material and lose no material.
QList<MaterialRow> WithoutRepeats(const QList<MaterialRow>& rows) {
    const QList<int> repeated = RepeatedMaterialRows(rows);
    QList<MaterialRow> kept;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool isRepeat = repeated.contains(int(i + 1));
        bool earlierTwin = false;
        for (qsizetype j = 0; j < i; ++j) earlierTwin = earlierTwin || rows[j].productCode == rows[i].productCode;
        FUZZ_CHECK(isRepeat == earlierTwin, u"row "_s + QString::number(i + 1) + u" of "_s + Describe(rows));
        if (!isRepeat) kept.append(rows[i]);
    }
    const QList<MaterialRow> merged = OneRowPerMaterial(rows);
    FUZZ_CHECK(merged.size() == kept.size() && RepeatedMaterialRows(merged).isEmpty(), Describe(merged));
    for (qsizetype i = 0; i < merged.size(); ++i)
        FUZZ_CHECK(merged[i].productCode == kept[i].productCode, Describe(merged));
    return merged;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Case c = CaseOf(InputBytes(data, size));
    const LotListSource source = [&c](const QString& code) { return c.lots.value(code, QList<MaterialLot>()); };
    const QList<MaterialRow> rows = WithoutRepeats(c.rows);
    const QString what = u"increase "_s + QString::number(c.increase, 'g', 17) + u": "_s + Describe(rows);

    // The first material beyond range is named; with none named, every requirement is a count.
    qsizetype firstBeyond = -1;
    for (qsizetype i = 0; i < rows.size() && firstBeyond < 0; ++i)
        if (!InRange(c.increase, rows[i].usage)) firstBeyond = i;
    const QString beyond = MaterialBeyondRange(rows, c.increase);
    FUZZ_CHECK(beyond == (firstBeyond < 0 ? QString() : rows[firstBeyond].productCode), what + u": named "_s + beyond);

    const QList<MaterialRow> proposal = ProposeLots(rows, c.increase, source);
    const QString result = what + u" -> "_s + Describe(proposal);
    if (firstBeyond >= 0 || !std::isfinite(c.increase)) {
        bool unchanged = proposal.size() == rows.size();
        for (qsizetype i = 0; unchanged && i < rows.size(); ++i) unchanged = SameRow(proposal[i], rows[i]);
        FUZZ_CHECK(unchanged, result + u": a refused proposal changed the rows"_s);
        return 0;
    }

    // The rows in their order, each followed by its continuation rows.
    QMultiHash<QString, qsizetype> groupsOf;
    for (qsizetype i = 0; i < rows.size(); ++i) groupsOf.insert(rows[i].productCode, i);
    qsizetype at = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const MaterialRow& material = rows[r];
        FUZZ_CHECK(at < proposal.size() && !proposal[at].continuation &&
                       proposal[at].productCode == material.productCode && proposal[at].usage == material.usage,
                   result + u": row "_s + QString::number(r + 1) + u" missing"_s);
        qsizetype end = at + 1;
        while (end < proposal.size() && proposal[end].continuation) ++end;

        const std::optional<QList<MaterialLot>> listed = source(material.productCode);
        QHash<QString, double> stockOf;
        QString firstLot = u"0"_s;
        for (const MaterialLot& lot : listed.value_or(QList<MaterialLot>())) {
            if (!(lot.stock > 0) || stockOf.contains(lot.lotNo)) continue;
            if (stockOf.isEmpty()) firstLot = lot.lotNo;
            stockOf.insert(lot.lotNo, std::min(lot.stock, kLargestCount));
        }
        FUZZ_CHECK(proposal[at].lotNo == firstLot, result + u": the first lot is not "_s + firstLot);

        // A material on several rows (listed with different usages) shares its lots between the rows; what each
        // of them draws is left out here.
        const bool single = groupsOf.count(material.productCode) == 1;
        const bool drawsForward = c.increase >= 0 && material.usage >= 0;
        qint64 total = 0;
        QSet<QString> used;
        for (qsizetype i = at; i < end; ++i) {
            const MaterialRow& row = proposal[i];
            const QString where = result + u": row "_s + QString::number(i + 1);
            FUZZ_CHECK(row.productCode == material.productCode && row.usage == material.usage, where);
            // The job end reads every input quantity and lot stock as a 32-bit count.
            const std::optional<qint32> input = CountOf(row.inputQuantity);
            FUZZ_CHECK(input.has_value(), where + u": input is no count"_s);
            FUZZ_CHECK(CountOf(row.lotStock).has_value(), where + u": lot stock is no count"_s);
            total += *input;
            if (row.lotNo == u"0"_s) continue;
            FUZZ_CHECK(stockOf.contains(row.lotNo), where + u": a lot without stock or of another material"_s);
            if (!single) continue;
            FUZZ_CHECK(!used.contains(row.lotNo), where + u": a lot drawn twice"_s);
            used.insert(row.lotNo);
            if (drawsForward)
                FUZZ_CHECK(*input >= 0 && *input <= stockOf[row.lotNo], where + u": more than the lot holds"_s);
        }
        if (single) {
            const qint64 need = static_cast<qint64>(std::trunc(c.increase * material.usage));
            FUZZ_CHECK(total == need, result + u": drew "_s + QString::number(total) + u" of "_s +
                                          QString::number(need) + u" for row "_s + QString::number(r + 1));
        }
        at = end;
    }
    FUZZ_CHECK(at == proposal.size(), result + u": rows after the last material"_s);
    return 0;
}
