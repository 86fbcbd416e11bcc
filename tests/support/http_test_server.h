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
        QByteArray body{};
        // The Content-Length header as sent instead of the body's real length; an empty text leaves it out.
        std::optional<QByteArray> contentLength{};
        // Sends only this many bytes of the body.
        std::optional<qint64> sendOnly{};
        // Keeps the connection open and silent after what was sent, instead of closing it.
        bool keepOpen = false;
        // Never answers: the connection stays open and silent.
        bool silent = false;
        // Sends the body one byte every this many milliseconds (0: all at once); with trickleHead the head too.
        int trickleMs = 0;
        bool trickleHead = false;
        // After the head, sends this many bytes of filler (the body repeated) as fast as the client takes them,
        // then closes: an answer without end for any client that means to stop early. The Content-Length
        // header is left out unless contentLength names one.
        qint64 flood = 0;
        // The filler goes out in writes of this many bytes (0: large ones); without a Content-Length each is an HTTP
        // chunk of its own (Transfer-Encoding: chunked), as a server that streams in small pieces sends it.
        qint64 floodPiece = 0;
        QList<std::pair<QByteArray, QByteArray>> headers{};
    };

    HttpTestServer();

    void serve(const QByteArray& target, const Response& response);
    // "http://127.0.0.1:port" + path.
    QString url(const QString& path = QString()) const;
    // The request targets received so far, in order.
    const QList<QByteArray>& requests() const { return requests_; }
    // Bytes of the answers to a target the client has taken so far, heads included.
    qint64 bytesSent(const QByteArray& target) const { return sent_.value(target); }

  private:
    void accept();
    void answer(QTcpSocket* socket);
    void trickle(QTcpSocket* socket, const QByteArray& bytes, const Response& response);
    void flood(QTcpSocket* socket, const Response& response);

    QTcpServer server_;
    QHash<QByteArray, Response> responses_;
    QList<QByteArray> requests_;
    QHash<QByteArray, qint64> sent_;
};

// A response with the given status and body.
HttpTestServer::Response Answer(int status, const QByteArray& body = {});
