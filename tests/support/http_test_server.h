#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <optional>
#include <utility>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for network tests. It answers GET requests for the paths it was
// given (matched against the request target exactly as sent, so percent-encoding counts) and 404 for any
// other. It runs on the test's own thread: it answers while the code under test waits in its event loop.
class HttpTestServer : public QObject {
  public:
    struct Response {
        int status = 200;
        QByteArray body;
        // The Content-Length header as sent instead of the body's real length; an empty text leaves it out.
        std::optional<QByteArray> contentLength;
        // Sends only this many bytes of the body.
        std::optional<qint64> sendOnly;
        // Keeps the connection open and silent after what was sent, instead of closing it.
        bool keepOpen = false;
        // Never answers: the connection stays open and silent.
        bool silent = false;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };

    HttpTestServer();

    void serve(const QByteArray& target, const Response& response);
    // "http://127.0.0.1:port" + path.
    QString url(const QString& path = QString()) const;
    // The request targets received so far, in order.
    const QList<QByteArray>& requests() const { return requests_; }

  private:
    void accept();
    void answer(QTcpSocket* socket);

    QTcpServer server_;
    QHash<QByteArray, Response> responses_;
    QList<QByteArray> requests_;
};

// A response with the given status and body.
HttpTestServer::Response Answer(int status, const QByteArray& body = {});
