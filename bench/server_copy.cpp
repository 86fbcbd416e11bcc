/*
 * Fills a server database from a plant's SQLite file by feeding one psql process a script while
 * the rows are still being read. The tables and columns of both sides are matched first, which
 * settles the names and the column order for reading and for COPY. One transaction then takes the
 * rows table by table, counts the lot stock from the ledger and moves the identity sequences on.
 * Finally the counts psql printed are compared with those taken on the SQLite side.
 */
#include "server_copy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include "bench_server.h"
#include "database/db_transport.h"
#include "failure.h"
#include "sqlite_file.h"

using namespace Qt::StringLiterals;

namespace {

// The lot stock as the ledger's trigger keeps it, counted at once.
constexpr char kCountLotStock[] =
    "INSERT INTO s_lot_stock (product_code, lot_no, stock)\n"
    "SELECT product_code, CASE WHEN lot_no IS NULL OR lot_no = '' THEN '0' ELSE lot_no END,\n"
    "       SUM(COALESCE(ipgo_su, 0)) - SUM(COALESCE(culgo_su, 0))\n"
    "FROM s_product_store WHERE product_code IS NOT NULL AND reg_date IS NOT NULL\n"
    "GROUP BY 1, 2;\n";
const QString kLotStock = u"s_lot_stock"_s;

// In the server's catalog plantName stays empty; in the plant's list serverName and identity are
// unset until matchCatalog fills them.
struct Column {
    QString plantName;   // as the SQLite file spells it
    QString serverName;  // as the server keeps it
    bool identity = false;
};

// The order of `columns` ties the two sides together: the SELECT list, the COPY column list and
// the fields of a row follow it.
struct Table {
    QString plantName;
    QString serverName;
    QList<Column> columns;
};

// Every table of the plant file with its columns, in the file's order.
std::optional<QList<Table>> plantTables(SqliteFile& db, QString* error) {
    QList<Table> tables;
    // An underscore is a wildcard in LIKE, so it is escaped: sqlite_sequence is dropped, a table
    // called sqlitex would stay.
    SqliteStatement names(
        db,
        u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY rowid"_s);
    while (names.next()) tables.append({names.text(0), QString(), {}});
    SqliteStatement columns(db, u"SELECT name FROM pragma_table_info(?) ORDER BY cid"_s);
    for (Table& table : tables) {
        columns.reset();
        columns.bindAll({table.plantName});
        while (columns.next()) table.columns.append({columns.text(0), QString(), false});
    }
    // A statement that could not be prepared yields no rows above and leaves its reason in the
    // file's error.
    if (!db.error().isEmpty()) return FailWith(error, db.error());
    return tables;
}

// The server's tables, each with its columns; keys in lower case.
using Catalog = QMap<QString, QMap<QString, Column>>;

std::optional<Catalog> serverCatalog(const BenchServer& server, const QString& database, QString* error) {
    const QString name = u"bench_server_catalog"_s;
    Catalog catalog;
    QString failure;
    {
        // `db` and `query` must be gone before removeDatabase, or Qt warns that the connection is
        // still in use; hence the block, with `failure` outside it.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, name);
        db.setDatabaseName(PostgresConnectionString(ServerConfig(server, database)));
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!db.open()) {
            failure = u"the new database does not open: "_s + db.lastError().text().replace(server.password, u"***"_s);
        } else if (!query.exec(u"SELECT c.table_name::text, c.column_name::text, c.is_identity::text "
                               "FROM information_schema.columns c JOIN information_schema.tables t "
                               "ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
                               "WHERE c.table_schema = 'public' AND t.table_type = 'BASE TABLE'"_s)) {
            failure = query.lastError().text();
        } else {
            while (query.next())
                catalog[query.value(0).toString().toLower()].insert(
                    query.value(1).toString().toLower(),
                    {QString(), query.value(1).toString(), query.value(2).toString() == u"YES"_s});
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty()) return FailWith(error, failure);
    return catalog;
}

// Gives every table and column of the plant its server name (compared without case: the server keeps the unquoted
// names of its schema in lower case). What is on one side only, and a name that is not plain, are differences.
QStringList matchCatalog(Catalog catalog, QList<Table>& tables) {
    // `catalog` is a copy that is used up on the way: matched tables are taken out and matched
    // columns erased, so what remains is on the server only. Names are compared, not types.
    QStringList differences;
    for (Table& table : tables) {
        const QString key = table.plantName.toLower();
        if (!catalog.contains(key)) {
            differences.append(u"table "_s + table.plantName + u" is not on the server"_s);
            continue;
        }
        QMap<QString, Column> columns = catalog.take(key);
        table.serverName = key;
        for (Column& column : table.columns) {
            const auto found = columns.find(column.plantName.toLower());
            if (found == columns.end()) {
                differences.append(u"column "_s + table.plantName + u"."_s + column.plantName +
                                   u" is not on the server"_s);
                continue;
            }
            column.serverName = found->serverName;
            column.identity = found->identity;
            columns.erase(found);
        }
        for (const Column& extra : columns)
            differences.append(u"column "_s + key + u"."_s + extra.serverName + u" is on the server only"_s);
    }
    for (auto it = catalog.cbegin(); it != catalog.cend(); ++it)
        differences.append(u"table "_s + it.key() + u" is on the server only"_s);
    // Names later go into SQL without escaping, so one that is not plain has to stop the copy
    // here. Empty server names belong to tables or columns already reported above.
    for (const Table& table : tables) {
        QStringList names{table.plantName, table.serverName};
        for (const Column& column : table.columns) names << column.plantName << column.serverName;
        for (const QString& each : names)
            if (!each.isEmpty() && !IsPlainName(each)) differences.append(u"not a plain name: "_s + each);
    }
    return differences;
}

// Escapes nothing inside the name: it relies on matchCatalog having let the name through.
QByteArray quoted(const QString& name) {
    return '"' + name.toUtf8() + '"';
}

QByteArray nameList(const QList<Column>& columns, bool server) {
    QByteArrayList names;
    for (const Column& column : columns) names.append(quoted(server ? column.serverName : column.plantName));
    return names.join(", ");
}

// psql reading a script from its standard input. Its password comes from a password file of the run's own,
// never from the command line.
class Psql {
  public:
    Psql(const BenchServer& server, const QString& database, const QString& scratchFolder) {
        const QString passFile = QDir(scratchFolder).filePath(u"pgpass"_s);
        QFile file(passFile);
        if (file.open(QIODevice::WriteOnly)) {
            // Set before the password is written; on Unix libpq ignores a password file that group
            // or others may read.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            QString password = server.password;
            // Backslashes go first, or the ones added for colons would be doubled: a:b\c becomes
            // a\:b\\c.
            password.replace(u"\\"_s, u"\\\\"_s).replace(u":"_s, u"\\:"_s);
            // Host, port and user must agree with the arguments given to psql below, or libpq
            // finds no matching line.
            file.write((u"127.0.0.1:"_s + QString::number(server.port) + u":*:panel:"_s + password + u"\n"_s).toUtf8());
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PGPASSFILE"_s, passFile);
        // libpq prefers PGPASSWORD to the password file, so an inherited one would win.
        environment.remove(u"PGPASSWORD"_s);
        process_.setProcessEnvironment(environment);
        process_.setProgram(QStandardPaths::findExecutable(u"psql"_s));
        // -X skips the user's psqlrc, -A and -t give bare output lines, -w fails instead of
        // prompting for a password. ON_ERROR_STOP makes psql exit with a non-zero code at the
        // first error, which finish() relies on; without it the script would run on.
        process_.setArguments({u"-X"_s, u"-A"_s, u"-t"_s, u"-w"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-h"_s,
                               u"127.0.0.1"_s, u"-p"_s, QString::number(server.port), u"-U"_s, u"panel"_s, u"-d"_s,
                               database, u"-f"_s, u"-"_s});
    }

    bool start(QString* error) {
        if (process_.program().isEmpty()) return Fail(error, u"psql was not found (install postgresql-client)"_s);
        process_.start();
        return process_.waitForStarted() || Fail(error, u"psql did not start: "_s + process_.errorString());
    }

    // Waits while more than a few megabytes are not yet taken, so that a table never sits whole in memory.
    bool write(const QByteArray& bytes) {
        process_.write(bytes);
        while (process_.bytesToWrite() > 4 * 1024 * 1024)
            if (!process_.waitForBytesWritten(-1)) return false;
        return true;
    }

    // Ends the script and waits for psql: its output lines, or nothing when it failed.
    std::optional<QStringList> finish(QString* error) {
        // This gives psql the end of its input once the queued bytes are out. Without it psql
        // would wait for more, and the wait below has no time limit.
        process_.closeWriteChannel();
        process_.waitForFinished(-1);
        const QString said = QString::fromUtf8(process_.readAllStandardError()).trimmed();
        if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0)
            return FailWith(error, u"psql failed: "_s + (said.isEmpty() ? process_.errorString() : said.left(2000)));
        return QString::fromUtf8(process_.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

  private:
    QProcess process_;
};

// Appends a value in COPY's text format.
void appendValue(QByteArray& out, const unsigned char* text, int size) {
    // Tab separates fields, newline ends a row and backslash starts an escape, so none of them may
    // go out raw. A text of backslash and N leaves with two backslashes, which keeps it apart from
    // the \N that sendRows writes for NULL. Bytes of multi-byte UTF-8 characters lie above ASCII
    // and never match a case.
    for (int i = 0; i < size; ++i) {
        const char c = char(text[i]);
        switch (c) {
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                out.append(c);
        }
    }
}

// One table's rows as COPY data; the number of rows sent, or nothing.
std::optional<qint64> sendRows(SqliteFile& db, const Table& table, Psql& psql, QString* error) {
    SqliteStatement rows(
        db, QString::fromUtf8("SELECT " + nameList(table.columns, false) + " FROM " + quoted(table.plantName)));
    if (!rows.ok()) return FailWith(error, db.error());
    // The raw handle is stepped because the value types and the last result code are needed, and
    // SqliteStatement::next() reduces that code to a bool.
    sqlite3_stmt* statement = rows.handle();
    const int columns = int(table.columns.size());
    QByteArray out;
    qint64 sent = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0) out.append('\t');
            // Asked before the value is read as text, because SQLite leaves the type undefined
            // after a conversion.
            const int type = sqlite3_column_type(statement, column);
            if (type == SQLITE_BLOB) return FailWith(error, u"a blob in "_s + table.plantName);
            if (type == SQLITE_NULL)
                out.append("\\N");
            else
                appendValue(out, sqlite3_column_text(statement, column), sqlite3_column_bytes(statement, column));
        }
        out.append('\n');
        ++sent;
        // Pieces of about 1 MiB, together with the limit in Psql::write, keep the memory bounded
        // however many rows the table has.
        if (out.size() > 1024 * 1024) {
            if (!psql.write(out)) return FailWith(error, u"psql stopped taking rows"_s);
            out.clear();
        }
    }
    if (step != SQLITE_DONE) return FailWith(error, u"reading "_s + table.plantName + u" failed"_s);
    if (!psql.write(out)) return FailWith(error, u"psql stopped taking rows"_s);
    return sent;
}

// COPY stores the identity values it is given without advancing their sequences, so a later insert
// could repeat a copied number. With false as its third argument setval makes the next number
// exactly the given one: a highest value of 41 gives 42, an empty table gives 1.
// pg_get_serial_sequence parses its first argument as an identifier, hence the double quotes
// within the literal, but takes the column name as it is.
QByteArray identityRestarts(const QList<Table>& tables) {
    QByteArray out;
    for (const Table& table : tables)
        for (const Column& column : table.columns)
            if (column.identity)
                out += "SELECT setval(pg_get_serial_sequence('" + quoted(table.serverName) + "', '" +
                       column.serverName.toUtf8() + "'), COALESCE(MAX(" + quoted(column.serverName) +
                       "), 0) + 1, false) FROM " + quoted(table.serverName) + ";\n";
    return out;
}

// The counts psql reported, one "COPY n" per table in order and the lot stock's "INSERT 0 n".
bool checkCounts(const QStringList& output, const QList<Table>& tables, const PlantCounts& sent, qint64 plantLotStock,
                 PlantCounts* taken, QString* error) {
    QStringList copied;
    qint64 lotStock = -1;
    for (const QString& line : output) {
        // Other output, such as the setval results, is passed over. "COPY 120" gives 120, "INSERT
        // 0 57" gives 57.
        if (line.startsWith(u"COPY "_s)) copied.append(line.mid(5));
        if (line.startsWith(u"INSERT 0 "_s)) lotStock = line.mid(9).toLongLong();
    }
    // Counts are matched by position, so this loop must skip the same table as the COPY loop in
    // CopyPlantToServer. A missing line reads as -1, which equals no row count.
    int at = 0;
    for (const Table& table : tables) {
        if (table.serverName == kLotStock) continue;
        const qint64 count = copied.value(at++, u"-1"_s).toLongLong();
        taken->insert(table.plantName, count);
        if (count != sent.value(table.plantName))
            return Fail(error, u"the server took %1 rows of %2, not %3"_s.arg(count)
                                   .arg(table.plantName)
                                   .arg(sent.value(table.plantName)));
    }
    for (const Table& table : tables)
        if (table.serverName == kLotStock) taken->insert(table.plantName, lotStock);
    if (lotStock != plantLotStock)
        return Fail(error, u"the server counted %1 lot stocks, the plant has %2"_s.arg(lotStock).arg(plantLotStock));
    return true;
}

}  // namespace

std::optional<ServerCopy> CopyPlantToServer(const QString& sqliteFile, const BenchServer& server,
                                            const QString& database, const QString& scratchFolder, QString* error) {
    QElapsedTimer timer;
    timer.start();
    SqliteFile db(sqliteFile);
    if (!db.ok()) return FailWith(error, db.error());
    std::optional<QList<Table>> tables = plantTables(db, error);
    // Skipped when the plant could not be read, so the error from plantTables stands.
    const std::optional<Catalog> catalog = tables ? serverCatalog(server, database, error) : std::nullopt;
    if (!catalog) return std::nullopt;
    if (const QStringList differences = matchCatalog(*catalog, *tables); !differences.isEmpty())
        return FailWith(error, u"the plant's tables and the server's differ: "_s + differences.join(u"; "_s));

    Psql psql(server, database, scratchFolder);
    if (!psql.start(error)) return std::nullopt;
    // Being inside the transaction, the disabling is rolled back too when the copy fails.
    psql.write("BEGIN;\nALTER TABLE s_product_store DISABLE TRIGGER tr_s_product_store_lot_stock;\n");
    PlantCounts sent;
    qint64 plantLotStock = -1;
    for (const Table& table : *tables) {
        if (table.serverName == kLotStock) {
            plantLotStock =
                db.scalar(u"SELECT COUNT(*) FROM "_s + QString::fromUtf8(quoted(table.plantName))).toLongLong();
            continue;
        }
        psql.write("COPY " + quoted(table.serverName) + " (" + nameList(table.columns, true) + ") FROM STDIN;\n");
        const std::optional<qint64> rows = sendRows(db, table, psql, error);
        if (!rows) {
            // The script ends without COMMIT, so the server rolls the transaction back. The null
            // pointer keeps the reason sendRows gave.
            psql.finish(nullptr);
            return std::nullopt;
        }
        sent.insert(table.plantName, *rows);
        psql.write("\\.\n");
    }
    // Needs the whole ledger, so it follows the loop. Null, empty and '0' lots of one product form
    // one group: 10 in and 3 out give a stock of 7 under '0'.
    psql.write(kCountLotStock);
    psql.write("ALTER TABLE s_product_store ENABLE TRIGGER tr_s_product_store_lot_stock;\n");
    psql.write(identityRestarts(*tables));
    // VACUUM cannot run inside a transaction block, so it comes after COMMIT.
    psql.write("COMMIT;\nVACUUM ANALYZE;\n");
    const std::optional<QStringList> output = psql.finish(error);
    if (!output) return std::nullopt;

    ServerCopy copy;
    if (!checkCounts(*output, *tables, sent, plantLotStock, &copy.rows, error)) return std::nullopt;
    copy.seconds = double(timer.elapsed()) / 1000;
    return copy;
}
