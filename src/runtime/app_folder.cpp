/*
 * Keeps one folder setting for the whole process, where empty means the executable's own folder.
 */
#include "runtime/app_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& folderSetting() {
    static QString folder;
    return folder;
}
}  // namespace

QString AppFolder() {
    if (folderSetting().isEmpty()) return QCoreApplication::applicationDirPath();
    return folderSetting();
}

void SetAppFolder(const QString& folder) {
    // A relative folder is made absolute at once, so a later change of working directory cannot
    // move it.
    folderSetting() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString AppFilePath(const QString& fileName) {
    return QDir(AppFolder()).filePath(fileName);
}
