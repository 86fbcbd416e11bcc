#pragma once

#include <QDate>
#include <QString>

#include "database/db_types.h"

// How the operator narrowed the work order list.
struct ListFilter {
    enum Kind { None, Process, EquipmentAndProcess };
    Kind kind = None;
    QString processCode;
    QString equipmentCode;
};

// The two forms of the list: the narrowed list shows today's orders and older running ones (A); the full
// list also yesterday's orders, and the workers the jobs recorded (B).
enum class ListVariant { A, B };

// The 21 columns of the list, in the order of the grid's columns.
DbStatement WorkOrderListQuery(ListVariant variant, const ListFilter& filter, const QDate& today,
                               const QString& terminalIp);
// process_code, process_name of the processes that run on this terminal's equipment.
DbStatement ProcessButtonsQuery(const QString& terminalIp);
// 설비코드, 설비명 of this terminal's equipment that run a process.
DbStatement ProcessEquipmentQuery(const QString& terminalIp, const QString& processCode);
// 설비코드, 설비명 of a listed order's own equipment.
DbStatement OrderEquipmentQuery(const QString& terminalIp, const QString& processCode, const QString& equipmentCode,
                                const QString& orderDate);
// Op_Seq_sub of the job of a work order.
DbStatement JobOfOrderQuery(const QString& workOrderSeq);
