/*
 * Answers HTTP requests on the loopback address from a thread of its own, so a test can block in
 * its own thread while its client is served. Callers fill maps of pages and endless responses
 * under a mutex, and the server thread looks each request up by its path once the headers are
 * complete. An endless response takes precedence over a page for the same path. Ordinary answers
 * carry a length and then close the connection, while endless ones go on until the client leaves
 * or the server is destroyed.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>

LocalHttpServer::LocalHttpServer()
{
    context_ = new QObject;
    context_->moveToThread(&thread_);
    thread_.start();
    // The blocking call makes the constructor wait until listening has succeeded or failed, so
    // port_ needs no lock afterwards.
    QMetaObject::invokeMethod(
        context_,
        [this] {
            // The server, its sockets and their timers are all made here, on the server's
            // thread, and the sockets and timers are the server's children.
            server_ = new QTcpServer(context_);
            // Port 0 lets the system choose a free port; port_ is set only after success.
            if (!server_->listen(QHostAddress::LocalHost, 0))
                return;
            port_ = server_->serverPort();
            QObject::connect(server_, &QTcpServer::newConnection, server_, [this] {
                while (QTcpSocket *socket = server_->nextPendingConnection())
                    Receive(socket);
            });
        },
        Qt::BlockingQueuedConnection);
    if (port_ == 0)
        throw std::runtime_error("the test's HTTP server cannot listen");
}

void LocalHttpServer::Receive(QTcpSocket *socket)
{
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // Headers may arrive in several pieces, so the bytes so far are kept on the socket until
        // the blank line shows up. A request body is not waited for.
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n"))
            return;
        if (const std::optional<Trickling> trickle = TrickleFor(request)) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
            SendEndlessly(socket, *trickle);
            return;
        }
        socket->write(Answer(request));
        // Closes only after the pending answer has been written out.
        socket->disconnectFromHost();
    });
}

LocalHttpServer::~LocalHttpServer()
{
    // The sockets and timers must be destroyed on the thread they live in, while its event loop
    // still runs; hence this comes before quit().
    QMetaObject::invokeMethod(
        context_,
        [this] { delete context_; },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void LocalHttpServer::Serve(const QString &path, const QByteArray &body, const QByteArray &headers)
{
    const QMutexLocker lock(&mutex_);
    pages_.insert(path, Page{body, headers});
}

void LocalHttpServer::Trickle(const QString &path, const QByteArray &chunk, int intervalMs)
{
    const QMutexLocker lock(&mutex_);
    trickles_.insert(path, Trickling{chunk, intervalMs});
}

void LocalHttpServer::Flood(const QString &path, const QByteArray &chunk)
{
    const QMutexLocker lock(&mutex_);
    trickles_.insert(path, Trickling{chunk, 0, true});
}

void LocalHttpServer::SendEndlessly(QTcpSocket *socket, const Trickling &trickle)
{
    // A client that has gone leaves its socket closed until it is deleted: nothing is
    // written to it then.
    const auto send = [socket, chunk = trickle.chunk] {
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->write(chunk);
    };
    if (trickle.asFastAsTaken) {
        // Refilling only below one chunk bounds the buffer: with 1000-byte chunks and 999 bytes
        // pending, it grows to 1999 at most. Each bytesWritten signal drives the next refill, so a
        // slow reader slows the sending.
        const auto refill = [socket, send, size = trickle.chunk.size()] {
            if (socket->bytesToWrite() < size)
                send();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, refill);
        refill();
        return;
    }
    auto *timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, send);
    QObject::connect(socket, &QTcpSocket::disconnected, timer, &QTimer::stop);
    // The first chunk follows after one interval, not at once with the headers.
    timer->start(trickle.intervalMs);
}

std::optional<LocalHttpServer::Trickling> LocalHttpServer::TrickleFor(const QByteArray &request)
{
    // The query is dropped: "GET /a?x=1 HTTP/1.1" looks up "/a".
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() >= 2 ? QUrl(QString::fromLatin1(words[1])).path() : QString();
    const QMutexLocker lock(&mutex_);
    // Counts endless requests only; Answer counts the others, so no request is counted twice.
    requests_[path] += trickles_.contains(path) ? 1 : 0;
    const auto trickle = trickles_.constFind(path);
    return trickle == trickles_.constEnd() ? std::nullopt : std::optional<Trickling>(*trickle);
}

QUrl LocalHttpServer::Url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
}

int LocalHttpServer::Requests(const QString &path) const
{
    const QMutexLocker lock(&mutex_);
    return requests_.value(path);
}

QByteArray LocalHttpServer::LastRequest(const QString &path) const
{
    const QMutexLocker lock(&mutex_);
    return lastRequests_.value(path);
}

QByteArray LocalHttpServer::Answer(const QByteArray &request)
{
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() >= 2 ? QUrl(QString::fromLatin1(words[1])).path() : QString();
    const QMutexLocker lock(&mutex_);
    requests_[path] += 1;
    lastRequests_[path] = request;
    const auto page = pages_.constFind(path);
    // Methods other than GET get the 404 even for a served path.
    const bool found = words.value(0) == "GET" && page != pages_.constEnd();
    const QByteArray body = found ? page->body : QByteArray("<html><title>Not Found</title></html>");
    // A page's extra headers are inserted as they stand, so each must end with its own CRLF.
    return (found ? QByteArray("HTTP/1.1 200 OK\r\n") : QByteArray("HTTP/1.1 404 Not Found\r\n")) +
           "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n" + (found ? page->headers : QByteArray()) + "\r\n" + body;
}

quint16 LocalHttpServer::ClosedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port");
    // The probe stops listening as it goes out of scope, which leaves the returned port closed
    // until some program takes it.
    return probe.serverPort();
}
