#include "support/plant_fixture.h"

#include "support/test_support.h"

using namespace Qt::StringLiterals;

namespace Plant {

void AddProcess(SqlFile& sql, const QString& code, const QString& name) {
    sql.exec(u"INSERT INTO B_PROCESS (process_code, process_name) VALUES (?, ?)"_s, {code, name});
}

void AddEquipment(SqlFile& sql, const QString& code, const QString& name, const QString& ipAddress,
                  const QStringList& processes) {
    sql.exec(u"INSERT INTO B_EQUIPMENT (equipment_code, equipment_name, ipaddress) VALUES (?, ?, ?)"_s,
             {code, name, ipAddress});
    for (const QString& process : processes)
        sql.exec(u"INSERT INTO B_EQUIPMENT_TIME (equipment_code, process_code, product_code) VALUES (?, ?, '')"_s,
                 {code, process});
}

void AddProduct(SqlFile& sql, const QString& code, const QString& partNumber, const QString& name, const QString& type,
                const QString& carCode) {
    sql.exec(
        u"INSERT INTO B_PRODUCT_MASTER (product_code, PUMBUN, EONO, PRODUCT_NAME, standard, car_code, type) "
        "VALUES (?, ?, 'A', ?, '', ?, ?)"_s,
        {code, partNumber, name, carCode, type});
}

void AddEmployee(SqlFile& sql, const QString& number, const QString& name) {
    sql.exec(u"INSERT INTO B_EMPLOYEE (EMPLOYEE_NO, employee_name) VALUES (?, ?)"_s, {number, name});
}

void AddWorkOrder(SqlFile& sql, const WorkOrder& order) {
    sql.exec(
        u"INSERT INTO B_JAKUPJISI_MASTER (PROD_NO, SEQ, process_code, equipment_code, PRODUCT_CODE, "
        "cproduct_code, jisi_date, juya_gubun, Plan_Qty, ORDER_QTY, QTY, bad_QTY, end_yn, employee_Su, "
        "EMPLOYEE_No) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {order.prodNo, order.seq, order.process, order.equipment, order.product, order.product, order.date, order.shift,
         order.orderQty, order.orderQty, order.qty, order.badQty, order.status, order.workers, order.employeeNo});
}

}  // namespace Plant
