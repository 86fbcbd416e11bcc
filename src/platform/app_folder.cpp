#include "platform/app_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& folderSetting() {
    static QString folder;
    return folder;
}
}  // namespace

QString AppFolder() {
    if (!folderSetting().isEmpty()) return folderSetting();
    return DefaultAppFolder(QCoreApplication::applicationDirPath());
}

QString DefaultAppFolder(const QString& programFolder) {
    // An installed program's folder is shared by every program of the system and written by none of them.
    if (QDir(programFolder) == QDir(QStringLiteral(PANEL_INSTALL_BINDIR))) return QStringLiteral(PANEL_SYSTEM_APP_DIR);
    return programFolder;
}

void SetAppFolder(const QString& folder) {
    folderSetting() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString AppFilePath(const QString& fileName) {
    return QDir(AppFolder()).filePath(fileName);
}
