#pragma once

#include <QString>
#include <optional>

class Downloader;

// At every start the terminal asks the update server for the published version. When it is newer than the
// installed one, two support files are fetched and the separate updater takes over; the terminal then ends.

enum class UpdateOutcome {
    // The start goes on with the installed version: no update server is set, the installed version is not
    // older, or a support file cannot be had (no answer, no usable size, refused, missing or over its cap; a
    // font fetched before a template that cannot be had stays installed). The error log tells why a published
    // update was not taken.
    NoUpdate,
    // The updater runs; the terminal ends now.
    UpdaterStarted,
    // The terminal shows the server box and ends: the installed version file cannot be read, the published one
    // could not be had at all (no answer, a time-out, over its cap), a support file whose size was known did not
    // arrive whole or could not be saved, or the updater did not start. A server that answers the version
    // request with another status than 2xx is no error: its answer counts as version 0.
    ServerError,
};

inline const QString kVersionFileName = QStringLiteral("Panel_Torvanel_version.txt");
inline const QString kFontFileName = QStringLiteral("V100020_.TTF");
inline const QString kTemplateFileName = QStringLiteral("바코드.xls");

// What one request of the check may bring. A version text is a number, perhaps with a note after it; the font
// and the workbook template are small files. The caps leave them ample room and keep a server that answers
// without end from filling the terminal's memory or disk.
inline constexpr qint64 kMaxVersionTextSize = 4 * 1024;
inline constexpr qint64 kMaxFontFileSize = 32 * 1024 * 1024;
inline constexpr qint64 kMaxTemplateFileSize = 16 * 1024 * 1024;

// How long one request of the check may take as a whole, from asking to the last byte, however steadily the
// server sends: the splash stays up meanwhile. A support file's time allows its cap over a slow plant link.
inline constexpr int kVersionDeadlineMs = 20 * 1000;
inline constexpr int kSupportFileDeadlineMs = 120 * 1000;

struct UpdateSettings {
    QString updateUrl;      // base URL of the update server; empty: no check
    QString supportUrl;     // base URL of the support files
    QString appFolder;      // holds the version file, the Excel template folder and the updater
    QString fontPath;       // where the font support file is installed
    int timeoutMs = 30000;  // a request that stays silent this long is given up
    int versionDeadlineMs = kVersionDeadlineMs;
    int supportDeadlineMs = kSupportFileDeadlineMs;  // each support file
};

// The settings of this installation: the URLs of conf.ini, the application folder, this system's font folder.
UpdateSettings UpdateSettingsFromConfig();

// Where this system installs the font: the Windows font folder, elsewhere the user's own font folder.
QString SystemFontPath();
// Where the published version text is read: the update server's base URL + "/Torvanel/" + the version file.
QString VersionUrl(const QString& updateUrl);
// An address as IT may read it: without an account, a query or a fragment that might carry a secret.
QString ShownUrl(const QString& url);
// The updater program in the application folder.
QString UpdaterPath(const QString& appFolder);
QString TemplatePath(const QString& appFolder);

// The first item of the version file (up to the first comma or line end); empty when there is no file.
// Nothing when the file exists but cannot be read.
std::optional<QString> ReadLocalVersion(const QString& file);

// The leading decimal number of a text, written plainly ("1.1", "12", "0"): blanks skipped, the longest run
// of digits with at most one decimal point, 0 when there is none.
QString LeadingNumber(const QString& text);

// No update when the local version is not empty and its number is at least the remote one. The numbers are
// compared exactly, however many digits they have.
bool UpdateNeeded(const QString& localVersion, const QString& remoteText);

// The whole check: version texts, the two support files through `dn`, the updater. Shows nothing; the
// caller shows the server box for ServerError and ends the terminal for anything but NoUpdate. Why a published
// version was not taken goes to the error log.
UpdateOutcome CheckForUpdate(const UpdateSettings& settings, Downloader& dn);
