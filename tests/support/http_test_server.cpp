/*
 * Plays back canned HTTP replies on a loopback port. A test fills a table keyed by request target,
 * and each accepted connection collects its request head, looks the target up and writes the reply
 * in one go, byte by byte on a timer, or as a long stream refilled as the socket drains. Signals
 * drive all of it, so nothing moves unless the thread's event loop runs. The per-target byte
 * counts come from the same sockets that carry the replies.
 */
#include "support/http_test_server.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

// No port is named, so the system picks a free one and several servers can run side by side.
HttpTestServer::HttpTestServer() {
    if (!server_.listen(QHostAddress::LocalHost)) ADD_FAILURE() << "the test server cannot listen";
    connect(&server_, &QTcpServer::newConnection, this, &HttpTestServer::accept);
}

// A second call for the same target replaces the first; the table is read when a request is
// answered, so the change applies to later requests.
void HttpTestServer::serve(const QByteArray& target, const Response& response) {
    responses_.insert(target, response);
}

QString HttpTestServer::url(const QString& path) const {
    return u"http://127.0.0.1:%1"_s.arg(server_.serverPort()) + path;
}

void HttpTestServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Deletion is deferred because the signal can come from inside one of the socket's own
        // calls; a trickle timer is the socket's child and goes with it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
    }
}

void HttpTestServer::answer(QTcpSocket* socket) {
    // The whole request head must be in before it is answered; a GET has no body.
    QByteArray received = socket->property("head").toByteArray() + socket->readAll();
    // A head may arrive in pieces, so what came so far is kept on the socket until the blank line
    // is in.
    socket->setProperty("head", received);
    if (!received.contains("\r\n\r\n")) return;

    const QList<QByteArray> requestLine = received.left(received.indexOf("\r\n")).split(' ');
    // "GET /a HTTP/1.1" gives "/a"; a line without a second word gives an empty target instead of
    // an out-of-range access.
    const QByteArray target = requestLine.value(1);
    requests_.append(target);
    const Response response = responses_.value(target, Answer(404));
    if (response.silent) return;

    // Connected before the first write so that the head is counted too.
    connect(socket, &QTcpSocket::bytesWritten, this, [this, target](qint64 bytes) { sent_[target] += bytes; });

    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\n";
    const QByteArray bodyLength = response.flood > 0 ? QByteArray() : QByteArray::number(response.body.size());
    // A given contentLength wins even when empty: a body "abc" announces 3, or 10 if contentLength
    // says "10".
    const QByteArray length = response.contentLength.value_or(bodyLength);
    if (!length.isEmpty()) reply += "Content-Length: " + length + "\r\n";
    if (response.flood > 0 && response.floodPiece > 0 && length.isEmpty()) reply += "Transfer-Encoding: chunked\r\n";
    reply += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers) reply += name + ": " + value + "\r\n";
    reply += "\r\n";
    if (response.flood > 0) {
        socket->write(reply);
        flood(socket, response);
        return;
    }
    // The announced length still counts the whole body, so 4 of 10 bytes sent leaves the client
    // waiting for 6.
    const QByteArray body = response.sendOnly ? response.body.left(*response.sendOnly) : response.body;
    if (response.trickleMs > 0) {
        if (!response.trickleHead) socket->write(reply);
        trickle(socket, response.trickleHead ? reply + body : body, response);
        return;
    }
    socket->write(reply + body);
    if (!response.keepOpen) socket->disconnectFromHost();
}

void HttpTestServer::trickle(QTcpSocket* socket, const QByteArray& bytes, const Response& response) {
    auto* timer = new QTimer(socket);
    auto left = std::make_shared<QByteArray>(bytes);
    // The remaining bytes are shared because the lambda cannot change its captured copies. Closing
    // takes one tick more than the bytes: 3 bytes go out on ticks 1 to 3, and tick 4 closes.
    connect(timer, &QTimer::timeout, socket, [socket, timer, left, keepOpen = response.keepOpen] {
        if (left->isEmpty()) {
            timer->stop();
            if (!keepOpen) socket->disconnectFromHost();
            return;
        }
        socket->write(left->left(1));
        left->remove(0, 1);
    });
    timer->start(response.trickleMs);
}

void HttpTestServer::flood(QTcpSocket* socket, const Response& response) {
    QByteArray unit = response.body.isEmpty() ? QByteArray("9") : response.body;
    while (unit.size() < 64 * 1024) unit += unit;
    // Doubling "9" ends at 65536 bytes, which also caps a larger floodPiece.
    if (response.floodPiece > 0) unit = unit.left(response.floodPiece);
    // Must agree with the condition that wrote the Transfer-Encoding header, or the framing would
    // not match the head.
    const bool chunked = response.floodPiece > 0 && response.contentLength.value_or(QByteArray()).isEmpty();
    auto left = std::make_shared<qint64>(response.flood);
    // Only a little is queued ahead, so what was sent tells how much the client really took.
    const auto topUp = [socket, unit, left, chunked] {
        while (*left > 0 && socket->bytesToWrite() < 256 * 1024) {
            const QByteArray piece = unit.left(std::min<qint64>(unit.size(), *left));
            // Chunk sizes are hexadecimal: a piece of 16 bytes goes out as "10", a line break, the
            // bytes and a line break.
            const QByteArray chunk = chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece;
            if (socket->write(chunk) != chunk.size()) return;
            *left -= piece.size();
            // The empty chunk marks the end of a chunked body. With nothing left, later
            // bytesWritten signals find the loop condition false.
            if (*left == 0) {
                if (chunked) socket->write("0\r\n\r\n");
                socket->disconnectFromHost();
            }
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}

HttpTestServer::Response Answer(int status, const QByteArray& body) {
    HttpTestServer::Response response;
    response.status = status;
    response.body = body;
    return response;
}
