#include "running/worker_entry.h"

using namespace Qt::StringLiterals;

namespace WorkerEntry {

namespace {

// The ESCAPE clause reads alike on both servers; ! has no meaning of its own to either.
const QString kEmployees =
    uR"(
SELECT idx AS [idx], employee_no AS [사번], employee_name AS [작업자명]
FROM B_EMPLOYEE
WHERE (? = 0 OR employee_name LIKE ? ESCAPE '!')
  AND (? = 0 OR employee_no LIKE ? ESCAPE '!')
ORDER BY employee_name)"_s;

const QString kSaveWorker = u"UPDATE P_SANGSAN_MASTER SET employee_no = ? WHERE op_seq_sub = ?"_s;

const QChar kEscape = u'!';

}  // namespace

QString ContainingPattern(const QString& typed) {
    QString pattern = u"%"_s;
    for (const QChar c : typed) {
        if (c == kEscape || c == u'%' || c == u'_' || c == u'[') pattern += kEscape;
        pattern += c;
    }
    return pattern + u"%"_s;
}

DbStatement EmployeeQuery(const QString& nameText, const QString& numberText) {
    // A flag per filter keeps one fixed text; an empty filter must also list employees whose column is null.
    const auto used = [](const QString& text) { return text.isEmpty() ? 0 : 1; };
    return DbStatement(kEmployees,
                       {used(nameText), ContainingPattern(nameText), used(numberText), ContainingPattern(numberText)});
}

DbStatement SaveWorker(const QString& jobNumber, const QString& employeeNo) {
    return DbStatement(kSaveWorker, {employeeNo, jobNumber});
}

}  // namespace WorkerEntry
