#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>

#include <optional>

class QTcpServer;
class QTcpSocket;

// A small HTTP server on 127.0.0.1 for the browser's tests: it answers GET with the page
// given for a path (404 for any other) and counts the requests. It runs on a thread of
// its own, so a test that blocks its own thread (a download waiting) is still answered.
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    // `headers`: further header lines of the answer, each ended by CR LF.
    void Serve(const QString &path, const QByteArray &body, const QByteArray &headers = QByteArray());
    // A page that never ends: after the header, `chunk` is sent every `intervalMs`, for as
    // long as the client stays.
    void Trickle(const QString &path, const QByteArray &chunk, int intervalMs);
    // A page that never ends and comes as fast as the client takes it: `chunk` after
    // `chunk`, each written once the one before has gone to the system, so the server's
    // own memory stays flat however slow the client.
    void Flood(const QString &path, const QByteArray &chunk);
    QUrl Url(const QString &path) const;
    quint16 Port() const { return port_; }
    // How many GET requests reached the path, and the last one's header lines.
    int Requests(const QString &path) const;
    QByteArray LastRequest(const QString &path) const;

    // A port of 127.0.0.1 that nothing listens on.
    static quint16 ClosedPort();

private:
    struct Page {
        QByteArray body;
        QByteArray headers;
    };
    struct Trickling {
        QByteArray chunk;
        int intervalMs = 0;
        bool asFastAsTaken = false;
    };
    QByteArray Answer(const QByteArray &request);
    // Reads the request of a new connection and answers it; on the server's thread.
    void Receive(QTcpSocket *socket);
    // Runs on the server's thread until the client goes.
    static void SendEndlessly(QTcpSocket *socket, const Trickling &trickle);
    // The trickle asked for, if the request's path has one.
    std::optional<Trickling> TrickleFor(const QByteArray &request);

    QThread thread_;
    // Lives on the server's thread: what runs there is queued to it. Owns the server.
    QObject *context_ = nullptr;
    QTcpServer *server_ = nullptr;
    quint16 port_ = 0;
    mutable QMutex mutex_;
    QHash<QString, Page> pages_;
    QHash<QString, Trickling> trickles_;
    QHash<QString, int> requests_;
    QHash<QString, QByteArray> lastRequests_;
};
