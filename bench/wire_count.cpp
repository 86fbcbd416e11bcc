/*
 * Reads the process's own open descriptors from /proc/self/fd, keeps those connected to the
 * loopback address on the given port, and sums the kernel's outgoing data segment counter over
 * them.
 */
#include "wire_count.h"

#include <arpa/inet.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

bool isConnectionTo(int fd, int port) {
    sockaddr_storage peer{};
    socklen_t size = sizeof(peer);
    // Fails for plain files, pipes and sockets without a peer, so those descriptors drop out of
    // the count.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return false;
    if (peer.ss_family == AF_INET) {
        const auto* address = reinterpret_cast<const sockaddr_in*>(&peer);
        return ntohs(address->sin_port) == port && ntohl(address->sin_addr.s_addr) == INADDR_LOOPBACK;
    }
    if (peer.ss_family == AF_INET6) {
        const auto* address = reinterpret_cast<const sockaddr_in6*>(&peer);
        return ntohs(address->sin6_port) == port && IN6_IS_ADDR_LOOPBACK(&address->sin6_addr);
    }
    return false;
}

}  // namespace

qint64 SegmentsSentTo(int port) {
    const QDir descriptors(u"/proc/self/fd"_s);
    if (!descriptors.exists()) return -1;
    qint64 sent = 0;
    for (const QString& name : descriptors.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        bool number = false;
        const int fd = name.toInt(&number);
        if (!number || !isConnectionTo(fd, port)) continue;
        tcp_info info{};
        socklen_t size = sizeof(info);
        // A kernel may fill in a shorter tcp_info and says in size how far it got. If that ends
        // before the counter, the field would still hold its initial zero, so the answer is -1
        // rather than a sum that is too low.
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
            size < offsetof(tcp_info, tcpi_data_segs_out) + sizeof(info.tcpi_data_segs_out))
            return -1;
        sent += info.tcpi_data_segs_out;
    }
    return sent;
}
