#pragma once

#include <QString>

struct TerminalConfig;

// The network share that the inspection screen maps when it loads. Nothing on the terminal reads from it;
// the mapping is kept for the office's tools that expect it. Credentials are handed to the system in memory,
// never on a command line, and never logged.
namespace Platform {

enum class ShareConnection { Connected, Failed, NotSupported };

// Whether this system can connect a share without outside helpers (Windows' network-connection API).
bool networkSharesSupported();

// Drops this PC's connection to the share and connects it again with the account given (empty user or
// password: the system's defaults). Blocks until the system answers; elsewhere NotSupported at once.
ShareConnection connectNetworkShare(const QString& path, const QString& user, const QString& password);

}  // namespace Platform

enum class ShareMapping { NotConfigured, NotSupported, Started };

// Maps the share conf.ini names, in the background and without waiting: a slow or absent file server must
// not hold the screen, and its outcome is not noticed. Nothing happens when conf.ini names no share.
ShareMapping MapInspectionShare(const TerminalConfig& config);
