// The parameter list window's logic: which rows each view lists, their texts, the sort that
// header clicks choose, and where the controls go for a given inner size.
#pragma once

#include "blocks/BlockTable.h"

#include <QStringList>

#include <vector>

namespace vantrel {
class ParameterModel;
}

namespace vantrel::blocks {

enum class ParameterView { All = 0, Changed = 1 };

// The tag padded with blanks on the left to three characters.
QString paddedTag(int tag);

// One row per listed tag in ascending order: the padded tag, the name, the preset and the value
// as shown. The changed view leaves out read-only parameters, the drive clock and every
// parameter whose value is its preset.
std::vector<QStringList> FillParameterList(const ParameterModel& model, ParameterView view);

// The header clicks' state: the same column again reverses the order, a new column keeps it
// and only changes the key. No sort until the first click.
class ListSort {
public:
    // column counts from 1.
    void headerClicked(int column);
    bool sorting() const { return key_ >= 0; }
    int key() const { return key_; }  // 0-based column
    bool descending() const { return descending_; }
    int lastClicked() const { return lastClicked_; }

    // Sorts rows by the shown texts of the key column: case-insensitive, by code point, stable.
    void apply(std::vector<QStringList>& rows) const;

private:
    int key_ = -1;
    bool descending_ = false;
    int lastClicked_ = 0;
};

// Where the controls go for the inner size W x H (twips). The list's height changes only while
// H is above 1000; otherwise it keeps the height it had.
struct ParameterListLayout {
    Rect list;
    Rect print;
    Rect refresh;
    Rect close;
    Rect total;
    Rect optionAll;
    Rect optionChanged;
};
ParameterListLayout layoutParameterList(int width, int height, int listHeightBefore, int totalWidth, int optionWidth);

inline constexpr int kParameterListWidth = 7680;
inline constexpr int kParameterListHeight = 6000;

}  // namespace vantrel::blocks
