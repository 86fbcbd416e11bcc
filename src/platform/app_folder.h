#pragma once

#include <QString>

// The application folder holds conf.ini, the monthly error logs, the version file and the support files.
// It is the program's own folder unless --app-dir names another; an installed program (in the system's
// program folder) uses the system's folder for the terminal instead, made by the package.
QString AppFolder();
QString DefaultAppFolder(const QString& programFolder);
void SetAppFolder(const QString& folder);
QString AppFilePath(const QString& fileName);
