// The parameter list ("View Parameters"): a snapshot of every parameter or of the changed ones,
// sorted by header clicks, printed through the main window's print command.
#pragma once

#include "blocks/ParameterList.h"
#include "model/ListingRows.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace vantrel {
class ParameterModel;
}

namespace vantrel::blocks {

class FormViewParameters : public QWidget, public ShownParameterRows {
    Q_OBJECT
public:
    // Fills the view that the menu asked for (0 every parameter, 1 the changed ones).
    FormViewParameters(ParameterModel& model, int view, std::function<void()> print, QWidget* parent = nullptr);

    std::optional<ListingRowList> shownParameterRows() const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QTreeWidget* list() const { return list_; }
    // Rebuilds the rows from the table, under the wait cursor, keeping the sort.
    void FillParameterList();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void headerClicked(int section);
    void showRows();
    void placeControls();

    ParameterModel& model_;
    std::function<void()> print_;
    ListSort sort_;
    std::vector<QStringList> rows_;
    QTreeWidget* list_ = nullptr;
    QRadioButton* optionAll_ = nullptr;
    QRadioButton* optionChanged_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* close_ = nullptr;
    bool sized_ = false;
};

}  // namespace vantrel::blocks
