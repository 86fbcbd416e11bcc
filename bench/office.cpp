/*
 * Runs the bench's own SQL beside the terminal, on the SQLite file or through a separate server
 * session, and issues work orders with it. Both routes stand behind Office, so IssueWorkOrder
 * works the same on either. It reads the day's highest number and inserts the next one in separate
 * calls, so orders for a day have to be issued one at a time.
 */
#include "office.h"

#include "database/db_session.h"
#include "failure.h"
#include "sqlite_file.h"

using namespace Qt::StringLiterals;

namespace {

// Compiles its statement anew for every call. It only borrows the SqliteFile, which must outlive
// it, and error() passes on that file's latest error, so read it right after a failure.
class SqliteOffice : public Office {
  public:
    explicit SqliteOffice(SqliteFile& db) : db_(db) {}

    std::optional<QString> scalar(const QString& sql, const QVariantList& values) override {
        SqliteStatement statement(db_, sql);
        if (!statement.ok()) return std::nullopt;
        statement.bindAll(values);
        return statement.next() ? statement.text(0) : QString(u""_s);
    }

    bool run(const QString& sql, const QVariantList& values) override {
        SqliteStatement statement(db_, sql);
        if (!statement.ok()) return false;
        statement.bindAll(values);
        return statement.run();
    }

    QString error() const override { return db_.error(); }

  private:
    SqliteFile& db_;
};

// A session beside the terminal's, as a second program on the same server would have.
class ServerOffice : public Office {
  public:
    explicit ServerOffice(const TerminalConfig& config) : session_(u"bench_office"_s) { session_.useServer(config); }

    std::optional<QString> scalar(const QString& sql, const QVariantList& values) override {
        if (!ensureOpen()) return std::nullopt;
        DbError error;
        const std::optional<DbResult> result = session_.fetch(DbStatement(sql, values), &error);
        if (!result) {
            error_ = error.text;
            return std::nullopt;
        }
        // MAX over no rows still returns one row, holding null; this turns it into the empty text
        // from which IssueWorkOrder starts a day's numbering.
        if (result->rowCount() == 0 || result->field(0).isNull()) return QString(u""_s);
        return result->field(0).toString();
    }

    bool run(const QString& sql, const QVariantList& values) override {
        if (!ensureOpen()) return false;
        return session_.transact(u"bench office"_s, [&](DbTransaction& tx) {
            if (tx.execute(DbStatement(sql, values))) return true;
            // The text is copied here because tx can be reached only inside the callback.
            error_ = tx.error().text;
            return false;
        });
    }

    QString error() const override { return error_; }

  private:
    // Connects at the first statement instead of at construction, and tries again on later calls
    // while the session is not open.
    bool ensureOpen() {
        if (session_.isOpen() || session_.open()) return true;
        error_ = session_.lastOpenError();
        return false;
    }

    DbSession session_;
    QString error_;
};

QString dateText(const QDate& day) {
    return day.toString(u"yyyy-MM-dd"_s);
}

}  // namespace

std::unique_ptr<Office> MakeSqliteOffice(SqliteFile& db) {
    return std::make_unique<SqliteOffice>(db);
}

std::unique_ptr<Office> MakeServerOffice(const TerminalConfig& config) {
    return std::make_unique<ServerOffice>(config);
}

std::optional<IssuedOrder> IssueWorkOrder(Office& office, const QString& equipmentCode, const QString& processCode,
                                          const QString& productCode, const QDate& day, int orderQty, QString* error) {
    const QString dayNumber = day.toString(u"yyyyMMdd"_s);
    // The numbers have a fixed width, so the highest text is also the highest number.
    const std::optional<QString> last =
        office.scalar(u"SELECT MAX(PROD_NO) FROM B_JAKUPJISI_MASTER WHERE PROD_NO LIKE ?"_s, {dayNumber + u"%"_s});
    // Takes the employee from some order the machine already has that day; without one the text is
    // empty and the new order is stored with no employee.
    const std::optional<QString> employee = office.scalar(
        u"SELECT EMPLOYEE_No FROM B_JAKUPJISI_MASTER WHERE equipment_code = ? AND jisi_date = ? LIMIT 1"_s,
        {equipmentCode, dateText(day)});
    if (!last || !employee) return FailWith(error, office.error());
    // After 20240315007 the last three digits give 7 + 1, so the new number is 20240315008 and its
    // SEQ 20240315008001. An empty result gives 001. The three digits have room for 999 orders a
    // day.
    const QString prodNo = dayNumber + u"%1"_s.arg(last->right(3).toInt() + 1, 3, 10, QLatin1Char('0'));
    // The row is selected from the product's master record, so the product must exist there: for
    // an unknown code the statement succeeds but inserts nothing. The product code is bound last
    // because its placeholder stands in the WHERE clause.
    const bool issued = office.run(
        u"INSERT INTO B_JAKUPJISI_MASTER (PROD_NO, SEQ, process_code, equipment_code, PRODUCT_CODE, cproduct_code, "
        "pumbun, palette_code, jisi_date, jisi_time, juya_gubun, Plan_Qty, ORDER_QTY, QTY, bad_QTY, end_yn, "
        "employee_Su, employee, EMPLOYEE_No, Bom_Code, sunbun, last_date, last_time, user_id) "
        "SELECT ?, ?, ?, ?, product_code, product_code, PUMBUN, 'PL01', ?, '07:30', '1', ?, ?, 0, 0, '1', 2, '', "
        "?, 'B' || product_code, '9', ?, '073000', '' FROM B_PRODUCT_MASTER WHERE product_code = ?"_s,
        {prodNo, prodNo + u"001"_s, processCode, equipmentCode, dateText(day), orderQty, orderQty, *employee,
         dateText(day), productCode});
    if (!issued) return FailWith(error, office.error());
    return IssuedOrder{prodNo, prodNo + u"001"_s};
}
