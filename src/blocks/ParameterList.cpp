/*
 * Builds the parameter list window's rows from the table, keeps the sort state chosen by header
 * clicks, and works out the control rectangles in twips. FillParameterList gives rows of four
 * texts, and ListSort::apply then reorders them by one column, whose key is one less than the
 * clicked header's number.
 */
#include "blocks/ParameterList.h"

#include "model/ParamRecord.h"
#include "model/ParameterModel.h"
#include "model/ValueText.h"

#include <algorithm>

namespace vantrel::blocks {
namespace {

constexpr int kButtonWidth = 1335;
constexpr int kButtonHeight = 375;
constexpr int kTextHeight = 255;

}  // namespace

// 7 gives "  7" and 42 gives " 42"; a four-digit tag is not cut.
QString paddedTag(int tag) { return QString::number(tag).rightJustified(3, QLatin1Char(' ')); }

std::vector<QStringList> FillParameterList(const ParameterModel& model, ParameterView view)
{
    std::vector<QStringList> rows;
    for (int tag = 0; tag <= model.state().ParamsUB; ++tag) {
        const ParamRecord& r = model.record(tag);
        // The raw Value and Preset are compared, not their shown texts.
        if (view == ParameterView::Changed &&
            ((r.Attributes & AttrReadOnly) || r.Value == r.Preset || (tag >= TagClockFirst && tag <= TagClockLast)))
            continue;
        rows.push_back({paddedTag(tag), r.Name, FormatParameterValue(r.Preset, r.Attributes),
                        FormatParameterValue(r.Value, r.Attributes)});
    }
    return rows;
}

void ListSort::headerClicked(int column)
{
    // Header 1 gives key 0, the tag column.
    key_ = column - 1;
    // lastClicked_ starts at 0, so the first click on any column sorts ascending.
    if (column == lastClicked_)
        descending_ = !descending_;
    lastClicked_ = column;
}

void ListSort::apply(std::vector<QStringList>& rows) const
{
    if (!sorting())
        return;
    const int key = key_;
    const bool descending = descending_;
    // The sort is stable, so equal keys keep their previous order, which after filling is
    // ascending tag. Leading blanks make the padded tags sort as numbers up to three digits: "  9"
    // comes before " 10".
    std::stable_sort(rows.begin(), rows.end(), [key, descending](const QStringList& a, const QStringList& b) {
        const int c = QString::compare(a.value(key), b.value(key), Qt::CaseInsensitive);
        return descending ? c > 0 : c < 0;
    });
}

ParameterListLayout layoutParameterList(int width, int height, int listHeightBefore, int totalWidth, int optionWidth)
{
    ParameterListLayout l;
    // Margins are 120 on each side; a height of 6000 gives a list 5000 high, while 1000 or less
    // keeps listHeightBefore.
    l.list = {120, 120, width - 240, height > 1000 ? height - 1000 : listHeightBefore};
    l.close = {width - 1440, height - 480, kButtonWidth, kButtonHeight};
    l.refresh = {width - 2880, height - 480, kButtonWidth, kButtonHeight};
    l.print = {width - 4320, height - 480, kButtonWidth, kButtonHeight};
    l.total = {120, height - 735, totalWidth, kTextHeight};
    l.optionAll = {1200, height - 735, optionWidth, kTextHeight};
    l.optionChanged = {1200, height - 400, optionWidth, kTextHeight};
    return l;
}

}  // namespace vantrel::blocks
