#include "platform/diagnostics.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <memory>

#include "platform/config.h"
#include "platform/durable_file.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcStart, "terminal.start", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDatabase, "terminal.database", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdate, "terminal.update", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSave, "terminal.save", QtInfoMsg)

namespace {

// Passwords shorter than this are masked only after their keys: a word "ab" of a log may be anything.
constexpr qsizetype kShortestSearchedSecret = 4;

QString fileName(int index) {
    return index == 0 ? kDiagnosticsFileName : u"diagnostics.%1.log"_s.arg(index);
}

class DiagnosticsFile {
  public:
    DiagnosticsFile(const QString& folder, qint64 maxBytes, int filesKept)
        : folder_(folder), maxBytes_(maxBytes), filesKept_(std::max(filesKept, 1)) {}

    // False when the line did not reach the file (a full disk, a folder that cannot be written).
    bool write(const QByteArray& line) {
        QMutexLocker lock(&mutex_);
        if (!file_.isOpen() && !open()) return lost();
        // Moving the files aside takes no room, so a full disk never costs the lines already written.
        if (file_.size() > 0 && file_.size() + line.size() > maxBytes_) rotate();
        if (!file_.isOpen()) return lost();
        if (lost_ > 0) {
            const QByteArray note = stamp() + " warning terminal.start: " + QByteArray::number(lost_) +
                                    " lines could not be written to this log: " + lastError_.toUtf8() + '\n';
            if (!AppendWhole(file_, note, &lastError_)) return lost();
            lost_ = 0;
        }
        // A line the disk takes only in part is taken back whole: the log keeps whole lines only.
        return AppendWhole(file_, line, &lastError_) || lost();
    }

  private:
    bool open() {
        file_.setFileName(QDir(folder_).filePath(kDiagnosticsFileName));
        // Unbuffered: each line reaches the file in one write, so nothing is lost when the process is killed.
        if (file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return true;
        lastError_ = u"cannot open "_s + file_.fileName() + u": "_s + file_.errorString();
        return false;
    }

    void rotate() {
        file_.close();
        QDir dir(folder_);
        dir.remove(fileName(filesKept_ - 1));
        for (int i = filesKept_ - 2; i >= 0; --i) dir.rename(fileName(i), fileName(i + 1));
        open();
    }

    bool lost() {
        ++lost_;
        return false;
    }

    static QByteArray stamp() { return QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s).toUtf8(); }

    QMutex mutex_;
    QString folder_;
    qint64 maxBytes_;
    int filesKept_;
    QFile file_;
    qint64 lost_ = 0;
    QString lastError_;
};

std::unique_ptr<DiagnosticsFile>& logFile() {
    static std::unique_ptr<DiagnosticsFile> file;
    return file;
}

QtMessageHandler previousHandler = nullptr;

bool isOurs(const char* category) {
    return category && qstrncmp(category, "terminal.", 9) == 0;
}

const char* levelName(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return "debug";
        case QtInfoMsg:
            return "info";
        case QtWarningMsg:
            return "warning";
        case QtCriticalMsg:
            return "critical";
        case QtFatalMsg:
            return "fatal";
    }
    return "?";
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool ours = isOurs(context.category);
    if (ours || type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        const QString line = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s) + u' ' +
                             QLatin1StringView(levelName(type)) + u' ' +
                             QLatin1StringView(context.category ? context.category : "default") + u": "_s +
                             WithoutSecrets(message).replace(u'\n', u' ') + u'\n';
        const auto& file = logFile();
        const bool logged = file && file->write(line.toUtf8());
        // A line the log cannot take (a full disk) goes to standard error, where the session's journal keeps it.
        if (ours && !logged && previousHandler) previousHandler(type, context, WithoutSecrets(message));
    }
    // The terminal's own lines belong to the log; the rest was shown before and still is.
    if (!ours && previousHandler) previousHandler(type, context, message);
}

}  // namespace

void StartDiagnosticsLog(const QString& folder, qint64 maxBytes, int filesKept) {
    logFile() = std::make_unique<DiagnosticsFile>(folder, maxBytes, filesKept);
    QtMessageHandler replaced = qInstallMessageHandler(handleMessage);
    if (replaced != handleMessage) previousHandler = replaced;
}

void StopDiagnosticsLog() {
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    logFile().reset();
}

QStringList DiagnosticsLogFiles(const QString& folder) {
    QStringList files;
    for (int i = 0;; ++i) {
        const QString path = QDir(folder).filePath(fileName(i));
        if (!QFile::exists(path)) break;
        files << path;
    }
    return files;
}

void LogSave(const QString& action, const QString& job, bool saved, const QString& detail) {
    QString line = action + u" (job "_s + (job.isEmpty() ? u"-"_s : job) + (saved ? u"): saved"_s : u"): NOT saved"_s);
    if (!detail.isEmpty()) line += u": "_s + detail;
    if (saved)
        qCInfo(lcSave).noquote() << line;
    else
        qCWarning(lcSave).noquote() << line;
}

QString MaskPasswords(QString text, const QStringList& passwords) {
    // A password is masked where it stands as a value: after a password key (a connection string's PWD=, conf.ini's
    // DBPWD=, SharePass=, FTPPass=), or as a whole word of its own. Never as letters inside other words: a short one
    // would garble every message and show where its letters are.
    static const QRegularExpression keyed(
        u"\\b(?:(PWD|PASSWORD)\\s*=\\s*(\\{[^}]*\\}|[^;]*)|(DBPWD|SharePass|FTPPass)\\s*=\\s*([^\\s;,]*))"_s,
        QRegularExpression::CaseInsensitiveOption);
    QString masked;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = keyed.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool connectionKey = m.capturedStart(1) >= 0;
        const QString key = m.captured(connectionKey ? 1 : 3);
        const QString value = m.captured(connectionKey ? 2 : 4);
        masked += text.mid(from, m.capturedStart(0) - from) + key + u'=';
        // The terminal's own account of its configuration is masked already and says whether one is set.
        masked += value == u"****"_s || value == u"(empty)"_s ? value : u"****"_s;
        from = m.capturedEnd(0);
    }
    text = masked + text.mid(from);

    const auto isWordCharacter = [&text](qsizetype at) {
        return at >= 0 && at < text.size() && (text.at(at).isLetterOrNumber() || text.at(at) == u'_');
    };
    for (const QString& password : passwords) {
        if (password.size() < kShortestSearchedSecret) continue;
        for (qsizetype at = text.indexOf(password); at >= 0; at = text.indexOf(password, at)) {
            if (isWordCharacter(at - 1) || isWordCharacter(at + password.size())) {
                at += 1;
                continue;
            }
            text.replace(at, password.size(), u"****"_s);
            at += 4;
        }
    }
    return text;
}

QString WithoutSecrets(QString text) {
    const TerminalConfig& config = Config();
    return MaskPasswords(std::move(text), {config.DBPWD, config.SharePass, config.FTPPass});
}
