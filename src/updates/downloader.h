#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <limits>
#include <optional>

class QNetworkReply;

// Fetches one file over HTTP into a local path in two calls: GetFileInformation() sends the request and
// judges the answer's status and size, DownLoadFile() then writes the pending body in chunks of CHUNK bytes.
// Both block the caller while the user interface keeps processing events. A transfer that stays silent for
// TransferTimeoutMs is given up, and so is one that is not over DeadlineMs after GetFileInformation() asked,
// however steadily the server sends.
class Downloader {
  public:
    Downloader();
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    QString Url;
    QString SaveLocation = QStringLiteral("C:\\File1.tmp");
    qint32 CHUNK = 1024;
    int TransferTimeoutMs = 30000;
    int DeadlineMs = 120000;
    // A larger file is not fetched: its GetFileInformation() fails.
    qint64 MaxFileSize = std::numeric_limits<qint32>::max();

    // Size in bytes of the file the last GetFileInformation() found; 0 when it was refused, missing or the
    // request failed.
    qint32 FileSize() const { return fileSize_; }
    // False only when the server said 404 (or the request failed before any answer).
    bool FileExists() const { return fileExists_; }
    // Why the last GetFileInformation() gave no size, in words for the error log; empty when it gave one.
    const QString& WhyNoSize() const { return whyNoSize_; }
    // Why the last DownLoadFile() saved nothing (cut off, late, a full disk), in words for the logs.
    const QString& WhyNotSaved() const { return whyNotSaved_; }

    // Sends the request for Url. Only a 2xx answer with a valid Content-Length gives a FileSize; 401 and 403
    // mean the file exists but is refused (size 0), 404 that it is missing, any other status size 0.
    // False when no answer could be judged: no connection, a time-out, a 2xx without a usable length or with
    // one over MaxFileSize.
    bool GetFileInformation();

    // Writes the pending body of a 2xx answer to SaveLocation. The body goes to a temporary file beside it,
    // which replaces SaveLocation only once every byte the answer announced has arrived and is on the disk; on any
    // failure (a full disk among them) the old file stays as it was. Never sends a request of its own.
    // The network layer holds only a little of the answer ahead of what was read, whatever the server sends.
    bool DownLoadFile();

  private:
    void release();

    QNetworkAccessManager network_;
    QPointer<QNetworkReply> reply_;
    QDeadlineTimer deadline_;  // of the request GetFileInformation() sent
    qint32 fileSize_ = 0;
    bool fileExists_ = false;
    QString whyNoSize_;
    QString whyNotSaved_;
};

// A server's answer to a request for a text.
struct UrlText {
    int status = 0;
    // Only a 2xx answer has one: the page of any other answer is not the text asked for, and is never read.
    std::optional<QByteArray> body;
};

// Fetches a URL synchronously. Nothing when the server gave no answer to judge: a failed connection, a redirect
// that cannot be followed, a transfer that stays silent for timeoutMs or is not over after deadlineMs, a 2xx body
// cut off or (announced or received) of more than maxBytes. The transfer is given up at the cap, and until then the
// network layer holds only a little ahead of what was read: an answer without end never fills the memory.
std::optional<UrlText> FetchUrlText(const QString& url, int timeoutMs, int deadlineMs, qint64 maxBytes);

// base + "/" + relativePath, each part of the path percent-encoded (UTF-8), so that a Korean file name reaches
// the server as it expects. A trailing slash of the base is not doubled.
QString JoinUrl(const QString& base, const QString& relativePath);
