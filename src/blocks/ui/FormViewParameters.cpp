/*
 * Builds the parameter list window: a four-column tree of rows read from the model, two options
 * that pick every parameter or only the changed ones, a total, and Print, Refresh and Close
 * buttons. FillParameterList fetches the rows, the ListSort member reorders them and showRows puts
 * them into the tree. A header click only re-sorts the rows already held, with no new fetch.
 * Controls are placed in twips by layoutParameterList on each resize, and the MDI frame is set to
 * the design size on the first show only.
 */
#include "blocks/ui/FormViewParameters.h"

#include "model/ParameterModel.h"
#include "widgets/DialogLayout.h"
#include "widgets/Twips.h"
#include "widgets/WaitCursor.h"

#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTreeWidget>

#include <algorithm>

namespace vantrel::blocks {
namespace {

// Turns a layout rectangle given in twips into pixels, for setGeometry.
QRect pixels(const Rect& r) { return twips(r.left, r.top, r.width, r.height); }

// The reverse direction: the widget's pixel sizes go to the layout in twips.
int toTwips(int pixels) { return pixels * kTwipsPerPixel; }

}  // namespace

FormViewParameters::FormViewParameters(ParameterModel& model, int view, std::function<void()> print, QWidget* parent)
    : QWidget(parent), model_(model), print_(std::move(print))
{
    setObjectName(QStringLiteral("FormViewParameters"));
    setWindowTitle(QStringLiteral("View Parameters"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/vantrel.svg")));
    setFont(dialogFont(font()));

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("ListView"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSortingEnabled(false);  // the order is ours: a new column keeps the current order
    list_->setHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Name"), QStringLiteral("Preset"), QStringLiteral("Value")});
    list_->header()->setSectionsClickable(true);
    list_->header()->setStretchLastSection(false);
    // Column widths in twips (Tag 500, Name 4000, Preset and Value 1000 each), each converted to
    // pixels on its own.
    const int widths[] = {500, 4000, 1000, 1000};
    for (int c = 0; c < 4; ++c)
        list_->setColumnWidth(c, twips(0, 0, widths[c], 0).width());
    connect(list_->header(), &QHeaderView::sectionClicked, this, &FormViewParameters::headerClicked);

    optionAll_ = new QRadioButton(QStringLiteral("&All Parameters"), this);
    optionAll_->setObjectName(QStringLiteral("OptionView(0)"));
    optionChanged_ = new QRadioButton(QStringLiteral("Changed from &Default"), this);
    optionChanged_->setObjectName(QStringLiteral("OptionView(1)"));
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("LabelTotal"));
    printButton_ = new QPushButton(QStringLiteral("&Print"), this);
    printButton_->setObjectName(QStringLiteral("CommandPrint"));
    refresh_ = new QPushButton(QStringLiteral("&Refresh"), this);
    refresh_->setObjectName(QStringLiteral("CommandRefresh"));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("CommandClose"));
    for (QPushButton* b : {printButton_, refresh_, close_})
        b->setAutoDefault(false);

    (view == 1 ? optionChanged_ : optionAll_)->setChecked(true);
    // Checking an option that is already checked emits nothing, so load fills explicitly; only
    // the user's switch of view fills through the options.
    connect(optionAll_, &QRadioButton::clicked, this, &FormViewParameters::FillParameterList);
    connect(optionChanged_, &QRadioButton::clicked, this, &FormViewParameters::FillParameterList);
    connect(refresh_, &QPushButton::clicked, this, &FormViewParameters::FillParameterList);
    // Print runs the callback given at construction; with an empty callback the button does
    // nothing.
    connect(printButton_, &QPushButton::clicked, this, [this] {
        if (print_)
            print_();
    });
    // Inside an MDI frame the frame is closed, so no empty frame is left behind; without a frame
    // the widget closes itself.
    connect(close_, &QPushButton::clicked, this, [this] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });

    // The minimum comes from minimumSizeHint, so the user cannot shrink the window until controls
    // overlap; the first size is the design size.
    setMinimumSize(minimumSizeHint());
    resize(sizeHint());
    placeControls();
    FillParameterList();
}

QSize FormViewParameters::sizeHint() const { return twips(0, 0, kParameterListWidth, kParameterListHeight).size(); }

QSize FormViewParameters::minimumSizeHint() const
{
    // The smallest inner size at which no two controls overlap: the options end left of Print,
    // and the list keeps some height above the total.
    const int option = std::max(optionAll_->sizeHint().width(), optionChanged_->sizeHint().width());
    // Width is 1200 + 4320 twips plus the wider option's pixel width plus 2 pixels; height is 1000
    // + 255 = 1255 twips.
    const int width = twips(0, 0, 1200 + 4320, 0).width() + option + 2;
    const int height = twips(0, 0, 0, 1000 + 255).height();
    return {width, height};
}

void FormViewParameters::FillParameterList()
{
    // The wait cursor lives as long as this local, so it is reset when the function returns,
    // including after the list is shown.
    const WaitCursor hourglass;
    // The view follows whichever option is checked now, so Refresh reloads the view on screen.
    rows_ = blocks::FillParameterList(model_, optionChanged_->isChecked() ? ParameterView::Changed : ParameterView::All);
    // The current sort is applied again, so a refresh or a switch of view keeps the order the user
    // chose.
    sort_.apply(rows_);
    showRows();
}

void FormViewParameters::showRows()
{
    // clear deletes the old items; the new ones go in with a single addTopLevelItems call rather
    // than one call per row.
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows_.size()));
    for (const QStringList& row : rows_)
        items.push_back(new QTreeWidgetItem(row));
    list_->addTopLevelItems(items);
    total_->setText(QStringLiteral("Total: ") + QString::number(rows_.size()));
    total_->adjustSize();
    // No arrow is shown until a sort is set; before the first header click the rows keep the order
    // they were fetched in.
    if (sort_.sorting()) {
        list_->header()->setSortIndicatorShown(true);
        list_->header()->setSortIndicator(sort_.key(), sort_.descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

void FormViewParameters::headerClicked(int section)
{
    // The click is passed on one higher than the section index, so the Tag column, section 0,
    // reaches ListSort as 1.
    sort_.headerClicked(section + 1);
    // Only the held rows are reordered: the values stay as they were at the last fill.
    sort_.apply(rows_);
    showRows();
}

// Returns the rows in the order shown; the optional always holds a value here.
std::optional<ListingRowList> FormViewParameters::shownParameterRows() const { return rows_; }

void FormViewParameters::placeControls()
{
    // A minimised frame leaves the widget tiny, and laying out at that size would crush the
    // controls; the resize on restore lays them out again.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->isMinimized())
        return;
    const int option = std::max(optionAll_->sizeHint().width(), optionChanged_->sizeHint().width());
    // All sizes go to the layout in twips, including the list's current height and the total's
    // text width.
    const ParameterListLayout l = layoutParameterList(toTwips(width()), toTwips(height()), toTwips(list_->height()),
                                                      toTwips(total_->sizeHint().width()), toTwips(option));
    list_->setGeometry(pixels(l.list));
    printButton_->setGeometry(pixels(l.print));
    refresh_->setGeometry(pixels(l.refresh));
    close_->setGeometry(pixels(l.close));
    // The total is only moved, so it keeps the size adjustSize gave it for its text.
    total_->move(pixels(l.total).topLeft());
    optionAll_->setGeometry(pixels(l.optionAll));
    optionChanged_->setGeometry(pixels(l.optionChanged));
}

void FormViewParameters::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void FormViewParameters::showEvent(QShowEvent* event)
{
    // The MDI frame starts at the window's design size, once.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sized_) {
        sized_ = true;
        sub->resize(sub->sizeHint());
    }
    QWidget::showEvent(event);
}

}  // namespace vantrel::blocks
