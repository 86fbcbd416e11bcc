/*
 * Writes the rows of a small plant through SqlFile, with values bound rather than put into the SQL
 * text. The master data calls stand alone, while the calls for startable orders and running jobs
 * build on the plain work order and job inserts. Each insert is a statement of its own, and one
 * that fails is reported by SqlFile as a test failure while the test goes on.
 */
#include "support/plant_fixture.h"

#include "support/test_support.h"
#include "workorders/job_start.h"

using namespace Qt::StringLiterals;

namespace Plant {

void AddProcess(SqlFile& sql, const QString& code, const QString& name) {
    sql.exec(u"INSERT INTO B_PROCESS (process_code, process_name) VALUES (?, ?)"_s, {code, name});
}

void AddEquipment(SqlFile& sql, const QString& code, const QString& name, const QString& ipAddress,
                  const QStringList& processes) {
    sql.exec(u"INSERT INTO B_EQUIPMENT (equipment_code, equipment_name, ipaddress) VALUES (?, ?, ?)"_s,
             {code, name, ipAddress});
    // One row per process ties it to the equipment; an empty list leaves the equipment without
    // processes.
    for (const QString& process : processes)
        sql.exec(u"INSERT INTO B_EQUIPMENT_TIME (equipment_code, process_code, product_code) VALUES (?, ?, '')"_s,
                 {code, process});
}

void AddProduct(SqlFile& sql, const QString& code, const QString& partNumber, const QString& name, const QString& type,
                const QString& carCode) {
    // Values are bound by position: car_code comes before type here, the reverse of the parameter
    // order.
    sql.exec(
        u"INSERT INTO B_PRODUCT_MASTER (product_code, PUMBUN, EONO, PRODUCT_NAME, standard, car_code, type) "
        "VALUES (?, ?, 'A', ?, '', ?, ?)"_s,
        {code, partNumber, name, carCode, type});
}

void AddEmployee(SqlFile& sql, const QString& number, const QString& name) {
    sql.exec(u"INSERT INTO B_EMPLOYEE (EMPLOYEE_NO, employee_name) VALUES (?, ?)"_s, {number, name});
}

void AddWorkOrder(SqlFile& sql, const WorkOrder& order) {
    // The product fills both product columns and orderQty both Plan_Qty and ORDER_QTY. Column
    // list, marks and values must stay in the same order when one is changed.
    sql.exec(
        u"INSERT INTO B_JAKUPJISI_MASTER (PROD_NO, SEQ, process_code, equipment_code, PRODUCT_CODE, "
        "cproduct_code, jisi_date, juya_gubun, Plan_Qty, ORDER_QTY, QTY, bad_QTY, end_yn, employee_Su, "
        "EMPLOYEE_No) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {order.prodNo, order.seq, order.process, order.equipment, order.product, order.product, order.date, order.shift,
         order.orderQty, order.orderQty, order.qty, order.badQty, order.status, order.workers, order.employeeNo});
}

void AddOrderToStart(SqlFile& sql, const JobStartOrder& order, const QString& status) {
    WorkOrder row;
    row.prodNo = order.prodNo;
    row.seq = order.seq;
    row.process = order.processCode;
    row.equipment = order.equipmentCode;
    row.product = order.productCode;
    row.date = order.orderDate;
    row.status = status;
    AddWorkOrder(sql, row);
}

void AddJob(SqlFile& sql, const Job& job) {
    QStringList columns;
    QVariantList values;
    // Tests whether the optional holds something, not what it holds: a qty of 0 is written as 0,
    // and only an unset one is left out.
    const auto set = [&](const QString& column, const auto& value) {
        if (!value) return;
        columns.append(column);
        values.append(QVariant::fromValue(*value));
    };
    set(u"Prod_no"_s, job.prodNo);
    set(u"Seq"_s, job.seq);
    set(u"Op_Seq"_s, job.opSeq);
    set(u"Op_Seq_sub"_s, job.opSeqSub);
    set(u"Process_Code"_s, job.process);
    set(u"Equipment_Code"_s, job.equipment);
    set(u"Product_Code"_s, job.product);
    set(u"Qty"_s, job.qty);
    set(u"Bad_Qty"_s, job.badQty);
    set(u"Sdate"_s, job.startDate);
    set(u"Stime"_s, job.startTime);
    set(u"Edate"_s, job.endDate);
    set(u"Etime"_s, job.endTime);
    set(u"employee_Su"_s, job.workers);
    set(u"employee_No"_s, job.employeeNo);
    // One mark per collected column: with just prodNo and qty set, the statement names Prod_no and
    // Qty and has "?, ?". At least one field must be set, as an empty column list is not valid
    // SQL.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) marks.append(u"?"_s);
    sql.exec(u"INSERT INTO P_SANGSAN_MASTER (%1) VALUES (%2)"_s.arg(columns.join(u", "_s), marks.join(u", "_s)),
             values);
}

// The order is taken by value, so the caller's copy keeps its status. Nothing is copied from order
// to job: the caller gives both the same prodNo and seq if the rows are to belong together.
void AddRunningJob(SqlFile& sql, WorkOrder order, const Job& job) {
    order.status = u"2"_s;
    AddWorkOrder(sql, order);
    AddJob(sql, job);
}

}  // namespace Plant
