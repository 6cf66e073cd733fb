#include "blocks/ui/BlockWindow.h"

#include "blocks/ui/DiagramCanvas.h"
#include "blocks/ui/ValueBox.h"
#include "help/HelpSeam.h"
#include "help/ui/HelpKey.h"
#include "model/ParameterModel.h"
#include "model/ui/ColorRefQt.h"
#include "widgets/DialogLayout.h"
#include "widgets/FixedMdiFrame.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace vantrel::blocks {
namespace {

QString buttonCaption(ButtonKind kind)
{
    switch (kind) {
    case ButtonKind::Close: return QStringLiteral("Close");
    case ButtonKind::Help: return QStringLiteral("Help");
    case ButtonKind::IOTutorel: return QStringLiteral("I/O Tutorel...");
    }
    return {};
}

const char* buttonName(ButtonKind kind)
{
    switch (kind) {
    case ButtonKind::Close: return "CommandClose";
    case ButtonKind::Help: return "CommandHelp";
    case ButtonKind::IOTutorel: return "CommandIOTutorel";
    }
    return "";
}

// Where a caption's label stands: as high as its text, centred on the table's rectangle. The
// label is opaque (it covers the end of a line drawn toward it), so it hides nothing above or
// below its text.
QRect textBand(const QLabel* label, const QRect& area, int left, int width)
{
    const int height = label->fontMetrics().height();
    return {left, area.top() + (area.height() - height) / 2, width, height};
}

}  // namespace

BlockWindow::BlockWindow(ParameterModel& model, const WindowSpec& spec, int instance, BlockWindowServices services,
                         QWidget* parent)
    : QWidget(parent), model_(model, spec, instance), services_(std::move(services))
{
    setObjectName(QString::fromUtf8(spec.form));
    setWindowTitle(model_.caption());
    setWindowIcon(QIcon(QStringLiteral(":/icons/vantrel.svg")));
    setFont(dialogFont(font()));
    setFixedSize(twips(0, 0, spec.clientWidth, spec.clientHeight).size());
    buildControls();
    if (services_.help)
        installHelpKey(this, QString::fromUtf8(spec.topic), *services_.help);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerUpdateScreen"));
    timer_->setInterval(spec.intervalMs);
    connect(timer_, &QTimer::timeout, this, &BlockWindow::refresh);
    timer_->start();
}

BlockWindow::~BlockWindow() { model_.unload(); }

void BlockWindow::buildControls()
{
    const WindowSpec& s = spec();
    canvas_ = new DiagramCanvas(s, model_.instance(), this);
    canvas_->setObjectName(QStringLiteral("Diagram"));
    canvas_->setLines(model_.lines());
    connect(canvas_, &DiagramCanvas::targetPressed, this, [this](const char* frame) { model_.clickTarget(frame, false); });
    connect(canvas_, &DiagramCanvas::targetDoubleClicked, this,
            [this](const char* frame) { model_.clickTarget(frame, true); });

    struct Placed {
        int row;
        int tabIndex;
    };
    std::vector<Placed> order;
    std::vector<BoxFit> fits;
    for (int k = 0; k < model_.rowCount(); ++k) {
        auto* label = new QLabel(model_.rowCaption(k), this);
        auto* box = new ValueBox(this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(k));
        box->setObjectName(QStringLiteral("Text1(%1)").arg(k));
        label->setToolTip(model_.rowCaptionTooltip(k));
        // A caption is opaque: where its number prefix makes it longer than the design's, it
        // covers the end of a line drawn toward it instead of being crossed by it.
        label->setAutoFillBackground(true);
        Rect boxRect;
        int tabIndex = -1;
        bool captionAbove = true;
        if (model_.isLinkRow(k)) {
            boxRect = s.link->box;
            placeCentred(label, s.link->label);
        } else {
            const RowSpec& row = s.rows[static_cast<std::size_t>(k)];
            boxRect = row.box;
            tabIndex = row.tabIndex;
            captionAbove = row.placement == LabelPlacement::CentredAbove;
            if (captionAbove) {
                placeCentred(label, row.label);
            } else {
                placeRightAligned(label, row.label);
            }
        }
        box->setGeometry(twips(boxRect.left, boxRect.top, boxRect.width, boxRect.height));
        connect(box, &ValueBox::activated, this, [this, k] { model_.activateRow(k); });
        box->setTagSource([this, k] { return model_.rowTag(k); });
        labels_.push_back(label);
        boxes_.push_back(box);
        order.push_back({k, tabIndex});
        fits.push_back({boxRect, captionAbove, box->widthToShow(model_.rowValueTexts(k))});
    }
    fitValueBoxes(fits);

    for (const ButtonSpec& b : s.buttons) {
        auto* button = new QPushButton(buttonCaption(b.kind), this);
        button->setObjectName(QString::fromLatin1(buttonName(b.kind)));
        button->setGeometry(twips(b.rect.left, b.rect.top, b.rect.width, b.rect.height));
        button->setAutoDefault(false);
        switch (b.kind) {
        case ButtonKind::Close: connect(button, &QPushButton::clicked, this, &BlockWindow::closeWindow); break;
        case ButtonKind::Help: connect(button, &QPushButton::clicked, this, &BlockWindow::showHelp); break;
        case ButtonKind::IOTutorel:
            button->setToolTip(QStringLiteral("Start I/O Tutorel"));
            connect(button, &QPushButton::clicked, this, &BlockWindow::runIOTutorel);
            break;
        }
        buttons_.emplace_back(b.kind, button);
    }
    updateIOTutorel();

    // Tab order: the rows in the table's order (a row's own Tab place where the table gives
    // one), then the buttons. Not by height: a window's columns are then visited one by one.
    std::stable_sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) {
        return (a.tabIndex >= 0 ? a.tabIndex : a.row) < (b.tabIndex >= 0 ? b.tabIndex : b.row);
    });
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* next) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (const Placed& p : order)
        chain(boxes_[static_cast<std::size_t>(p.row)]);
    for (const auto& [kind, button] : buttons_)
        chain(button);
}

void BlockWindow::fitValueBoxes(const std::vector<BoxFit>& fits)
{
    // Wider than the table where the widest text of its parameter needs it, and no more: a box
    // with its caption at its left keeps its left edge, one under its caption stays centred under
    // it, either as far as the window's edge lets it. (A whole column grown to its widest box
    // would run some boxes into the drawing beside them.)
    std::vector<std::pair<Rect, QRect>> placed;
    for (std::size_t k = 0; k < fits.size(); ++k) {
        const BoxFit& fit = fits[k];
        QRect geometry = boxes_[k]->geometry();
        if (const int grow = fit.width - geometry.width(); grow > 0) {
            geometry.adjust(fit.captionAbove ? -grow / 2 : 0, 0, fit.captionAbove ? grow - grow / 2 : grow, 0);
            geometry.moveLeft(std::clamp(geometry.left(), 0, std::max(0, width() - geometry.width())));
            boxes_[k]->setGeometry(geometry);
        }
        placed.emplace_back(fit.table, geometry);
    }
    canvas_->setValueBoxes(std::move(placed));
}

void BlockWindow::placeRightAligned(QLabel* label, const Rect& rect)
{
    // Sized to its text and anchored at its right edge, so a longer caption grows to the left;
    // one that would then start left of the window starts at its edge, keeps its whole text and
    // ends nearer its box, as far from it as the room allows.
    const QRect area = twips(rect.left, rect.top, rect.width, rect.height);
    const int width = label->fontMetrics().horizontalAdvance(label->text()) + 2;
    const int left = area.right() + 1 - width;
    label->setAlignment((left < 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    label->setGeometry(textBand(label, area, std::max(0, left), width));
}

void BlockWindow::placeCentred(QLabel* label, const Rect& rect)
{
    // The table's rectangle, widened about its centre (within the window) when a link caption
    // is wider than it.
    const QRect area = twips(rect.left, rect.top, rect.width, rect.height);
    const int width = std::min(std::max(area.width(), label->fontMetrics().horizontalAdvance(label->text()) + 2),
                               this->width());
    const int left = std::clamp(area.center().x() + 1 - width / 2, 0, this->width() - width);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // A fixed size: a new link caption then asks the MDI frame for no new layout.
    const QRect band = textBand(label, area, left, width);
    label->setFixedSize(band.size());
    label->move(band.topLeft());
}

QPushButton* BlockWindow::button(ButtonKind kind) const
{
    for (const auto& [k, b] : buttons_)
        if (k == kind)
            return b;
    return nullptr;
}

void BlockWindow::refresh()
{
    const TickView& view = model_.tick();
    // Every property follows the tick; a widget is only touched where it changes, which spares
    // the repaints of unchanged rows.
    const std::vector<std::int32_t>& colors = model_.model().state().Colors;
    for (int k = 0; k < rowCount() && k < static_cast<int>(view.rows.size()); ++k) {
        const RowView& row = view.rows[static_cast<std::size_t>(k)];
        ValueBox* box = boxes_[static_cast<std::size_t>(k)];
        if (box->text() != row.text)
            box->setText(row.text);
        if (box->toolTip() != row.tooltip)
            box->setToolTip(row.tooltip);
        if (row.colorIndex >= 0 && row.colorIndex < static_cast<int>(colors.size())) {
            const QColor color = qColorFromColorRef(colors[static_cast<std::size_t>(row.colorIndex)]);
            if (box->palette().color(QPalette::Text) != color) {
                QPalette palette = box->palette();
                palette.setColor(QPalette::Text, color);
                box->setPalette(palette);
            }
        }
        box->setEnabled(row.enabled);
        labels_[static_cast<std::size_t>(k)]->setEnabled(row.enabled);
    }
    if (spec().link) {
        QLabel* target = labels_.back();
        if (target->text() != view.linkCaption) {
            target->setText(view.linkCaption);
            placeCentred(target, spec().link->label);
        }
        if (target->toolTip() != view.linkTooltip)
            target->setToolTip(view.linkTooltip);
    }
    canvas_->setLines(view.moved);
    canvas_->setHidden(view.hidden);
    canvas_->setOverrides(view.widths, view.texts);
    emit refreshed();
}

void BlockWindow::showHelp()
{
    if (services_.help)
        services_.help->showTopic(this, QString::fromUtf8(spec().topic));
}

void BlockWindow::updateIOTutorel()
{
    if (QPushButton* b = button(ButtonKind::IOTutorel))
        b->setEnabled(services_.ioTutorelAvailable && services_.ioTutorelAvailable());
}

void BlockWindow::runIOTutorel()
{
    if (!services_.ioTutorelAvailable || !services_.ioTutorelAvailable() || !services_.runIOTutorel)
        return;
    model_.applyIoArgs();
    services_.runIOTutorel();
}

void BlockWindow::closeWindow()
{
    closeMdiFrameOf(this);
}

void BlockWindow::showEvent(QShowEvent* event)
{
    fitMdiFrameToClient(this);
    QWidget::showEvent(event);
}

void BlockWindow::closeEvent(QCloseEvent* event)
{
    timer_->stop();
    model_.unload();
    event->accept();
}

QMdiSubWindow* BlockWindow::wrapInSubWindow()
{
    return wrapInFixedMdiFrame(this, spec().minimizeButton);
}

}  // namespace vantrel::blocks
