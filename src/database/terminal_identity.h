#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "database/db_types.h"

// The terminal is known by its IPv4 address: the equipment whose ipaddress equals it are its equipment.
// Looked up anew for every query that needs it, so a changed address counts at the next query.
QString GetTerminalIp();

// How the address was found, for IT: the host name, what the resolver and the interfaces gave, the address
// taken, and why it is that one. `failure` is the operator's message when the lookup failed.
struct TerminalAddressLookup {
    QString hostName;
    QStringList resolved;
    QStringList interfaces;
    QString address;
    QString how;
    QString failure;
};
// The lookup of GetTerminalIp without its message boxes.
TerminalAddressLookup LookUpTerminalAddress();

// This terminal's machines (equipment_code, equipment_name): the equipment whose address is `terminalIp`.
DbStatement TerminalMachinesQuery(const QString& terminalIp);
// Their processes (equipment_code, process_code, process_name), as the equipment's time rows name them.
DbStatement TerminalProcessesQuery(const QString& terminalIp);

// The address among the resolver's list: the last one. Loopback addresses (which a Linux hosts file gives
// the host name) are skipped; when the resolver knows only those, the interfaces' addresses stand in.
QString PickTerminalAddress(const QStringList& resolved, const QStringList& interfaces);

// True when this is the only running copy of the terminal; otherwise shows "이미 실행중입니다." and
// returns false, and the program ends. The lock dies with the process, so a crashed copy never blocks.
bool CheckSingleInstance();
void ReleaseSingleInstance();

// The server's date and time, read through the session; nothing when the query failed (it is logged).
std::optional<QDateTime> ReadServerClock();
// Sets the PC clock from the server, so the stamps the terminal takes from it agree with the server.
// A refused clock change is ignored: the start goes on with the unchanged clock.
void SyncClockFromServer();
