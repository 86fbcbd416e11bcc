#include "updates/downloader.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>

#include "platform/durable_file.h"

using namespace Qt::StringLiterals;

namespace {

int statusOf(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

// Qt follows redirects itself and reports the 3xx headers on the way: only the last answer counts.
bool answerIsFinal(const QNetworkReply* reply) {
    if (reply->isFinished() || reply->bytesAvailable() > 0) return true;
    const int status = statusOf(reply);
    if (status == 0) return false;
    const bool redirect = status >= 300 && status <= 399 && reply->hasRawHeader("Location");
    return !redirect;
}

// The server's last word is a status other than 2xx. A redirect whose target cannot be reached is no such word:
// the transfer broke off on the way.
bool isRefusal(const QNetworkReply* reply) {
    const int status = statusOf(reply);
    if (status == 0 || isSuccess(status) || !answerIsFinal(reply)) return false;
    const QNetworkReply::NetworkError error = reply->error();
    const bool brokeOff = error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownProxyError;
    return !(status >= 300 && status <= 399 && brokeOff);
}

// Processes events until `done` holds or the reply finished; false when the deadline came first. The request's
// transfer time-out finishes a reply that stays silent, the deadline ends one that keeps trickling.
bool waitFor(QNetworkReply* reply, const std::function<bool()>& done, const QDeadlineTimer& deadline) {
    const auto over = [&] { return reply->isFinished() || done(); };
    if (over()) return true;
    if (deadline.hasExpired()) return false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (over()) loop.quit();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, check);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, check);
    QObject::connect(reply, &QNetworkReply::finished, &loop, check);
    timer.start(std::chrono::milliseconds(deadline.remainingTime()));
    loop.exec();
    return over();
}

// What the network layer may hold of an answer that is not read yet. Without a limit it takes in whatever the server
// sends, as fast as it sends it, whether or not anyone reads it: a server that answers without end would fill the
// memory however little the terminal itself keeps. With it the transfer waits until the terminal has read.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// A new support file is the account's and readable by all: it is a font or a workbook template, no secret.
constexpr int kDownloadedFileMode = 0644;

QNetworkReply* send(QNetworkAccessManager& network, const QNetworkRequest& request) {
    QNetworkReply* reply = network.get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    return reply;
}

QNetworkRequest requestFor(const QString& url, int timeoutMs) {
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeoutMs);
    return request;
}

// The length an answer announces, however large; nothing when it announces none that could be a length.
std::optional<qint64> contentLength(const QNetworkReply* reply) {
    if (!reply->hasRawHeader("Content-Length")) return std::nullopt;
    bool ok = false;
    const qlonglong length = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    if (!ok || length < 0) return std::nullopt;
    return length;
}

}  // namespace

Downloader::Downloader() = default;

Downloader::~Downloader() {
    release();
}

void Downloader::release() {
    if (!reply_) return;
    reply_->abort();
    delete reply_.data();
}

bool Downloader::GetFileInformation() {
    release();
    fileSize_ = 0;
    fileExists_ = false;
    whyNoSize_.clear();

    QNetworkRequest request = requestFor(Url, TransferTimeoutMs);
    // Without compression the announced Content-Length is the number of bytes the file will hold.
    request.setRawHeader("Accept-Encoding", "identity");
    deadline_ = QDeadlineTimer(DeadlineMs, Qt::PreciseTimer);
    reply_ = send(network_, request);
    const auto headersIn = [this] { return answerIsFinal(reply_); };
    const bool answered = waitFor(reply_, headersIn, deadline_);

    const int status = statusOf(reply_);
    if (!answered || status == 0) {
        whyNoSize_ = u"no answer (no connection or time-out)"_s;
        release();
        return false;
    }
    fileExists_ = status != 404;
    if (!isSuccess(status)) {
        whyNoSize_ = u"the server answered HTTP %1"_s.arg(status);
        release();
        return true;
    }
    const std::optional<qint64> length = contentLength(reply_);
    const qint64 allowed = std::min<qint64>(MaxFileSize, std::numeric_limits<qint32>::max());
    if (!length || *length > allowed) {
        whyNoSize_ = length ? u"the file has %1 bytes, more than the %2 allowed"_s.arg(*length).arg(allowed)
                            : u"the answer has no usable Content-Length"_s;
        release();
        return false;
    }
    fileSize_ = qint32(*length);
    if (fileSize_ == 0) {
        whyNoSize_ = u"the file is empty"_s;
        release();
    }
    return true;
}

bool Downloader::DownLoadFile() {
    whyNotSaved_.clear();
    if (!reply_) {
        whyNotSaved_ = u"no answer is pending"_s;
        return false;
    }
    // Each piece is written and checked as it comes, so a full disk stops the download at once, and the file
    // takes SaveLocation's name only when every byte is on the disk.
    DurableFile file(SaveLocation, kDownloadedFileMode);
    if (!file.open()) {
        whyNotSaved_ = file.errorString();
        release();
        return false;
    }
    const qint64 chunk = std::max<qint32>(CHUNK, 1);
    qint64 received = 0;
    bool writeFailed = false;
    bool late = false;
    const auto bytesIn = [this] { return reply_->bytesAvailable() > 0; };
    while (!writeFailed) {
        late = !waitFor(reply_, bytesIn, deadline_);
        if (late || !reply_->isOpen()) break;  // a timed-out transfer is closed
        const QByteArray bytes = reply_->read(chunk);
        if (bytes.isEmpty()) {
            if (reply_->isFinished()) break;
            continue;
        }
        writeFailed = !file.write(bytes);
        received += bytes.size();
    }
    // A connection that drops early, or a server that sends less than it announced, must not leave half a
    // file in place of a good one.
    const bool complete = !late && !writeFailed && reply_->error() == QNetworkReply::NoError && received == fileSize_;
    if (writeFailed) {
        whyNotSaved_ = file.errorString();
    } else if (!complete) {
        whyNotSaved_ =
            late ? u"the transfer was not over in time"_s : u"%1 of %2 bytes arrived"_s.arg(received).arg(fileSize_);
    }
    release();
    if (!complete) return false;
    if (file.commit()) return true;
    whyNotSaved_ = file.errorString();
    return false;
}

std::optional<UrlText> FetchUrlText(const QString& url, int timeoutMs, int deadlineMs, qint64 maxBytes) {
    const QDeadlineTimer deadline(deadlineMs, Qt::PreciseTimer);
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(send(network, requestFor(url, timeoutMs)));
    QByteArray text;
    // Taken as it comes and never more than one byte past the cap, so that an answer without end is stopped
    // there instead of piling up in memory.
    const auto pastCap = [&] {
        text += reply->read(maxBytes + 1 - text.size());
        const std::optional<qint64> announced = contentLength(reply.get());
        return text.size() > maxBytes || (isSuccess(statusOf(reply.get())) && announced && *announced > maxBytes);
    };
    const auto judged = [&] { return isRefusal(reply.get()) || pastCap(); };
    const bool inTime = waitFor(reply.get(), judged, deadline);
    const int status = statusOf(reply.get());
    if (inTime && isRefusal(reply.get())) {
        reply->abort();
        return UrlText{status, std::nullopt};
    }
    if (!inTime || pastCap() || reply->error() != QNetworkReply::NoError || !isSuccess(status)) {
        reply->abort();
        return std::nullopt;
    }
    return UrlText{status, text};
}

QString JoinUrl(const QString& base, const QString& relativePath) {
    QString url = base.trimmed();
    while (url.endsWith(u'/')) url.chop(1);
    for (const QString& part : relativePath.split(u'/', Qt::SkipEmptyParts))
        url += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(part));
    return url;
}
