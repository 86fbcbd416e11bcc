/*
 * Turns what was keyed in on a running job into JSON and back, and decides whether a file found
 * later still fits the job as loaded. Outward, JournalOf, Encode and Write follow each other.
 * Inward, Restore joins Read, Decode and Judge, and Applied lays the entries it returns over the
 * loaded job. The decision rests on the stored stamp, which a journal carries from the moment its
 * job was loaded. DropEndedJobs makes the same comparison for the whole folder, with stamps read
 * fresh from the database.
 */
#include "running/job_journal.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <limits>

#include "database/db_session.h"
#include "platform/app_folder.h"
#include "platform/durable_file.h"
#include "platform/error_log.h"

Q_LOGGING_CATEGORY(lcJournal, "terminal.journal", QtInfoMsg)

using namespace Qt::StringLiterals;

namespace JobJournal {

namespace {

// Decode compares this text exactly, so changing it makes the journals already on disk unreadable,
// and they are set aside.
const QString kFormat = u"panel-terminal job journal"_s;
// Hours and minutes only: a time of 08:15:42 comes back as 08:15:00. Writing and reading must
// share the format.
const QString kTimeFormat = u"HH:mm"_s;
const QString kSuffix = u".json"_s;
// Added after the whole name: "123.json.unreadable" no longer matches the "*.json" that
// DropEndedJobs lists, so a file set aside is not picked up again.
const QString kUnreadableSuffix = u".unreadable"_s;
const QString kLocation = u"frm_S_dayReport"_s;

// The same columns as the job query, so that both read the same texts.
const QString kStoredStamp =
    uR"(
SELECT {top1} {isnull}(S.QTY, 0) AS [양품수량], S.Edate AS [종료일자], S.Etime AS [종료시간],
       S.Last_date AS [변경일자], S.Last_time AS [변경시각]
FROM P_SANGSAN_MASTER S
WHERE S.op_seq_sub = ?
ORDER BY S.idx DESC {limit1})"_s;

// A job number names its file as it is when it is plain (the plant's are digits); any other is written in hex,
// so that no job number can reach outside the folder.
QString fileNameOf(const QString& jobNumber) {
    // An empty number, or one of more than 64 characters, fails the pattern too and takes the hex
    // form. "A/1" becomes "x412f31.json".
    static const QRegularExpression plain(u"^[0-9A-Za-z_-]{1,64}$"_s);
    if (plain.match(jobNumber).hasMatch()) return jobNumber + kSuffix;
    return u"x"_s + QString::fromLatin1(jobNumber.toUtf8().toHex()) + kSuffix;
}

// The texts go out unconverted, because the stamps are later compared as they were read; a
// reformatted date would make an unchanged job look changed.
QJsonObject storedObject(const RunningJob::StoredStamp& stored) {
    return {{u"good"_s, stored.good},
            {u"endDate"_s, stored.endDate},
            {u"endTime"_s, stored.endTime},
            {u"lastDate"_s, stored.lastDate},
            {u"lastTime"_s, stored.lastTime}};
}

// An entry that was not made leaves its member out, which keeps it apart from an entered count of
// 0. Counts are written as text, since Reader::count refuses a JSON number.
QJsonObject enteredObject(const Entries& entries) {
    QJsonObject entered;
    if (entries.good) entered[u"good"_s] = QString::number(*entries.good);
    if (entries.startTime) entered[u"startTime"_s] = entries.startTime->toString(kTimeFormat);
    if (entries.endTime) entered[u"endTime"_s] = entries.endTime->toString(kTimeFormat);
    if (entries.worker)
        entered[u"worker"_s] = QJsonObject{{u"name"_s, entries.worker->name}, {u"number"_s, entries.worker->number}};
    if (entries.workers) entered[u"workers"_s] = QString::number(*entries.workers);
    return entered;
}

// Reads the named members, each of the type it must have; the first one missing or of another type is the problem.
class Reader {
  public:
    explicit Reader(QString* problem) : problem_(problem) {}

    // A failure stays for the life of the reader, so Decode can read all members in a row and ask
    // once at the end.
    bool failed() const { return failed_; }

    // Gives an empty text on failure, which looks like a stored empty text; only failed() tells
    // them apart. A missing member is no string either and fails the same way.
    QString text(const QJsonObject& object, const QString& name) {
        const QJsonValue value = object.value(name);
        if (!value.isString()) return fail(name + u" is no text"_s), QString();
        return value.toString();
    }
    QJsonObject object(const QJsonObject& object, const QString& name) {
        const QJsonValue value = object.value(name);
        if (!value.isObject()) return fail(name + u" is missing"_s), QJsonObject();
        return value.toObject();
    }
    // A count as the screen holds it: a whole number within 32 bits.
    std::optional<qint64> count(const QJsonObject& object, const QString& name) {
        // A missing entry is no failure: it was not entered.
        if (!object.contains(name)) return std::nullopt;
        bool ok = false;
        const qint64 value = text(object, name).toLongLong(&ok);
        if (failed_) return std::nullopt;
        // Checked after parsing as 64 bits: "2147483647" is taken, while "2147483648" parses but
        // is refused.
        if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
            return fail(name + u" is no count"_s), std::nullopt;
        return value;
    }
    std::optional<QTime> time(const QJsonObject& object, const QString& name) {
        if (!object.contains(name)) return std::nullopt;
        const QTime value = QTime::fromString(text(object, name), kTimeFormat);
        // When the member was no text, the reason is already noted, and the invalid time that
        // follows from it needs no second one.
        if (failed_) return std::nullopt;
        if (!value.isValid()) return fail(name + u" is no time"_s), std::nullopt;
        return value;
    }

  private:
    bool fail(const QString& why) {
        // Later failures often follow from the first, as when a missing object makes its members
        // missing too, so only the first reason is kept.
        if (!failed_ && problem_) *problem_ = why;
        failed_ = true;
        return false;
    }
    QString* problem_;
    bool failed_ = false;
};

void logRefused(const QString& path, const QString& why) {
    qCWarning(lcJournal).noquote() << "journal" << path << "not applied:" << why;
}

// An unreadable journal is kept beside, for support to look at, and never read again.
void setAside(const QString& path, const QString& problem) {
    logRefused(path, u"unreadable ("_s + problem + u")"_s);
    AppendErrorLog({0, problem}, u"입력 기록을 읽을 수 없어 적용하지 않았습니다: "_s + path, kLocation);
    const QString aside = path + kUnreadableSuffix;
    // QFile::rename does not overwrite, so an older file set aside under this name must go first;
    // the latest one is kept.
    QFile::remove(aside);
    // If the rename fails the file is deleted, as it would otherwise be read and reported again at
    // the next opening or start.
    if (!QFile::rename(path, aside)) QFile::remove(path);
}

}  // namespace

// Takes the stamp from the loaded job and not from the database now, so a change made between
// loading and writing is noticed as well. The values are matched by position, and the first three
// are all texts: a swapped pair would still compile.
Journal JournalOf(const RunningJob::Job& loaded, const Entries& entries, const QDateTime& now) {
    return {loaded.jobNumber, loaded.workOrderSeq, loaded.equipmentCode, loaded.stored, entries, now};
}

// The member names must match those Decode reads; a change to them or to their types calls for a
// new kVersion.
QByteArray Encode(const Journal& journal) {
    const QJsonObject root{{u"format"_s, kFormat},
                           {u"version"_s, kVersion},
                           {u"job"_s, journal.jobNumber},
                           {u"workOrder"_s, journal.workOrderSeq},
                           {u"equipment"_s, journal.equipmentCode},
                           {u"written"_s, journal.written.toString(Qt::ISODate)},
                           {u"stored"_s, storedObject(journal.stored)},
                           {u"entered"_s, enteredObject(journal.entries)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Format and version are checked before the members, so a file of another version is refused for
// its version and not for a member it lacks. `problem` is written only on refusal.
std::optional<Journal> Decode(const QByteArray& bytes, QString* problem) {
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        if (problem)
            *problem = bytes.isEmpty() ? u"empty file"_s
                                       : u"no journal at byte %1: %2"_s.arg(parse.offset).arg(parse.errorString());
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    if (root.value(u"format"_s).toString() != kFormat) {
        if (problem) *problem = u"no journal of this terminal"_s;
        return std::nullopt;
    }
    // A version that is missing or no number becomes -1 and is refused too.
    if (root.value(u"version"_s).toInt(-1) != kVersion) {
        if (problem)
            *problem =
                u"journal version %1, not %2"_s.arg(root.value(u"version"_s).toVariant().toString()).arg(kVersion);
        return std::nullopt;
    }
    Reader read(problem);
    Journal journal;
    journal.jobNumber = read.text(root, u"job"_s);
    journal.workOrderSeq = read.text(root, u"workOrder"_s);
    journal.equipmentCode = read.text(root, u"equipment"_s);
    // A text that is no date leaves `written` invalid without refusing the journal: Judge does not
    // look at it.
    journal.written = QDateTime::fromString(read.text(root, u"written"_s), Qt::ISODate);
    const QJsonObject stored = read.object(root, u"stored"_s);
    // Matched by position with the stamp's fields; as all are texts, a swapped pair would go
    // unnoticed by the compiler and make each journal look changed.
    journal.stored = {read.text(stored, u"good"_s), read.text(stored, u"endDate"_s), read.text(stored, u"endTime"_s),
                      read.text(stored, u"lastDate"_s), read.text(stored, u"lastTime"_s)};
    const QJsonObject entered = read.object(root, u"entered"_s);
    journal.entries.good = read.count(entered, u"good"_s);
    journal.entries.startTime = read.time(entered, u"startTime"_s);
    journal.entries.endTime = read.time(entered, u"endTime"_s);
    // Name and number come together or not at all: a worker with one of them missing refuses the
    // whole journal.
    if (entered.contains(u"worker"_s)) {
        const QJsonObject worker = read.object(entered, u"worker"_s);
        journal.entries.worker = Worker{read.text(worker, u"name"_s), read.text(worker, u"number"_s)};
    }
    journal.entries.workers = read.count(entered, u"workers"_s);
    if (read.failed()) return std::nullopt;
    // The reader accepts an empty text, so this needs its own check.
    if (journal.jobNumber.isEmpty()) {
        if (problem) *problem = u"no job number"_s;
        return std::nullopt;
    }
    return journal;
}

// Identity comes first, since stamps of different jobs say nothing about each other. A journal
// with the good count "120" for a row that now holds "150" is ChangedSince.
Verdict Judge(const Journal& journal, const RunningJob::Job& loaded) {
    if (journal.jobNumber != loaded.jobNumber || journal.workOrderSeq != loaded.workOrderSeq ||
        journal.equipmentCode != loaded.equipmentCode)
        return Verdict::OtherJob;
    return journal.stored == loaded.stored ? Verdict::Apply : Verdict::ChangedSince;
}

// Works on a copy and does not judge: pass entries that Restore returned for this job. An entered
// 0 replaces the loaded count, because the test is whether a value is set.
RunningJob::Job Applied(const RunningJob::Job& loaded, const Entries& entries) {
    RunningJob::Job job = loaded;
    if (entries.good) job.good = *entries.good;
    if (entries.startTime) job.startTime = *entries.startTime;
    if (entries.endTime) job.endTime = *entries.endTime;
    if (entries.worker) {
        job.workerName = entries.worker->name;
        job.workerNo = entries.worker->number;
    }
    if (entries.workers) job.workers = *entries.workers;
    return job;
}

QString Folder() {
    return AppFilePath(kFolderName);
}

QString FileOf(const QString& folder, const QString& jobNumber) {
    return QDir(folder).filePath(fileNameOf(jobNumber));
}

bool Write(const QString& folder, const Journal& journal, QString* error) {
    // mkpath also succeeds when the folder is already there, so it can run before each write.
    if (!QDir().mkpath(folder)) {
        if (error) *error = u"cannot make the folder "_s + folder;
        return false;
    }
    return WriteFileDurably(FileOf(folder, journal.jobNumber), Encode(journal), error);
}

bool Remove(const QString& folder, const QString& jobNumber) {
    const QString path = FileOf(folder, jobNumber);
    return !QFile::exists(path) || QFile::remove(path);
}

// Without a file, `exists` stays false and `problem` empty; a file that cannot be opened, decoded
// or matched to the job has `exists` set, no journal and a reason.
Found Read(const QString& folder, const QString& jobNumber) {
    Found found;
    QFile file(FileOf(folder, jobNumber));
    if (!file.exists()) return found;
    found.exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        found.problem = file.errorString();
        return found;
    }
    found.journal = Decode(file.readAll(), &found.problem);
    // A file renamed or copied under another job's name holds that job's entries, not these.
    if (found.journal && found.journal->jobNumber != jobNumber) {
        found.problem = u"written for the job "_s + found.journal->jobNumber;
        found.journal.reset();
    }
    return found;
}

// An applied journal stays on disk, so the entries survive another power cut before the job ends.
std::optional<Entries> Restore(const QString& folder, const RunningJob::Job& loaded) {
    const QString path = FileOf(folder, loaded.jobNumber);
    const Found found = Read(folder, loaded.jobNumber);
    if (!found.exists) return std::nullopt;
    if (!found.journal) {
        setAside(path, found.problem);
        return std::nullopt;
    }
    switch (Judge(*found.journal, loaded)) {
        case Verdict::Apply:
            qCInfo(lcJournal).noquote() << "journal" << path << "restored, written"
                                        << found.journal->written.toString(Qt::ISODate);
            return found.journal->entries;
        case Verdict::OtherJob:
            logRefused(path, u"written for work order %1 on %2"_s.arg(found.journal->workOrderSeq,
                                                                      found.journal->equipmentCode));
            break;
        case Verdict::ChangedSince:
            logRefused(path, u"the job was ended or changed since"_s);
            break;
    }
    // Reached only by the two refusals; Apply has returned above.
    QFile::remove(path);
    return std::nullopt;
}

// Sorted by idx downwards, so the first row is the one with the highest idx when a job number has
// several.
DbStatement StoredStampQuery(const QString& jobNumber) {
    return DbStatement(kStoredStamp, {jobNumber});
}

int DropEndedJobs(const QString& folder, const QString& location) {
    int dropped = 0;
    const QStringList files = QDir(folder).entryList({u"*"_s + kSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        QString problem;
        std::optional<Journal> journal;
        if (file.open(QIODevice::ReadOnly))
            journal = Decode(file.readAll(), &problem);
        else
            problem = file.errorString();
        // Closed before it may be renamed or removed below, which Windows refuses for an open
        // file.
        file.close();
        // No job number is given here, so the name is worked out again from the contents:
        // "123.json" holding job 124 gives "124.json" and is set aside.
        if (journal && fileNameOf(journal->jobNumber) != name) {
            problem = u"written for the job "_s + journal->jobNumber;
            journal.reset();
        }
        if (!journal) {
            setAside(path, problem);
            continue;
        }
        const std::optional<DbResult> rows = DbQuery(StoredStampQuery(journal->jobNumber), location);
        // A failed query says nothing about the job, unlike an answer without rows, which means it
        // is gone.
        if (!rows) continue;
        const bool gone = rows->rowCount() == 0;
        // `gone` is tested first so that no text is read from an empty result.
        if (!gone &&
            RunningJob::StoredStamp{rows->text(u"양품수량"_s), rows->text(u"종료일자"_s), rows->text(u"종료시간"_s),
                                    rows->text(u"변경일자"_s), rows->text(u"변경시각"_s)} == journal->stored)
            continue;
        logRefused(path, gone ? u"the job no longer exists"_s : u"the job was ended or changed since"_s);
        // Counts only files really deleted, not those set aside.
        if (QFile::remove(path)) ++dropped;
    }
    return dropped;
}

}  // namespace JobJournal
