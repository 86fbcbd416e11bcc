#pragma once

#include <QList>
#include <QString>

#include "plant_random.h"

class SqliteFile;

// The master data of the generated plant: what the office systems define before any work order is issued.
namespace PlantMasters {

enum class ItemKind { Material, WorkInProcess, Finished };

struct BomLine {
    int item;  // index into Plant::items
    double usage;
};

// An item of an inspection standard: limits as the standard holds them; a visual item has none.
struct SpecItem {
    int test = 0;  // index of the inspection item (B_TESTLIST)
    bool visual = false;
    double low = 0, high = 0;
};

struct Item {
    QString code;
    QString partNumber;
    QString revision;
    QString name;
    QString standard;
    QString carCode;
    ItemKind kind = ItemKind::Material;
    QString type;  // B_PRODUCT_MASTER.type: 원자재, 부자재, 반제품, 완제품
    QString unit;
    QList<BomLine> bom;          // the materials of a made product
    QString inspectionStandard;  // process_test_num of its active standard; empty: none
    QList<SpecItem> specItems;
};

struct Process {
    QString code;
    QString name;
    int machines;
    int shifts;  // 1: day only, 2: day and night
    int lowQty, highQty;
    int workers;
};

struct Machine {
    QString code;
    QString name;
    int process;  // index into Plant::processes
    QString address;
    QList<int> products;  // indices into Plant::items
    QList<QString> employees;
};

struct Plant {
    QList<Process> processes;
    QList<Machine> machines;
    QList<Item> items;
    QList<QString> employees;
    QList<QString> cars;
    // Defect codes per process (indices follow processes).
    QList<QList<QString>> defectCodes;
    QList<QString> downtimeCodes;
    // The bench terminal's press product (one material) and assembly product (23 materials).
    int benchPressProduct = -1;
    int benchAssemblyProduct = -1;
};

Plant Build(PlantRandom& random);

// process_test_num_sub of a standard's item (from 0).
QString SpecItemNumber(const QString& standard, int index);

// Writes every master table; false with the file's error.
bool Write(SqliteFile& db, const Plant& plant, PlantRandom& random);

}  // namespace PlantMasters
