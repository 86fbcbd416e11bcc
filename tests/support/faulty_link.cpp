/*
 * Forwards PostgreSQL traffic between clients and a server on the loopback, and breaks or delays
 * it on command. One thread, run(), owns all connections: it polls the sockets, readSide()
 * collects bytes, split() turns them into whole messages with a due time, and release() sends each
 * one on when it is due, or cuts the link there. The public methods run on other threads; they
 * only change or read state under mutex_, and those that need prompt action then write to a pipe
 * that wakes the poll. Waiting callers are told of progress through changed_.
 */
#include "support/faulty_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// The start-up packets that ask for encryption first; the link says no, and the client goes on in plain text.
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssEncRequest = 80877104;

// Reads a number in network byte order, so the bytes 00 00 01 02 give 258. Going through unsigned
// char matters: a plain char of 0x80 or more may be negative and would spill its sign into the
// higher bits. The caller must have four bytes at hand.
quint32 bigEndian32(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// send() may take only part of the data, so the loop goes on from where it stopped. False means
// the peer can no longer be written to.
bool sendAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a socket whose peer is gone would raise SIGPIPE and by
        // default end the whole test process.
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= sent;
    }
    return true;
}

// Takes the descriptor by reference and sets it to -1, so closing it again does nothing and cannot
// hit a number the system has since given to another file.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The statement text a Parse message carries: after the statement's name, both NUL-terminated.
QString parsedText(const QByteArray& message) {
    // Offset 5 skips the type byte and the four length bytes. An unnamed statement has its NUL
    // right there, so nameEnd is 5 and the text starts at 6.
    const qsizetype nameEnd = message.indexOf('\0', 5);
    if (nameEnd < 0) return {};
    const qsizetype textEnd = message.indexOf('\0', nameEnd + 1);
    if (textEnd < 0) return {};
    return QString::fromUtf8(message.mid(nameEnd + 1, textEnd - nameEnd - 1));
}

QString queryText(const QByteArray& message) {
    // A simple Query has no name, so its text starts right after the five header bytes; without a
    // closing NUL the rest of the message is taken.
    const qsizetype end = message.indexOf('\0', 5);
    return QString::fromUtf8(message.mid(5, end < 0 ? -1 : end - 5));
}

}  // namespace

FaultyLink::FaultyLink(quint16 serverPort) : serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() below writes the chosen one back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int pipeEnds[2];
    // The pipe is created last, so when any step fails the listener is the only descriptor left to
    // close.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        closeFd(listener_);
        throw std::runtime_error(std::string("the faulty link cannot listen: ") + std::strerror(errno));
    }
    port_ = ntohs(address.sin_port);
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    // Started last, because run() uses the listener and the pipe from its first round on.
    thread_ = std::thread([this] { run(); });
}

FaultyLink::~FaultyLink() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Without the wake-up the thread would notice stopping_ only when its poll times out.
    wake();
    // The join has to come before the descriptors are closed, as the thread still polls them until
    // it returns.
    thread_.join();
    closeFd(listener_);
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
}

QString FaultyLink::address() const {
    return QStringLiteral("127.0.0.1,%1").arg(port_);
}

void FaultyLink::wake() {
    const char byte = 1;
    // The result can be ignored: the pipe does not block, and if it is full, the bytes already in
    // it wake the thread just as well.
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
}

void FaultyLink::armCut(int k, Cut where) {
    std::lock_guard lock(mutex_);
    // The target is an absolute request number: with 4 requests counted so far, k = 1 aims at
    // number 5. A request already under way has a lower number and is not hit.
    armed_ = Armed{requestCount_ + k, where};
    cutDone_ = false;
}

void FaultyLink::disarm() {
    std::lock_guard lock(mutex_);
    armed_.reset();
}

bool FaultyLink::cutHappened(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Only a cut made by armCut() sets cutDone_; cutNow() and setDown() close connections without
    // reporting here. The flag stays set until the next armCut().
    return changed_.wait_for(lock, timeout, [this] { return cutDone_; });
}

void FaultyLink::cutNow() {
    {
        std::lock_guard lock(mutex_);
        // Only a flag is set, since connections_ belongs to the link's thread; run() does the
        // closing at the start of its next round.
        cutRequested_ = true;
    }
    wake();
}

void FaultyLink::setLag(std::chrono::milliseconds lag) {
    setLag(lag, lag);
}

void FaultyLink::setLag(std::chrono::milliseconds towardServer, std::chrono::milliseconds towardClient) {
    {
        // The lag is added when a message arrives, so messages already queued keep the due time
        // they were given.
        std::lock_guard lock(mutex_);
        lagTowardServer_ = towardServer;
        lagTowardClient_ = towardClient;
    }
    wake();
}

void FaultyLink::setDown(bool down) {
    {
        std::lock_guard lock(mutex_);
        down_ = down;
        if (down) cutRequested_ = true;
    }
    wake();
}

void FaultyLink::mark() {
    std::lock_guard lock(mutex_);
    // Only the records go; requestCount_ runs on, so the first request listed after a mark does
    // not restart at number 1.
    requests_.clear();
}

QList<FaultyLink::Request> FaultyLink::requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, which the caller can read while the link goes on
    // recording.
    return requests_;
}

bool FaultyLink::waitForRequests(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

int FaultyLink::connectionsTaken() const {
    std::lock_guard lock(mutex_);
    return connectionCount_;
}

int FaultyLink::requestsSent() const {
    std::lock_guard lock(mutex_);
    return requestCount_;
}

// Must run on the link's thread. Messages still queued are dropped with their connections, and
// references into connections_ are invalid afterwards.
void FaultyLink::cutAll() {
    for (Connection& c : connections_) {
        closeFd(c.client);
        closeFd(c.server);
    }
    connections_.clear();
}

void FaultyLink::accept() {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    bool down = false;
    int id = 0;
    {
        std::lock_guard lock(mutex_);
        down = down_;
        // Counted before the link knows whether it can serve the client, so connections closed at
        // once, because it is down or the server refuses, count as well.
        id = ++connectionCount_;
    }
    if (down) {
        ::close(client);
        return;
    }
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(serverPort_);
    // A server that is not there (restarting) refuses at once on the loopback; the client sees its link close.
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (server >= 0) ::close(server);
        ::close(client);
        return;
    }
    // Turns off Nagle's algorithm on both sides, so small messages are not held back and the delay
    // a test measures comes from the lag it set.
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Connection c;
    c.id = id;
    c.client = client;
    c.server = server;
    connections_.push_back(std::move(c));
}

// Reads what a side sent; false at its end (or a broken socket).
bool FaultyLink::readSide(Connection& c, bool client) {
    // One read per call is enough: poll() reports the socket again as long as bytes are left in
    // it.
    char buffer[16384];
    const ssize_t got = ::recv(client ? c.client : c.server, buffer, sizeof buffer, 0);
    // An interrupted read is not an end; returning true keeps the side open for the next round.
    if (got <= 0) return got < 0 && errno == EINTR;
    (client ? c.fromClient : c.fromServer).append(buffer, got);
    return true;
}

// Cuts what arrived into whole messages, each due after the lag.
void FaultyLink::split(Connection& c, bool client, Clock::time_point due) {
    QByteArray& in = client ? c.fromClient : c.fromServer;
    std::deque<Message>& out = client ? c.toServer : c.toClient;
    for (;;) {
        // The client's first packets have no type byte: the length comes first and counts itself,
        // followed by a four-byte code.
        if (client && c.startingUp) {
            if (in.size() < 8) return;
            const quint32 length = bigEndian32(in.constData());
            if (length < 8 || in.size() < qsizetype(length)) return;
            const quint32 code = bigEndian32(in.constData() + 4);
            const QByteArray packet = in.left(length);
            in.remove(0, length);
            if (code == kSslRequest || code == kGssEncRequest) {
                // Answered by the link itself, so it never reaches the server. startingUp stays
                // true, as the client's next packet is again untyped.
                sendAll(c.client, "N", 1);
                continue;
            }
            c.startingUp = false;
            out.push_back({due, 0, packet});
            continue;
        }
        // From here on a message is a type byte, then a length that counts itself but not the
        // type. A Sync has length 4 and takes 5 bytes in all. An incomplete message stays in the
        // buffer until more arrives.
        if (in.size() < 5) return;
        const quint32 length = bigEndian32(in.constData() + 1);
        if (length < 4 || in.size() < qsizetype(length) + 1) return;
        out.push_back({due, in.at(0), in.left(length + 1)});
        in.remove(0, length + 1);
    }
}

// Does the counting, the recording and the armed cut for one message, and passes it on. It returns
// false both for a cut and for a failed send; run() tells them apart by whether the connections
// are gone.
bool FaultyLink::release(Connection& c, const Message& m, bool toServer) {
    std::unique_lock lock(mutex_);
    const auto cut = [&] {
        cutDone_ = true;
        armed_.reset();
        // The lock is released first, so a thread woken by notify_all() can take it at once.
        lock.unlock();
        changed_.notify_all();
        cutAll();
        return false;
    };
    if (toServer) {
        // The start-up, the password exchange and the goodbye are no requests.
        const bool counted = m.type != 0 && m.type != 'p' && m.type != 'X';
        // The first counted message after a finished request opens a new one. When preparing, P
        // opens it, D joins it and S closes it, which makes one request with messages "PDS".
        const bool opens = counted && c.openRequest == 0;
        if (opens) {
            c.openRequest = ++requestCount_;
            requests_.append({c.openRequest, c.id, QString(), QString()});
        }
        if (counted) {
            for (Request& r : requests_) {
                // The record may be missing if mark() was called while the request was still being
                // sent; its later messages are then not recorded, but the numbering is unaffected.
                if (r.number != c.openRequest) continue;
                r.messages.append(QChar::fromLatin1(m.type));
                if (m.type != 'P' && m.type != 'Q') continue;
                const QString text = m.type == 'P' ? parsedText(m.bytes) : queryText(m.bytes);
                r.sql = r.sql.isEmpty() ? text : r.sql + QStringLiteral("; ") + text;
            }
        }
        // A request cut before it goes out is still on the record, with what its first message carried.
        if (opens && armed_ && armed_->where == Cut::BeforeRequest && armed_->target == c.openRequest) return cut();
        if (counted && (m.type == 'S' || m.type == 'Q')) {
            // Queued before the message goes out, so the request is already waiting when its
            // answer comes back.
            c.awaitingAnswer.push_back(c.openRequest);
            c.openRequest = 0;
            changed_.notify_all();
        }
        // Sending to the server can block, and the test's threads must be able to use the link
        // meanwhile.
        lock.unlock();
        return sendAll(c.server, m.bytes.constData(), m.bytes.size());
    }
    // The server answers in the order of the requests, so the oldest one waiting owns this
    // message. During the start-up nothing waits, so the ReadyForQuery that ends it is not taken
    // for an answer.
    const int answering = c.awaitingAnswer.empty() ? 0 : c.awaitingAnswer.front();
    // Happens on the first message of the answer, before it is sent on: the server has had the
    // request, but the client sees only a closed link.
    if (answering != 0 && armed_ && armed_->where == Cut::AfterRequest && armed_->target == answering) return cut();
    if (!sendAll(c.client, m.bytes.constData(), m.bytes.size())) return false;
    if (m.type == 'Z' && answering != 0) {
        c.awaitingAnswer.pop_front();
        // Checked after the send, so the client has been sent the closing ReadyForQuery before the
        // link goes.
        if (armed_ && armed_->where == Cut::AfterAnswer && armed_->target == answering) return cut();
    }
    return true;
}

void FaultyLink::run() {
    for (;;) {
        std::chrono::milliseconds lagTowardServer{0};
        std::chrono::milliseconds lagTowardClient{0};
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            if (cutRequested_) {
                cutRequested_ = false;
                cutAll();
            }
        }

        // The places are fixed: 0 is the wake pipe, 1 the listener, and connection i has 2 + 2i
        // for its client and 3 + 2i for its server. The second connection thus uses 4 and 5.
        std::vector<pollfd> fds{{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}};
        auto next = Clock::time_point::max();
        for (const Connection& c : connections_) {
            // poll() skips negative descriptors. Without this, a side that has ended would be
            // reported as readable in each round and keep the loop spinning.
            fds.push_back({c.clientEnded ? -1 : c.client, POLLIN, 0});
            fds.push_back({c.serverEnded ? -1 : c.server, POLLIN, 0});
            if (!c.toServer.empty()) next = std::min(next, c.toServer.front().due);
            if (!c.toClient.empty()) next = std::min(next, c.toClient.front().due);
        }
        int timeout = 100;
        if (next != Clock::time_point::max()) {
            // Rounded up, so the poll does not end just before a message is due: 2.3 ms becomes 3.
            // The clamp then turns an overdue -5 into 0 and a distant 250 into 100.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
            timeout = int(std::clamp<long long>(wait, 0, timeout));
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;

        if (fds[0].revents) {
            char drain[64];
            // Empties the pipe, which does not block, so several wake-ups cost one round and none
            // is left to end the next poll early.
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        {
            // Read again after the wait: a lag set meanwhile holds for what arrived during it.
            std::lock_guard lock(mutex_);
            lagTowardServer = lagTowardServer_;
            lagTowardClient = lagTowardClient_;
        }
        const Clock::time_point now = Clock::now();
        // Connections are read before new ones are taken: the poll's places belong to the list as it was.
        for (size_t i = 0; i < connections_.size(); ++i) {
            Connection& c = connections_[i];
            for (const bool client : {true, false}) {
                const pollfd& fd = fds[2 + 2 * i + (client ? 0 : 1)];
                // A hang-up or an error is read as well: recv() first hands over the bytes still
                // waiting and then reports the end.
                if (!(fd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
                if (readSide(c, client))
                    split(c, client, now + (client ? lagTowardServer : lagTowardClient));
                else
                    (client ? c.clientEnded : c.serverEnded) = true;
            }
        }
        if (fds[1].revents & POLLIN) accept();

        // What is due goes out; a message that cuts the link ends the round, as every connection is gone.
        bool cut = false;
        for (size_t i = 0; i < connections_.size() && !cut; ++i) {
            Connection& c = connections_[i];
            for (const bool toServer : {true, false}) {
                std::deque<Message>& queue = toServer ? c.toServer : c.toClient;
                // Only the front is looked at, so messages keep their order even if a later one
                // got an earlier due time from a lag lowered in between.
                while (!cut && !queue.empty() && queue.front().due <= Clock::now()) {
                    // A copy, because the message leaves the queue before it is sent, and a cut
                    // destroys the queue itself.
                    const Message m = queue.front();
                    queue.pop_front();
                    if (!release(c, m, toServer)) {
                        // A cut empties connections_, so c and queue must not be used after it;
                        // the emptiness is tested first for that reason.
                        cut = connections_.empty() || &connections_[i] != &c;
                        // A failed send marks the receiving side as ended. What that side had
                        // already sent can still go the other way before the connection is closed.
                        if (!cut) (toServer ? c.serverEnded : c.clientEnded) = true;
                        break;
                    }
                }
                if (cut) break;
            }
        }
        if (cut) continue;

        // A side that ended takes the other with it once what it sent has been passed on.
        std::erase_if(connections_, [](Connection& c) {
            // With a lag, a server's last messages may still be queued when its socket closes; the
            // client gets them before its own side is closed.
            const bool over = (c.clientEnded && c.toServer.empty()) || (c.serverEnded && c.toClient.empty());
            if (over) {
                closeFd(c.client);
                closeFd(c.server);
            }
            return over;
        });
    }
    // Reached when the link is stopping or poll() has failed; clients still connected then see
    // their link close.
    cutAll();
}
