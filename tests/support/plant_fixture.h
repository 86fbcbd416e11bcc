#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class SqlFile;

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

}  // namespace Plant
