// Every value box of every block window against the widest text its parameter can show, at the
// default fonts: every name of its list, every drive model name, its number texts at the limits
// with their units, each written by the program's own value-text routine.
#include "CustomSlotStoreFake.h"
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/DiagramCanvas.h"
#include "blocks/ui/FormCustom.h"
#include "blocks/ui/ValueBox.h"
#include "blocks/windows/BlockWindows.h"
#include "model/ModelFixture.h"
#include "model/StringTables.h"
#include "model/ValueText.h"
#include "support/presets_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionFrame>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using namespace blocks;

// Every text the parameter can show: its list's names or the model names where it has them,
// and its value at either limit.
QStringList textsOf(const ParamRecord& r)
{
    QStringList texts;
    const int type = displayTypeOf(r.Attributes);
    if (IsEnumeratedDisplayType(type))
        for (int v = 0; v < EnumValueCount; ++v)
            texts += FormatParameterValue(v, r.Attributes);
    if (type == DisplayTypeModel)
        for (int code = 0; code < ModelCodeCount; ++code)
            texts += FormatParameterValue(code, r.Attributes);
    texts += FormatParameterValue(r.Min, r.Attributes);
    texts += FormatParameterValue(r.Max, r.Attributes);
    return texts;
}

// The room a line edit gives its text, as QLineEdit lays it out: the style's contents rectangle
// inside its frame, less its text margins and the two pixels it keeps clear on either side.
int textRoom(const QLineEdit& box)
{
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    constexpr int kLineEditMargin = 2;
    return contents.marginsRemoved(box.textMargins()).width() - 2 * kLineEditMargin;
}

// The width QLineEdit needs to show the text whole, without scrolling it: its advance, the
// cursor's pixel after it and the font's overhang at either end.
int textNeed(const QLineEdit& box, const QString& text)
{
    const QFontMetrics fm = box.fontMetrics();
    return fm.horizontalAdvance(text) + 1 + std::max(0, -fm.minLeftBearing()) + std::max(0, -fm.minRightBearing());
}

struct Widest {
    QString text;
    int need = 0;
};

Widest widestOf(const QLineEdit& box, const QStringList& texts)
{
    Widest widest;
    for (const QString& text : texts)
        if (const int need = textNeed(box, text); need > widest.need)
            widest = {text, need};
    return widest;
}

struct ValueBoxFit : ::testing::Test, ModelFixture {
    ValueBoxFit() { start(shippedPresets()); }

    QStringList textsOfTag(int tag) const { return model.hasTag(tag) ? textsOf(model.record(tag)) : QStringList(); }

    // What a link row can show: the parameters its source may name, between the source's limits.
    QStringList linkTargetTexts(int source) const
    {
        QStringList texts;
        if (!model.hasTag(source))
            return texts;
        for (int target = model.record(source).Min; target <= model.record(source).Max; ++target)
            texts += textsOfTag(target);
        return texts;
    }

    void expectFits(const QString& window, const QString& row, const QLineEdit& box, const QStringList& texts)
    {
        const Widest widest = widestOf(box, texts);
        const int room = textRoom(box);
        EXPECT_LE(widest.need, room) << window.toStdString() << ", " << row.toStdString() << ": \""
                                     << widest.text.toStdString() << "\" needs " << widest.need << " px, the box gives "
                                     << room;
    }
};

TEST_F(ValueBoxFit, EveryBoxOfEveryBlockWindowShowsTheWidestTextOfItsParameter)
{
    for (const WindowSpec* spec : allWindowSpecs()) {
        for (int instance = spec->firstInstance; instance <= spec->lastInstance; ++instance) {
            BlockWindow w(model, *spec, instance, BlockWindowServices{});
            for (int k = 0; k < w.rowCount(); ++k) {
                const QStringList texts = w.model().isLinkRow(k) ? linkTargetTexts(w.model().rowTag(0))
                                                                 : textsOfTag(w.model().rowTag(k));
                expectFits(w.windowTitle(), w.rowLabel(k)->text(), *w.valueBox(k), texts);
                // Where it is wider than its table says, still inside the window and clear of the
                // other boxes and the buttons (the drawing and the captions have their own test).
                const QRect box = w.valueBox(k)->geometry();
                EXPECT_TRUE(w.rect().contains(box)) << w.windowTitle().toStdString() << ", row " << k;
                for (const QWidget* other : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    if (other != w.valueBox(k) && other != w.canvas() && !qobject_cast<const QLabel*>(other)) {
                        EXPECT_FALSE(box.intersects(other->geometry()))
                            << w.windowTitle().toStdString() << ", row " << k << " runs into "
                            << other->objectName().toStdString();
                    }
                }
            }
        }
    }
}

// A slot of the Custom window shows whichever parameter the user puts in it.
TEST_F(ValueBoxFit, EverySlotOfTheCustomWindowShowsTheWidestTextOfAnyParameter)
{
    QStringList texts;
    for (int tag = 0; tag <= state.PresetsUB; ++tag)
        texts += textsOfTag(tag);
    FormCustom w(model, std::make_unique<MemoryCustomSlotStore>(std::make_shared<CustomSection>()), nullptr);
    for (int slot = 0; slot < kCustomSlotCount; ++slot)
        expectFits(w.windowTitle(), QStringLiteral("slot %1").arg(slot), *w.valueBox(slot), texts);
}

}  // namespace
}  // namespace vantrel::test
