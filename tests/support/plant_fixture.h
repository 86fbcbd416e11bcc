#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class SqlFile;
struct JobStartOrder;

// A few calls that put a small plant into a test database.
namespace Plant {

void AddProcess(SqlFile& sql, const QString& code, const QString& name);
// The equipment and the processes that run on it.
void AddEquipment(SqlFile& sql, const QString& code, const QString& name, const QString& ipAddress,
                  const QStringList& processes);
void AddProduct(SqlFile& sql, const QString& code, const QString& partNumber, const QString& name,
                const QString& type = QStringLiteral("완제품"), const QString& carCode = QString());
void AddEmployee(SqlFile& sql, const QString& number, const QString& name);

struct WorkOrder {
    QString prodNo;
    QString seq;
    QString process;
    QString equipment;
    QString product;
    QString date;                          // jisi_date "yyyy-mm-dd"
    QString status = QStringLiteral("1");  // end_yn
    QVariant shift = QStringLiteral("1");  // juya_gubun; null allowed
    int orderQty = 100;
    int qty = 0;
    int badQty = 0;
    int workers = 1;
    QString employeeNo;
};
void AddWorkOrder(SqlFile& sql, const WorkOrder& order);
// The work order row of an order the list offers to start: its numbers, process, equipment, product and date;
// the quantities and people stay the defaults above.
void AddOrderToStart(SqlFile& sql, const JobStartOrder& order, const QString& status = QStringLiteral("1"));

// The production result row of a job (P_SANGSAN_MASTER). Only the columns given are written: one left out stays
// NULL.
struct Job {
    std::optional<QString> prodNo;      // Prod_no
    std::optional<QString> seq;         // Seq: the work order
    std::optional<QString> opSeq;       // Op_Seq: the run of the day
    std::optional<QString> opSeqSub;    // Op_Seq_sub: the job number
    std::optional<QString> process;     // Process_Code
    std::optional<QString> equipment;   // Equipment_Code
    std::optional<QString> product;     // Product_Code
    std::optional<int> qty;             // Qty
    std::optional<int> badQty;          // Bad_Qty
    std::optional<QString> startDate;   // Sdate
    std::optional<QString> startTime;   // Stime
    std::optional<QString> endDate;     // Edate
    std::optional<QString> endTime;     // Etime
    std::optional<int> workers;         // employee_Su
    std::optional<QString> employeeNo;  // employee_No
};
void AddJob(SqlFile& sql, const Job& job);

// A work order that runs (end_yn "2", whatever the order says) with its job's result row.
void AddRunningJob(SqlFile& sql, WorkOrder order, const Job& job);

}  // namespace Plant
