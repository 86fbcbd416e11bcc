#include "support/http_test_server.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

HttpTestServer::HttpTestServer() {
    if (!server_.listen(QHostAddress::LocalHost)) ADD_FAILURE() << "the test server cannot listen";
    connect(&server_, &QTcpServer::newConnection, this, &HttpTestServer::accept);
}

void HttpTestServer::serve(const QByteArray& target, const Response& response) {
    responses_.insert(target, response);
}

QString HttpTestServer::url(const QString& path) const {
    return u"http://127.0.0.1:%1"_s.arg(server_.serverPort()) + path;
}

void HttpTestServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
    }
}

void HttpTestServer::answer(QTcpSocket* socket) {
    // The whole request head must be in before it is answered; a GET has no body.
    QByteArray received = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", received);
    if (!received.contains("\r\n\r\n")) return;

    const QList<QByteArray> requestLine = received.left(received.indexOf("\r\n")).split(' ');
    const QByteArray target = requestLine.value(1);
    requests_.append(target);
    const Response response = responses_.value(target, Answer(404));
    if (response.silent) return;

    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\n";
    const QByteArray length = response.contentLength.value_or(QByteArray::number(response.body.size()));
    if (!length.isEmpty()) reply += "Content-Length: " + length + "\r\n";
    reply += "Connection: close\r\n";
    for (const auto& [name, value] : response.headers) reply += name + ": " + value + "\r\n";
    reply += "\r\n";
    reply += response.sendOnly ? response.body.left(*response.sendOnly) : response.body;
    socket->write(reply);
    if (!response.keepOpen) socket->disconnectFromHost();
}

HttpTestServer::Response Answer(int status, const QByteArray& body) {
    HttpTestServer::Response response;
    response.status = status;
    response.body = body;
    return response;
}
