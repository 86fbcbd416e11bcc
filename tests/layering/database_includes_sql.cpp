// Compiled as part of the database library: Qt SQL is its own.
#include <QSqlQuery>
