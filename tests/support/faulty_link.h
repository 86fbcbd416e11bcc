#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A TCP link between the terminal and the PostgreSQL server that a test can cut, slow down or take down, at the
// boundaries of the server's protocol. It listens on a free port of 127.0.0.1 and forwards to the server's port.
//
// It runs on a thread of its own with plain sockets: while a statement runs, the terminal's thread (the test's)
// waits inside the ODBC driver, so the link cannot lean on that thread's event loop.
//
// A request is what the client sends up to and including a Sync or a simple Query (the start-up and the password
// exchange are none); its answer is what the server sends up to and including ReadyForQuery. Requests are counted
// over every connection, in the order they go out.
class FaultyLink {
  public:
    enum class Cut {
        BeforeRequest,  // nothing of the request reaches the server
        AfterRequest,   // the server got it and began to answer; nothing of the answer reaches the client
        AfterAnswer,    // the whole answer reached the client
    };

    struct Request {
        int number = 0;      // counted from the link's start, from 1
        int connection = 0;  // which of the link's connections carried it, from 1
        QString sql;         // the statement texts it carried (Parse and Query), joined by "; "
        QString messages;    // the types of its messages in order, such as "PDS" (prepare) or "BES" (run)
    };

    explicit FaultyLink(quint16 serverPort);
    ~FaultyLink();
    FaultyLink(const FaultyLink&) = delete;
    FaultyLink& operator=(const FaultyLink&) = delete;

    quint16 port() const { return port_; }
    // "127.0.0.1,<port>", as conf.ini's IMIP names a server.
    QString address() const;

    // Cuts the link at the k-th request from now (1 = the next one), at `where`. A cut closes both sides of every
    // connection; new connections are taken again afterwards. One cut is armed at a time.
    void armCut(int k, Cut where);
    void disarm();
    // Whether the armed cut has happened, waiting up to `timeout` for it.
    bool cutHappened(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    // Closes every connection now.
    void cutNow();

    // Every chunk waits this long before it is passed on, in either direction.
    void setLag(std::chrono::milliseconds lag);
    // Each direction a wait of its own: what the client sends waits `towardServer`, what the server answers
    // `towardClient`. A request and its answer then cost their sum more than without the link.
    void setLag(std::chrono::milliseconds towardServer, std::chrono::milliseconds towardClient);
    // While down, connections are taken and closed at once; going down cuts the ones there are.
    void setDown(bool down);

    // Forgets the requests seen so far: requests() then lists those that went out after the mark.
    void mark();
    QList<Request> requests() const;
    // Waits until at least `count` requests went out since the mark.
    bool waitForRequests(int count, std::chrono::milliseconds timeout);
    // How many client connections the link has taken since it started.
    int connectionsTaken() const;
    // How many requests have gone out since the link started, over every connection; the mark does not reset it.
    int requestsSent() const;

  private:
    using Clock = std::chrono::steady_clock;
    struct Message {
        Clock::time_point due;
        char type = 0;  // 0 for the untyped start-up packet
        QByteArray bytes;
    };
    struct Connection {
        int id = 0;
        int client = -1;
        int server = -1;
        bool startingUp = true;
        bool clientEnded = false;
        bool serverEnded = false;
        QByteArray fromClient;
        QByteArray fromServer;
        std::deque<Message> toServer;
        std::deque<Message> toClient;
        int openRequest = 0;             // the request being sent, 0 between requests
        std::deque<int> awaitingAnswer;  // requests sent whole, oldest first
    };
    struct Armed {
        int target = 0;
        Cut where = Cut::BeforeRequest;
    };

    void run();
    void accept();
    bool readSide(Connection& c, bool client);
    void split(Connection& c, bool client, Clock::time_point due);
    // False when the message cut the link.
    bool release(Connection& c, const Message& m, bool toServer);
    void cutAll();
    void wake();

    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    quint16 port_ = 0;
    quint16 serverPort_ = 0;
    std::vector<Connection> connections_;  // the link's thread only

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool cutRequested_ = false;
    bool down_ = false;
    bool cutDone_ = false;
    std::optional<Armed> armed_;
    std::chrono::milliseconds lagTowardServer_{0};
    std::chrono::milliseconds lagTowardClient_{0};
    int requestCount_ = 0;
    int connectionCount_ = 0;
    QList<Request> requests_;

    std::thread thread_;
};
