/*
 * Each accepted connection is owned by the server and read on every readyRead until the request
 * holds a blank line ending its headers. The path from the request line is then recorded, passed
 * to the route, and the route's Answer is written as one response before the connection closes.
 * Bytes received so far are kept on the socket as a dynamic property between signals. The
 * "answered" flag keeps any later reads from producing a second reply.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>

namespace updatetest {

LocalHttpServer::LocalHttpServer(std::function<Answer(const QString&)> route) : route_(std::move(route))
{
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString LocalHttpServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

void LocalHttpServer::serve(QTcpSocket* socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    const QString path = QString::fromLatin1(request.left(request.indexOf("\r\n")).split(' ').value(1));
    requests_ << path;
    const Answer a = route_(path);
    if (a.silent)
        return;
    // The reason phrase depends only on the status: 200 OK, 404 Not Found, any 3xx Found, anything
    // else Error.
    const QByteArray reason = a.status == 200 ? "OK" : a.status == 404 ? "Not Found" : a.status / 100 == 3 ? "Found" : "Error";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " " + reason + "\r\n";
    if (a.withLength)
        head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
    for (const auto& h : a.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + a.body);
    socket->disconnectFromHost();
}

} // namespace updatetest
