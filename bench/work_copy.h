#pragma once

#include <QDate>
#include <QString>
#include <optional>

// One of the bench terminal's lines: a machine, its process and the product the bench runs on it.
struct BenchLine {
    QString label;  // "press" or "assembly"
    QString equipment;
    QString process;
    QString product;
    int materials = 0;
};

// The copy of a generated plant that one benchmark run works on, so that every run starts from the same plant:
// given the day's work orders when the plant was generated on an earlier day, and the bench terminal's machines
// given this computer's address, which the terminal looks its machines up by.
struct WorkCopy {
    QString file;
    BenchLine press;     // the press product with the fewest materials
    BenchLine assembly;  // the product with the most materials
};

std::optional<WorkCopy> PrepareWorkCopy(const QString& plantFile, const QString& workFile, const QDate& today,
                                        const QString& terminalAddress, QString* error);
void RemoveDatabaseFiles(const QString& file);
