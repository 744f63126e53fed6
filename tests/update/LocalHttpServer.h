#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the update check's tests: each
// request's path goes to a route that gives the answer. It runs on the test's
// own event loop, so the check's local event loop serves it.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>

namespace updatetest {

struct Answer {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool silent = false;        // accept the connection and never answer
    bool withLength = true;     // send Content-Length (else the body ends with the connection)
};

class LocalHttpServer : public QObject {
public:
    explicit LocalHttpServer(std::function<Answer(const QString& path)> route);

    quint16 port() const { return server_.serverPort(); }
    // http://127.0.0.1:<port>/
    QString address() const;
    QStringList requests() const { return requests_; }

private:
    void serve(class QTcpSocket* socket);

    QTcpServer server_;
    std::function<Answer(const QString&)> route_;
    QStringList requests_;
};

} // namespace updatetest
