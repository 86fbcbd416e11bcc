#include "runtime/downloader.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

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

// Processes events until `done` holds. A finished reply always ends the wait, and the request's transfer
// time-out finishes a reply that stays silent, so the wait is bounded.
void waitFor(QNetworkReply* reply, const std::function<bool()>& done) {
    if (reply->isFinished() || done()) return;
    QEventLoop loop;
    const auto check = [&] {
        if (reply->isFinished() || done()) loop.quit();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, check);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, check);
    QObject::connect(reply, &QNetworkReply::finished, &loop, check);
    loop.exec();
}

QNetworkRequest requestFor(const QString& url, int timeoutMs) {
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeoutMs);
    return request;
}

std::optional<qint32> contentLength(const QNetworkReply* reply) {
    if (!reply->hasRawHeader("Content-Length")) return std::nullopt;
    bool ok = false;
    const qlonglong length = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    if (!ok || length < 0 || length > std::numeric_limits<qint32>::max()) return std::nullopt;
    return qint32(length);
}

}  // namespace

DownLoad::DownLoad() = default;

DownLoad::~DownLoad() {
    release();
}

void DownLoad::release() {
    if (!reply_) return;
    reply_->abort();
    delete reply_.data();
}

bool DownLoad::GetFileInformation() {
    release();
    fileSize_ = 0;
    fileExists_ = false;

    QNetworkRequest request = requestFor(Url, TransferTimeoutMs);
    // Without compression the announced Content-Length is the number of bytes the file will hold.
    request.setRawHeader("Accept-Encoding", "identity");
    reply_ = network_.get(request);
    waitFor(reply_, [this] { return answerIsFinal(reply_); });

    const int status = statusOf(reply_);
    if (status == 0) {
        release();
        return false;
    }
    fileExists_ = status != 404;
    if (!isSuccess(status)) {
        release();
        return true;
    }
    const std::optional<qint32> length = contentLength(reply_);
    if (!length) {
        release();
        return false;
    }
    fileSize_ = *length;
    if (fileSize_ == 0) release();
    return true;
}

bool DownLoad::DownLoadFile() {
    if (!reply_) return false;
    QSaveFile file(SaveLocation);
    if (!file.open(QIODevice::WriteOnly)) {
        release();
        return false;
    }
    const qint64 chunk = std::max<qint32>(CHUNK, 1);
    qint64 received = 0;
    bool writeFailed = false;
    while (!writeFailed) {
        waitFor(reply_, [this] { return reply_->bytesAvailable() > 0; });
        if (!reply_->isOpen()) break;  // a timed-out transfer is closed
        const QByteArray bytes = reply_->read(chunk);
        if (bytes.isEmpty()) {
            if (reply_->isFinished()) break;
            continue;
        }
        writeFailed = file.write(bytes) != bytes.size();
        received += bytes.size();
    }
    // A connection that drops early, or a server that sends less than it announced, must not leave half a
    // file in place of a good one.
    const bool complete = !writeFailed && reply_->error() == QNetworkReply::NoError && received == fileSize_;
    release();
    if (!complete) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> FetchUrlText(const QString& url, int timeoutMs) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(requestFor(url, timeoutMs)));
    waitFor(reply.get(), [] { return false; });  // until the whole answer is in
    if (reply->error() != QNetworkReply::NoError || !isSuccess(statusOf(reply.get()))) return std::nullopt;
    return reply->readAll();
}

QString JoinUrl(const QString& base, const QString& relativePath) {
    QString url = base.trimmed();
    while (url.endsWith(u'/')) url.chop(1);
    for (const QString& part : relativePath.split(u'/', Qt::SkipEmptyParts))
        url += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(part));
    return url;
}
