#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdlib>

#include "platform/config.h"
#include "support/faulty_link.h"
#include "support/test_support.h"

// The faults tests' server: the port it listens on, and its restart under running sessions.
namespace FaultsServer {

inline quint16 Port() {
    const QString address = TestServerConfig(QString()).IMIP;
    return quint16(address.mid(address.lastIndexOf(u',') + 1).toUInt());
}

// Stops the server at once (every session ends) and starts it again on its port; true once it takes connections.
// Safe from any thread: it waits for the script without an event loop.
inline bool Restart() {
    const QByteArray command = QByteArrayLiteral("sh '") + PANEL_TEST_SERVER_SCRIPT + "' restart '" +
                               qgetenv("PANEL_TEST_PG") + "' >/dev/null 2>&1";
    return std::system(command.constData()) == 0;
}

// conf.ini's settings for `database` of the server reached through `link`, with short time-outs so that a wait
// for a lock or for a server that is gone ends soon.
inline TerminalConfig ThroughLink(const QString& database, const FaultyLink& link, int commandSeconds = 3) {
    TerminalConfig config = TestServerConfig(database);
    config.IMIP = link.address();
    config.CommandTimeout = commandSeconds;
    config.ConnectTimeout = 5;
    return config;
}

}  // namespace FaultsServer
