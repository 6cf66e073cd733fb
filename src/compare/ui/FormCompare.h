// The Compare window: a child of the work area that shows two sources side by side, the rows
// that differ (or all), each with why it cannot be applied, and applies the checked rows.
#pragma once

#include "compare/CompareSession.h"
#include "model/ListingRows.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <set>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantrel {
class HelpSeam;
class OnlineController;
}

namespace vantrel::compare {

struct CompareWindowHooks {
    // The parameter file to compare with; nothing when the user cancels.
    std::function<std::optional<QString>()> pickFile;
    // The CSV file to export to; nothing when the user cancels. Unset: the export dialog.
    std::function<std::optional<QString>()> pickExportFile;
};

class FormCompare : public QWidget, public ShownParameterRows {
    Q_OBJECT
public:
    FormCompare(ParameterModel& model, OnlineController* online, HelpSeam* help, CompareWindowHooks hooks,
                QWidget* parent = nullptr);
    ~FormCompare() override;

    std::optional<ListingRowList> shownParameterRows() const override;
    QStringList shownHeadings() const override;
    QStringList shownSources() const override;
    QString shownTitle() const override;

    QSize sizeHint() const override;

    const CompareSession& session() const { return session_; }
    QTreeWidget* list() const { return list_; }
    // The tags checked now.
    const std::set<int>& checkedTags() const { return checked_; }

    // What the window does on opening: asks for the second file, then compares (online: reads
    // the drive first). Runs once the window is on screen.
    void start();
    // Instead of start: the program compared with a plan (a take-back), read first online.
    void compareWithPlan(ComparePlan plan);
    void refresh();
    void applyChecked();
    void exportRows();
    // On the main window's tick: the rows follow a change of the program's side, or say they
    // are out of date where that needs a read of the drive.
    void followProgram();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sourceChosen(int side, int index);
    void showRows();
    void showNotes();
    void headerClicked(int section);
    void itemChanged(QTreeWidgetItem* item, int column);
    void setAllChecks(bool check);
    void fillItem(QTreeWidgetItem* item, const CompareRow& row) const;
    void fitReasonColumn();
    QStringList captions() const;
    QString sideText(int side) const;

    ParameterModel& model_;
    OnlineController* online_;
    CompareSession session_;
    CompareWindowHooks hooks_;
    CompareViewOptions view_;
    std::vector<int> shown_;
    std::set<int> checked_;
    bool filling_ = false;
    bool busy_ = false;  // a read, a write or a question runs: the tick leaves the rows alone

    QComboBox* sources_[2] = {nullptr, nullptr};
    QLabel* notes_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QCheckBox* allRows_ = nullptr;
    QLabel* count_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* checkAll_ = nullptr;
    QPushButton* clearAll_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace vantrel::compare
