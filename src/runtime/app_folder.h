#pragma once

#include <QString>

// The application folder holds conf.ini, the monthly error logs, the version file and the support files.
// It is the program's own folder unless --app-dir names another.
QString AppFolder();
void SetAppFolder(const QString& folder);
QString AppFilePath(const QString& fileName);
