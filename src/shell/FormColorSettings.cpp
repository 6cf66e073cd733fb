#include "shell/FormColorSettings.h"

#include "model/ui/ColorRefQt.h"
#include "widgets/DialogLayout.h"
#include "widgets/FixedFrame.h"
#include "widgets/Twips.h"

#include <QColorDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace vantrel {
namespace {

// Each label's design width; every label ends at 2295 twips, 105 before the swatches.
struct Row {
    const char* label;
    int width;
};
const Row kRows[ColorSettingsPresenter::kSwatchCount] = {
    {"Read/Write Parameters", 1935},
    {"ICR-Read/Write Parameters", 2175},
    {"ICR-Read Only Parameters", 1935},
    {"Read Only Parameters", 1935},
    {"Linked Destination Parameters", 2175},
};

// Room around a swatch for the focus mark, in pixels: the mark stands on the dialog's own
// background, where it shows whatever the swatch's colour.
constexpr int kMarkRoom = 3;

// A swatch: its colour (the palette's button colour) in the designed square, and around it the
// style's focus mark while it has the keyboard. It is a push button, so Space (and Return, as
// the focused button of a dialog) opens the colour chooser.
class Swatch : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect().marginsRemoved(QMargins(kMarkRoom, kMarkRoom, kMarkRoom, kMarkRoom)),
                         palette().color(QPalette::Button));
        if (!hasFocus())
            return;
        // Twice over, one inside the other: the style's mark is a hairline, too faint alone
        // around a square this small.
        QStyleOptionFocusRect mark;
        mark.initFrom(this);
        mark.backgroundColor = palette().color(QPalette::Window);
        for (const int inset : {0, 1}) {
            mark.rect = rect().marginsRemoved(QMargins(inset, inset, inset, inset));
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &mark, &painter, this);
        }
    }
};

}  // namespace

const QString FormColorSettings::kHelpTopic = QStringLiteral("Color Settings.htm");

FormColorSettings::FormColorSettings(ModelState& state, QWidget* parent, ShowHelp help,
                                     ColorSettingsPresenter::Picker picker)
    : QDialog(parent),
      presenter_(state,
                 picker ? std::move(picker)
                        : ColorSettingsPresenter::Picker([this](std::int32_t initial) -> std::optional<std::int32_t> {
                              const QColor chosen = QColorDialog::getColor(qColorFromColorRef(initial), this);
                              if (!chosen.isValid())
                                  return std::nullopt;
                              return colorRefFromQColor(chosen);
                          })),
      help_(std::move(help))
{
    useFixedFrame(*this);
    setObjectName(QStringLiteral("FormColorSettings"));
    setWindowTitle(QStringLiteral("Color Settings"));
    // The design gives each caption a label ending 105 twips before its swatch, drawn for a
    // font that is not the one here: a caption wider than its label takes the room it needs to
    // the left, and when the widest one would come nearer than 120 twips to the left edge,
    // swatches, buttons and window move right by the difference. A caption taller than the
    // design's 360 twips between rows moves the rows apart, as far as its font needs.
    std::array<QLabel*, ColorSettingsPresenter::kSwatchCount> labels{};
    int widest = 0;
    int rowPitch = pixelsFromTwips(360);
    for (int i = 0; i < ColorSettingsPresenter::kSwatchCount; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kRows[i].label), this);
        label->setObjectName(QStringLiteral("LabelTypes(%1)").arg(i));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->ensurePolished();  // measured in the font it will show, a desktop's label font included
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(label->text()));
        rowPitch = std::max(rowPitch, label->fontMetrics().height());
        labels[static_cast<std::size_t>(i)] = label;
    }
    const int labelsEnd = pixelsFromTwips(2295);
    const int shift = std::max(0, pixelsFromTwips(120) + widest - labelsEnd);

    int lowest = 0;
    for (int i = 0; i < ColorSettingsPresenter::kSwatchCount; ++i) {
        QLabel* label = labels[static_cast<std::size_t>(i)];
        const QRect swatchPlace = twips(2400, 360, 255, 255).translated(shift, rowPitch * i);
        // Centred on its swatch, as high as the font needs.
        const QFontMetrics fm = label->fontMetrics();
        const int width = std::max(pixelsFromTwips(kRows[i].width), fm.horizontalAdvance(label->text()));
        const int height = std::max(pixelsFromTwips(255), fm.height());
        label->setGeometry(labelsEnd + shift - width, swatchPlace.center().y() - (height - 1) / 2, width, height);
        lowest = std::max(lowest, label->geometry().bottom());

        // The swatch is its own click target, with room around it for its focus mark.
        auto* swatch = new Swatch(this);
        swatch->setObjectName(QStringLiteral("Shape1(%1)").arg(i));
        swatch->setGeometry(swatchPlace.marginsAdded(QMargins(kMarkRoom, kMarkRoom, kMarkRoom, kMarkRoom)));
        connect(swatch, &QPushButton::clicked, this, [this, i] {
            presenter_.chooseColor(i);
            showSwatches();
        });
        swatches_[static_cast<std::size_t>(i)] = swatch;
        lowest = std::max(lowest, swatch->geometry().bottom());
    }

    auto button = [this, shift](const char* name, const char* caption, int top, const char* tip) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(twips(2880, top, 1335, 375).translated(shift, 0));
        if (tip)
            b->setToolTip(QString::fromLatin1(tip));
        return b;
    };
    QPushButton* ok = button("CommandOK", "OK", 120, "Apply Current Colors and Close");
    QPushButton* cancel = button("CommandCancel", "Cancel", 600, "Cancel Current Colors");
    apply_ = button("CommandApply", "&Apply", 1080, "Apply Current Colors");
    QPushButton* defaults = button("CommandDefault", "&Default", 1560, "Set Colors to Default");
    QPushButton* helpButton = button("CommandHelp", "Help", 2040, nullptr);
    ok->setDefault(true);
    // The window keeps the design's margin below the buttons, or below the rows where a tall
    // font takes those lower.
    const int designHeight = pixelsFromTwips(2550);
    const int margin = designHeight - 1 - helpButton->geometry().bottom();
    fitButtonHeights({ok, cancel, apply_, defaults, helpButton});
    lowest = std::max(lowest, helpButton->geometry().bottom());
    setFixedSize(pixelsFromTwips(4380) + shift, std::max(designHeight, lowest + 1 + margin));

    connect(ok, &QPushButton::clicked, this, [this] {
        presenter_.apply();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, [this] {
        presenter_.apply();
        showSwatches();
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        presenter_.setDefaults();
        showSwatches();
    });
    connect(helpButton, &QPushButton::clicked, this, &FormColorSettings::showHelp);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &FormColorSettings::showHelp);

    showSwatches();
}

void FormColorSettings::showSwatches()
{
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        QPalette palette = swatches_[i]->palette();
        palette.setColor(QPalette::Button, qColorFromColorRef(presenter_.swatch(static_cast<int>(i))));
        swatches_[i]->setPalette(palette);
    }
    apply_->setEnabled(presenter_.applyEnabled());
}

void FormColorSettings::showHelp()
{
    if (help_)
        help_(this, kHelpTopic);
}

}  // namespace vantrel
