#pragma once

#include <QString>

// conf.ini is read and written the way the Windows private-profile-string calls treat an INI file, so a file
// prepared by hand or by the installer on either system means the same to the terminal:
// - "[section]" and "key=value" lines; sections and keys match without regard to letter case, and blanks
//   around section names, keys and values do not count; the first matching section and key win;
// - a value enclosed in a matching pair of single or double quotes is read without them;
// - lines starting with ';' are comments;
// - the text is in the system's 8-bit encoding; lines end with CRLF or LF.
// A write changes only the line it sets and the lines it adds, which end with CRLF; every other line keeps its
// bytes and its line end, even bytes the system's encoding cannot decode.
// A missing file reads as if it had no keys and is created by the first write. A file that cannot be read or is
// larger than kMaxProfileFileSize reads the same but is never changed by a write.

inline constexpr qsizetype kMaxProfileFileSize = 1024 * 1024;

// The value of section/key, or defaultValue when the file, the section or the key is absent. Like a buffer of
// bufferSize characters with its terminating NUL, the result keeps at most bufferSize - 1 characters.
QString ReadProfileString(const QString& path, const QString& section, const QString& key, const QString& defaultValue,
                          int bufferSize);

// Sets section/key to value: the first existing line of the key is replaced, a new key goes after the last
// key of its section, and a new section is appended at the end. Every other line stays as it was. The file
// is replaced as a whole or not at all (a full disk leaves it as it was, and the diagnostics log says why, never
// what the file holds); a file created here is readable and writable by its owner only, and a file that already
// holds the value is not written again.
// False when the file could not be read or written, or when a name or the value would break the line format.
bool WriteProfileString(const QString& path, const QString& section, const QString& key, const QString& value);
