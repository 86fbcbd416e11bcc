#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

#include "work_copy.h"

class ColumnId;
class MainWindows;
class Office;
class Timings;
class RunningJobScreen;
class InspectionScreen;

// Works the terminal's real screens on a plant as an operator does, timing every action (see the README's list
// of what each timed action covers). New work orders are issued for the day as the office issues them, so every
// repetition starts, counts and ends a job of its own.
class BenchRun {
  public:
    BenchRun(const WorkCopy& plant, Office& office, Timings& timings, const QDate& today);
    ~BenchRun();

    // Every action `pressReps` times on the press line; those that depend on the product's materials also
    // `assemblyReps` times on the assembly line. False when the screens could not be worked.
    bool timedActions(int pressReps, int assemblyReps);

    // Whole job loops on the press line; `report` gets the loop number after every loop.
    bool jobLoops(int loops, const std::function<void(int loop)>& report);

  private:
    void jobRound(const BenchLine& line, bool allActions, bool record);
    void listRound(const BenchLine& line, bool record);
    void measure(const QString& action, bool record, const std::function<void()>& touch);
    void touchOrderRow(const QString& seq);
    bool selectOrderRow(ColumnId column, const QString& value);
    void clickProcessButton(const QString& processCode);
    void clickEquipmentButton(const QString& equipmentCode);
    void enterFirstValue(InspectionScreen* screen);
    void saveInspection(RunningJobScreen* job);
    std::optional<QString> issueOrder(const BenchLine& line);

    WorkCopy plant_;
    Office& office_;
    Timings& timings_;
    QDate today_;
    std::unique_ptr<MainWindows> windows_;
    bool broken_ = false;
};
