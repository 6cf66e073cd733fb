// The Change Journal window (Tools > Change Journal...): a child of the work area that lists the
// journal's entries newest first, grouped by action, each with the value before, the value sent
// and the drive's answer; filtered by drive, time range, tags and source. Take Back (the
// selected entries, or their whole actions) and Back To (every change to the program's drive
// after a time) build the plan with TakeBack and hand it to the Compare window, which compares
// the drive with it and applies it. Export writes every entry the filter matches as the command
// line's CSV; File > Print (and Print here) prints them with the listing's page layout.
#pragma once

#include "journal/TakeBack.h"
#include "model/ListingRows.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vantrel {
class HelpSeam;
class ParameterModel;
}

namespace vantrel::journal {

class JournalTableModel;

struct ChangeJournalHooks {
    // Shows the plan in the Compare window; source is who writes when it is applied.
    std::function<void(const TakeBackPlan& plan, const QString& source)> showPlan;
    // File > Print with this window the current one.
    std::function<void()> print;
    // The CSV file to export to; nothing when the user cancels. Unset: the export dialog.
    std::function<std::optional<QString>()> pickExportFile;
    // The port the program's drive is on, as typed.
    std::function<QString()> port;
};

class FormChangeJournal : public QWidget, public ShownParameterRows {
    Q_OBJECT
public:
    // store may be null (the journal could not be opened): openError says why.
    FormChangeJournal(ParameterModel& model, JournalStore* store, HelpSeam* help, ChangeJournalHooks hooks,
                      QString openError = {}, QWidget* parent = nullptr);
    ~FormChangeJournal() override;

    QSize sizeHint() const override;

    JournalTableModel* entries() const { return table_; }
    QTableView* view() const { return view_; }

    // Reads the first page again with the filter as typed; false (and a note) when a field
    // does not parse.
    bool applyFilter();
    void takeBack(bool wholeActions);
    void backTo();
    void exportEntries();

    std::optional<ListingRowList> shownParameterRows() const override;
    QStringList shownHeadings() const override;
    QStringList shownSources() const override;
    QString shownTitle() const override;

private:
    void showPlan(const TakeBackPlan& plan, const QString& source);
    void say(const QString& text);
    void message(const QString& text);
    void updateButtons();
    QString filterText() const;

    ParameterModel& model_;
    JournalStore* store_;
    ChangeJournalHooks hooks_;
    QString openError_;
    JournalTableModel* table_ = nullptr;

    QComboBox* drive_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QLineEdit* tags_ = nullptr;
    QLineEdit* source_ = nullptr;
    QLabel* note_ = nullptr;
    QTableView* view_ = nullptr;
    QPushButton* takeBack_ = nullptr;
    QPushButton* takeBackActions_ = nullptr;
    QLineEdit* backToTime_ = nullptr;
    QPushButton* backTo_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace vantrel::journal
