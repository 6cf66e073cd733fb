// Two parameter sets side by side, tag by tag: a file, the presets, the program's live table or
// a drive, each as a parameter table with its own model routines. Headless (QtCore only): the
// command line prints the rows, the program's Compare window shows them.
#pragma once

#include "model/ParameterModel.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace vantrel::compare {

// One tag of the comparison. Callers read the fields they need by name, so a field added later
// (why a value cannot be applied, say) changes none of them.
struct CompareRow {
    int tag = 0;
    QString name;          // A's name; B's where A lacks the tag
    QString textA;         // the value as the program shows it; empty where A lacks the tag
    QString textB;
    std::int32_t rawA = 0;  // the raw values behind the texts; 0 where missing
    std::int32_t rawB = 0;
    bool missingOnA = false;
    bool missingOnB = false;
    bool differs = false;  // the raw values differ, or one side lacks the tag
    // Whether B's value can be written into the program, and if not why (CompareSession).
    bool applicable = false;
    QString reason;
};

enum class CompareRows { Differing, All };

// Every tag that either table has (0 to the higher ParamsUB), or only those that differ, in tag
// order; a differing drive model (tag 411) comes first, as it explains many of the others.
// Each side's texts come from its own table: its attributes and, for a parameter number, the
// name its own table gives the target.
std::vector<CompareRow> compareTables(const ParameterModel& a, const ParameterModel& b, CompareRows which);

// Whether any row differs.
bool anyDifference(const std::vector<CompareRow>& rows);

// A raw value of the tag as the program shows it: FormatParameterValue with the tag's
// attributes, and for a parameter number (a link or any tag choice) the target as the value
// editor lists it, "239 Run/Stop".
QString ShownValueText(const ParameterModel& model, int tag, std::int32_t value);

// The table holds exactly these records, as the program's table holds a file's rows once the
// file is open: its own limits, attributes, names and values.
void setTableRecords(ModelState& state, std::vector<ParamRecord> records);

}  // namespace vantrel::compare
