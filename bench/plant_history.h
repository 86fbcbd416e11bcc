#pragma once

#include <QDate>
#include <QString>

#include "plant_generator.h"
#include "plant_masters.h"

// Years of shop-floor history: a work order per machine, shift and product run on every working day, their jobs
// with defects and downtime, the stock ledger of every material (bought lots received and drawn oldest first,
// made parts received from their jobs), the lot genealogy and the inspections.
namespace PlantHistory {

bool Write(SqliteFile& db, const PlantMasters::Plant& plant, const QDate& first, const QDate& today,
           PlantRandom& random, PlantCounts* counts, QString* error);

}  // namespace PlantHistory
