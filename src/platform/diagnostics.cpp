#include "platform/diagnostics.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <memory>

#include "platform/config.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcStart, "terminal.start", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDatabase, "terminal.database", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdate, "terminal.update", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSave, "terminal.save", QtInfoMsg)

namespace {

// Passwords shorter than this are not searched for: replacing every "ab" of a log would wreck it.
constexpr qsizetype kShortestSearchedSecret = 4;

QString fileName(int index) {
    return index == 0 ? kDiagnosticsFileName : u"diagnostics.%1.log"_s.arg(index);
}

class DiagnosticsFile {
  public:
    DiagnosticsFile(const QString& folder, qint64 maxBytes, int filesKept)
        : folder_(folder), maxBytes_(maxBytes), filesKept_(std::max(filesKept, 1)) {}

    void write(const QByteArray& line) {
        QMutexLocker lock(&mutex_);
        if (!file_.isOpen() && !open()) return;
        if (file_.size() > 0 && file_.size() + line.size() > maxBytes_) rotate();
        if (file_.isOpen()) file_.write(line);
    }

  private:
    bool open() {
        file_.setFileName(QDir(folder_).filePath(kDiagnosticsFileName));
        // Unbuffered: each line reaches the file in one write, so nothing is lost when the process is killed.
        return file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }

    void rotate() {
        file_.close();
        QDir dir(folder_);
        dir.remove(fileName(filesKept_ - 1));
        for (int i = filesKept_ - 2; i >= 0; --i) dir.rename(fileName(i), fileName(i + 1));
        open();
    }

    QMutex mutex_;
    QString folder_;
    qint64 maxBytes_;
    int filesKept_;
    QFile file_;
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
        if (const auto& file = logFile()) file->write(line.toUtf8());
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

QString WithoutSecrets(QString text) {
    static const QRegularExpression password(u"\\b(PWD|PASSWORD)\\s*=\\s*(\\{[^}]*\\}|[^;]*)"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    text.replace(password, u"\\1=****"_s);
    const TerminalConfig& config = Config();
    for (const QString& secret : {config.DBPWD, config.SharePass, config.FTPPass}) {
        if (secret.size() >= kShortestSearchedSecret) text.replace(secret, u"****"_s);
    }
    return text;
}
