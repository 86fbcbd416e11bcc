/*
 * Connects a configured network share from a background thread on Windows and reports NotSupported
 * on other systems. The mapping call checks its settings first and returns Started without
 * learning how the connection went.
 */
#include "quality/inspection_share.h"

#include <thread>

#include "platform/config.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include <winnetwk.h>

#include <string>
#endif

namespace Platform {

#ifdef Q_OS_WIN

bool networkSharesSupported() {
    return true;
}

ShareConnection connectNetworkShare(const QString& path, const QString& user, const QString& password) {
    std::wstring remote = path.toStdWString();
    const std::wstring account = user.toStdWString();
    std::wstring secret = password.toStdWString();
    // As before: an old connection to the share goes first, even one with open files.
    WNetCancelConnection2W(remote.c_str(), 0, TRUE);
    // Zeroed fields leave the local name null, so the share is connected without taking a drive
    // letter.
    NETRESOURCEW resource{};
    resource.dwType = RESOURCETYPE_DISK;
    resource.lpRemoteName = remote.data();
    // Null and an empty string differ here: null asks for the default credentials, while an empty
    // password would be sent as one.
    const DWORD result = WNetAddConnection2W(&resource, secret.empty() ? nullptr : secret.c_str(),
                                             account.empty() ? nullptr : account.c_str(), 0);
    // Wiped only after the call that reads it; SecureZeroMemory is not optimised away as a plain
    // fill could be.
    SecureZeroMemory(secret.data(), secret.size() * sizeof(wchar_t));
    return result == NO_ERROR ? ShareConnection::Connected : ShareConnection::Failed;
}

#else

// Mounting a share here needs root's mount helpers, which the terminal neither has nor runs.
bool networkSharesSupported() {
    return false;
}

ShareConnection connectNetworkShare(const QString&, const QString&, const QString&) {
    return ShareConnection::NotSupported;
}

#endif

}  // namespace Platform

ShareMapping MapInspectionShare(const TerminalConfig& config) {
    if (config.SharePath.isEmpty()) return ShareMapping::NotConfigured;
    if (!Platform::networkSharesSupported()) return ShareMapping::NotSupported;
    // The captures are copies because the detached thread may outlive config.
    std::thread([path = config.SharePath, user = config.ShareUser, password = config.SharePass] {
        Platform::connectNetworkShare(path, user, password);
    }).detach();
    return ShareMapping::Started;
}
