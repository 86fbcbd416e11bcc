#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "database/db_types.h"

// The list's caption: its window title, and the place the list's reads log a failure under.
inline const QString kWorkOrderListCaption = QStringLiteral("작업지시목록");

// The list's columns: the grid's, in its order, which are also the list query's column names; the machine
// and process look-ups name their columns the same way.
namespace ListColumn {
inline constexpr ColumnId kProdNo{u"작업지시번호"};
inline constexpr ColumnId kSeq{u"지시순번"};
inline constexpr ColumnId kShift{u"구분"};
inline constexpr ColumnId kProcessCode{u"공정코드"};
inline constexpr ColumnId kProcessName{u"공정명"};
inline constexpr ColumnId kProductCode{u"제품코드"};
inline constexpr ColumnId kEquipmentName{u"설비명"};
inline constexpr ColumnId kCarCode{u"차종코드"};
inline constexpr ColumnId kCarName{u"차종명"};
inline constexpr ColumnId kPartNumber{u"품번"};
inline constexpr ColumnId kRevision{u"Rev.No"};
inline constexpr ColumnId kProductName{u"제품명"};
inline constexpr ColumnId kStandard{u"규격"};
inline constexpr ColumnId kOrderQty{u"작업지시수량"};
inline constexpr ColumnId kProducedQty{u"생산수량"};
inline constexpr ColumnId kWorkers{u"작업인원"};
inline constexpr ColumnId kWorkerName{u"작업자"};
inline constexpr ColumnId kWorkerCode{u"작업자코드"};
inline constexpr ColumnId kStatus{u"완료여부"};
inline constexpr ColumnId kOrderDate{u"지시일자"};
inline constexpr ColumnId kEquipmentCode{u"설비코드"};
}  // namespace ListColumn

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

// The list's columns in the grid's order (ListColumn).
DbStatement WorkOrderListQuery(ListVariant variant, const ListFilter& filter, const QDate& today,
                               const QString& terminalIp);

// What a process button or a machine button of the list stands for.
struct ProcessButton {
    QString code;
    QString name;
};
struct MachineButton {
    QString code;
    QString name;
};

// The reads of the list. Each returns nothing when its query failed, which has then been logged and shown
// under the list's caption.
// The processes that run on this terminal's equipment.
std::optional<QList<ProcessButton>> LoadProcessButtons(const QString& terminalIp);
// This terminal's machines that run a process.
std::optional<QList<MachineButton>> LoadProcessMachines(const QString& terminalIp, const QString& processCode);
// A listed order's own machine, when it is this terminal's.
std::optional<QList<MachineButton>> LoadOrderMachines(const QString& terminalIp, const QString& processCode,
                                                      const QString& equipmentCode, const QString& orderDate);
// Op_Seq_sub of the job of a work order (a failure is logged without a place).
std::optional<QString> LoadJobOfOrder(const QString& workOrderSeq);
// How many machines carry the terminal's address; nothing, and nothing logged, when the query failed: the
// count only decides whether the list explains why it is empty.
std::optional<int> CountTerminalMachines(const QString& terminalIp);
