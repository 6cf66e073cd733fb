#include "shell/FormColorSettings.h"

#include "model/ui/ColorRefQt.h"
#include "shell/DialogLayout.h"
#include "shell/Settings.h"

#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace vantrel {
namespace {

struct Row {
    const char* label;
    int left;
    int width;
};
const Row kRows[ColorSettingsPresenter::kSwatchCount] = {
    {"Read/Write Parameters", 360, 1935},
    {"ICR-Read/Write Parameters", 120, 2175},
    {"ICR-Read Only Parameters", 360, 1935},
    {"Read Only Parameters", 360, 1935},
    {"Linked Destination Parameters", 120, 2175},
};

}  // namespace

const QString FormColorSettings::kHelpTopic = QStringLiteral("Color Settings.htm");

FormColorSettings::FormColorSettings(ModelState& state, QWidget* parent, ShowHelp help,
                                     ColorSettingsPresenter::Picker picker)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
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
    setObjectName(QStringLiteral("FormColorSettings"));
    setWindowTitle(QStringLiteral("Color Settings"));
    const QRect client = twips(0, 0, 4380, 2550);
    setFixedSize(client.size());

    for (int i = 0; i < ColorSettingsPresenter::kSwatchCount; ++i) {
        const int top = 360 + 360 * i;
        auto* label = new QLabel(QString::fromLatin1(kRows[i].label), this);
        label->setObjectName(QStringLiteral("LabelTypes(%1)").arg(i));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(twips(kRows[i].left, top, kRows[i].width, 255));

        // The swatch is its own click target; a flat button never shows a focus frame of its own.
        auto* swatch = new QPushButton(this);
        swatch->setObjectName(QStringLiteral("Shape1(%1)").arg(i));
        swatch->setFlat(true);
        swatch->setAutoFillBackground(true);
        swatch->setGeometry(twips(2400, top, 255, 255));
        connect(swatch, &QPushButton::clicked, this, [this, i] {
            presenter_.chooseColor(i);
            showSwatches();
        });
        swatches_[static_cast<std::size_t>(i)] = swatch;
    }

    auto button = [this](const char* name, const char* caption, int top, const char* tip) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(twips(2880, top, 1335, 375));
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
