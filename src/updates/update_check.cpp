#include "updates/update_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

#include "platform/app_folder.h"
#include "platform/config.h"
#include "platform/diagnostics.h"
#include "platform/error_log.h"
#include "platform/platform.h"
#include "updates/downloader.h"

using namespace Qt::StringLiterals;

namespace {

const QString kVersionPath = u"Torvanel/"_s + kVersionFileName;

struct Decimal {
    QString whole;     // no leading zeros; "0" for none
    QString fraction;  // no trailing zeros
};

Decimal parseLeadingNumber(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\r' || text[at] == u'\n')) ++at;
    const auto digitsFrom = [&](qsizetype from) {
        qsizetype end = from;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
        return end;
    };
    const qsizetype wholeEnd = digitsFrom(at);
    Decimal number{text.mid(at, wholeEnd - at), QString()};
    if (wholeEnd < text.size() && text[wholeEnd] == u'.') {
        const qsizetype fractionEnd = digitsFrom(wholeEnd + 1);
        number.fraction = text.mid(wholeEnd + 1, fractionEnd - wholeEnd - 1);
    }
    while (number.whole.startsWith(u'0')) number.whole.remove(0, 1);
    while (number.fraction.endsWith(u'0')) number.fraction.chop(1);
    if (number.whole.isEmpty()) number.whole = u"0"_s;
    return number;
}

// Compared as texts, so that a version of any length neither overflows nor loses digits.
int compare(const Decimal& a, const Decimal& b) {
    if (a.whole.size() != b.whole.size()) return a.whole.size() < b.whole.size() ? -1 : 1;
    if (const int whole = a.whole.compare(b.whole); whole != 0) return whole;
    const qsizetype width = std::max(a.fraction.size(), b.fraction.size());
    return a.fraction.leftJustified(width, u'0').compare(b.fraction.leftJustified(width, u'0'));
}

QString withoutByteOrderMark(QString text) {
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

// So that IT can see why a floor kept its installed version.
void logUpdateNote(const QString& url, const QString& note) {
    AppendErrorLog({}, ShownUrl(url) + u": "_s + note, u"CheckForUpdate"_s);
    qCWarning(lcUpdate).noquote() << ShownUrl(url) + u": "_s + note;
}

enum class Fetched { Saved, NotAvailable, Failed };

struct SupportFile {
    QString name;
    QString target;
    qint64 maxSize;
};

Fetched fetchSupportFile(Downloader& dn, const QString& supportUrl, const SupportFile& file) {
    dn.Url = JoinUrl(supportUrl, file.name);
    dn.MaxFileSize = file.maxSize;
    // A file whose size cannot be had (no answer, no usable length, refused, missing, too large) is not there to
    // fetch: the update waits for the next start and this one goes on.
    if (!dn.GetFileInformation() || dn.FileSize() <= 0) {
        logUpdateNote(dn.Url, u"no update: "_s + dn.WhyNoSize());
        return Fetched::NotAvailable;
    }
    const QString folder = QFileInfo(file.target).absolutePath();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcUpdate).noquote() << "the folder cannot be made:" << folder;
        return Fetched::Failed;
    }
    dn.SaveLocation = file.target;
    const bool saved = dn.DownLoadFile();
    QCoreApplication::processEvents();
    if (!saved) qCWarning(lcUpdate).noquote() << file.name << "is not saved:" << dn.WhyNotSaved();
    return saved ? Fetched::Saved : Fetched::Failed;
}

}  // namespace

UpdateSettings UpdateSettingsFromConfig() {
    UpdateSettings settings;
    settings.updateUrl = Config().UpdateUrl;
    settings.supportUrl = Config().SupportUrl;
    settings.appFolder = AppFolder();
    settings.fontPath = SystemFontPath();
    return settings;
}

QString ShownUrl(const QString& url) {
    return QUrl(url).toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString VersionUrl(const QString& updateUrl) {
    return JoinUrl(updateUrl, kVersionPath);
}

QString SystemFontPath() {
#ifdef Q_OS_WIN
    return u"C:\\WINDOWS\\Fonts\\"_s + kFontFileName;
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/fonts/"_s + kFontFileName;
#endif
}

QString UpdaterPath(const QString& appFolder) {
#ifdef Q_OS_WIN
    return QDir(appFolder).filePath(u"update.exe"_s);
#else
    return QDir(appFolder).filePath(u"update"_s);
#endif
}

QString TemplatePath(const QString& appFolder) {
    return QDir(appFolder).filePath(u"Excel/"_s + kTemplateFileName);
}

std::optional<QString> ReadLocalVersion(const QString& file) {
    QFile version(file);
    if (!version.exists()) return QString();
    if (!version.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = withoutByteOrderMark(QString::fromUtf8(version.readAll()));
    const QString firstLine = text.section(u'\n', 0, 0).section(u'\r', 0, 0);
    QString item = firstLine.section(u',', 0, 0).trimmed();
    // A version written as a quoted item reads without its quotes.
    if (item.size() >= 2 && item.startsWith(u'"') && item.endsWith(u'"')) item = item.mid(1, item.size() - 2);
    return item;
}

QString LeadingNumber(const QString& text) {
    const Decimal number = parseLeadingNumber(text);
    return number.fraction.isEmpty() ? number.whole : number.whole + u'.' + number.fraction;
}

bool UpdateNeeded(const QString& localVersion, const QString& remoteText) {
    if (localVersion.isEmpty()) return true;
    return compare(parseLeadingNumber(localVersion), parseLeadingNumber(remoteText)) < 0;
}

UpdateOutcome CheckForUpdate(const UpdateSettings& settings, Downloader& dn) {
    // An installation without an update server (the demo among them) starts without asking anyone.
    if (settings.updateUrl.trimmed().isEmpty()) {
        qCInfo(lcUpdate) << "no update server is set; the check is skipped";
        return UpdateOutcome::NoUpdate;
    }

    const QString versionFile = QDir(settings.appFolder).filePath(kVersionFileName);
    const std::optional<QString> local = ReadLocalVersion(versionFile);
    if (!local) {
        qCWarning(lcUpdate).noquote() << "the installed version file cannot be read:" << versionFile;
        return UpdateOutcome::ServerError;
    }
    const QString versionUrl = VersionUrl(settings.updateUrl);
    const std::optional<UrlText> remote =
        FetchUrlText(versionUrl, settings.timeoutMs, settings.versionDeadlineMs, kMaxVersionTextSize);
    if (!remote) {
        qCWarning(lcUpdate).noquote() << ShownUrl(versionUrl) << "cannot be reached; the terminal ends";
        return UpdateOutcome::ServerError;
    }
    // A server that answers but does not hand out the version file (404, a 503 while it restarts) must not stop
    // the floor: its answer counts as an empty text, version 0, so an installed version starts as it is.
    QString remoteText;
    if (remote->body) {
        remoteText = withoutByteOrderMark(QString::fromUtf8(*remote->body));
    } else {
        logUpdateNote(versionUrl,
                      u"the server answered HTTP %1; the published version counts as 0"_s.arg(remote->status));
    }
    const QString versions =
        u"installed "_s + (local->isEmpty() ? u"(none)"_s : *local) + u", published "_s + LeadingNumber(remoteText);
    if (!UpdateNeeded(*local, remoteText)) {
        qCInfo(lcUpdate).noquote() << versions + u": no update"_s;
        return UpdateOutcome::NoUpdate;
    }
    qCInfo(lcUpdate).noquote() << versions + u": updating"_s;

    dn.TransferTimeoutMs = settings.timeoutMs;
    dn.DeadlineMs = settings.supportDeadlineMs;
    const QList<SupportFile> files = {
        {kFontFileName, settings.fontPath, kMaxFontFileSize},
        {kTemplateFileName, TemplatePath(settings.appFolder), kMaxTemplateFileSize},
    };
    for (const SupportFile& file : files) {
        switch (fetchSupportFile(dn, settings.supportUrl, file)) {
            case Fetched::Saved:
                break;
            case Fetched::NotAvailable:
                return UpdateOutcome::NoUpdate;
            case Fetched::Failed:
                qCWarning(lcUpdate).noquote() << file.name << "did not arrive whole or could not be saved";
                return UpdateOutcome::ServerError;
        }
    }

    // The updater replaces the terminal's files and starts it again; it takes no arguments.
    // The application folder is shared by the operators' accounts: a program another account could have put there
    // is not run as this one.
    const QString updater = UpdaterPath(settings.appFolder);
    if (QString why; QFileInfo::exists(updater) && !Platform::safeToStart(updater, &why)) {
        AppendErrorLog({}, u"the updater is not started: "_s + why, u"CheckForUpdate"_s);
        qCWarning(lcUpdate).noquote() << "the updater is not started:" << why;
        return UpdateOutcome::ServerError;
    }
    if (!QProcess::startDetached(updater, {}, settings.appFolder)) {
        qCWarning(lcUpdate).noquote() << "the updater did not start:" << updater;
        return UpdateOutcome::ServerError;
    }
    qCInfo(lcUpdate).noquote() << "the updater started; the terminal ends:" << updater;
    return UpdateOutcome::UpdaterStarted;
}
