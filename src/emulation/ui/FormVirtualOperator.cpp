#include "emulation/ui/FormVirtualOperator.h"

#include "emulation/ui/CommandPictures.h"
#include "emulation/ui/FormVirtualOperatorSetup.h"
#include "help/HelpSeam.h"
#include "help/HelpTopics.h"
#include "help/ui/HelpKey.h"
#include "widgets/DialogLayout.h"
#include "widgets/FixedFrame.h"
#include "widgets/FocusedButton.h"
#include "widgets/KeyboardScrollBar.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>

namespace vantrel {
namespace {

constexpr int kColumnWidth = 1440;

// The signal frame: draws the column boundaries and reports a right-button press with its x.
class SignalFrame : public QGroupBox {
public:
    SignalFrame(const QString& caption, QWidget* parent, std::function<void(int)> rightPressed)
        : QGroupBox(caption, parent), rightPressed_(std::move(rightPressed))
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QGroupBox::paintEvent(event);
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        for (int k = 0; k < VirtualOperatorLogic::kSignals; ++k) {
            const QRect line = twips(kColumnWidth * (k + 1), 360, 0, 3000);
            p.drawLine(line.left(), line.top(), line.left(), line.top() + line.height());
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::RightButton) {
            rightPressed_(static_cast<int>(event->position().x()) * 15);
            event->accept();
            return;
        }
        QGroupBox::mousePressEvent(event);
    }

private:
    std::function<void(int)> rightPressed_;
};

QPushButton* button(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(twips(left, top, width, height));
    b->setAutoDefault(false);
    return b;
}

QLabel* centredLabel(QWidget* parent, const QString& name, int left, int top, int height)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(twips(left, top, 1215, height));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// A Qt scroll bar's arrows, page clicks, wheel and keys move towards its minimum at the top, and
// a signal bar's top holds GainClosed, the larger or the smaller value. So the bar always runs from
// low at the top to high at the bottom, in the values themselves when the top's is the lower, and
// otherwise in their bitwise complements (-v - 1): that reverses the order of every 32-bit value
// without overflow, and is its own inverse, so it maps values to bar positions and back.
int barPosition(const SignalScroll& s, std::int32_t value)
{
    return s.top > s.bottom ? ~value : value;
}

std::int32_t barValue(const SignalScroll& s, int position)
{
    return s.top > s.bottom ? ~position : position;
}

// A line as it fits the width: whole, or elided at its end. (elidedText alone may shorten a line
// that is exactly as wide as the width.)
QString oneLine(const QFontMetrics& metrics, const QString& line, int width)
{
    return metrics.horizontalAdvance(line) <= width ? line : metrics.elidedText(line, Qt::ElideRight, width);
}

// The words of a text in lines no wider than the width, at most maxLines of them; the last line
// there is room for takes the rest, elided when it does not fit, and so does a single word wider
// than the width.
QStringList wrapped(const QFontMetrics& metrics, const QString& text, int width, int maxLines)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    qsizetype next = 0;
    while (next < words.size()) {
        if (lines.size() + 1 >= maxLines) {
            lines << oneLine(metrics, words.mid(next).join(QLatin1Char(' ')), width);
            break;
        }
        QString line = words[next++];
        while (next < words.size() && metrics.horizontalAdvance(line + QLatin1Char(' ') + words[next]) <= width)
            line += QLatin1Char(' ') + words[next++];
        lines << oneLine(metrics, line, width);
    }
    return lines;
}

// A caption in the room its control has: its first line, a destination's name that may be far
// wider than its column, wrapped over as many lines as the room holds after the caption's other
// lines (a digital channel's value), each of which keeps one line. A name that still does not
// fit ends elided; the tooltip names it in full.
QString fitted(const QFontMetrics& metrics, const QString& text, const QRect& room)
{
    const int rows = std::max(1, (room.height() - metrics.height()) / metrics.lineSpacing() + 1);
    QStringList others = text.split(QLatin1Char('\n'));
    const QString first = others.takeFirst();
    QStringList lines = wrapped(metrics, first, room.width(), std::max(1, rows - static_cast<int>(others.size())));
    for (const QString& line : others)
        lines << oneLine(metrics, line, room.width());
    return lines.join(QLatin1Char('\n'));
}

// Where a push button draws its caption, less a pixel or two so the text stays off its bevel.
QRect captionRoom(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).adjusted(2, 2, -2, -2);
}

}  // namespace

FormVirtualOperator::FormVirtualOperator(ParameterModel& model, HelpSeam* help, std::uint8_t& formArgument,
                                         QWidget* parent)
    // A dialog-type window is one the window manager keeps above its owner (X11's transient
    // window, Windows' owned window), and lets the user bring forward on its own: it is modeless.
    : QWidget(parent, Qt::Dialog),
      writer_(model),
      logic_(model, writer_),
      model_(model),
      help_(help),
      formArgument_(formArgument)
{
    setObjectName(QStringLiteral("FormVirtualOperator"));
    setWindowTitle(kVirtualOperatorCaption);
    setWindowIcon(QIcon(QStringLiteral(":/icons/vantrel.svg")));
    setFont(dialogFont(font()));
    setFixedSize(twips(0, 0, 8925, 8070).size());
    useFixedFrame(*this);
    buildControls();
    if (help_)
        installHelpKey(this, QString::fromLatin1(topic::VirtualOperator), *help_);

    logic_.setOnChanged([this] { sync(); });
    logic_.load();
    sync();
}

void FormVirtualOperator::buildControls()
{
    auto* startStop = new QGroupBox(QStringLiteral("Virtual Run/Stop/Jog"), this);
    startStop->setObjectName(QStringLiteral("FrameStartStop"));
    startStop->setGeometry(twips(120, 120, 6135, 2175));
    // The pictures sit below the frame's title and line.
    run_ = button(startStop, "CommandRun", {}, 120, 300, 1815, 1815);
    stop_ = button(startStop, "CommandStop", {}, 2160, 300, 1815, 1815);
    jog_ = button(startStop, "CommandJog", {}, 4200, 300, 1815, 1815);
    const std::pair<QPushButton*, CommandPicture> pictures[] = {
        {run_, CommandPicture::Run}, {stop_, CommandPicture::Stop}, {jog_, CommandPicture::Jog}};
    for (const auto& [b, picture] : pictures) {
        const int side = b->width() - 12;
        b->setIcon(QIcon(commandPicture(picture, side)));
        b->setIconSize(QSize(side, side));
    }
    run_->setToolTip(QStringLiteral("Run"));
    stop_->setToolTip(QStringLiteral("Stop"));
    jog_->setToolTip(QStringLiteral("Jog"));
    connect(run_, &QPushButton::clicked, this, [this] { logic_.run(); });
    connect(stop_, &QPushButton::clicked, this, [this] { logic_.stop(); });
    // Any mouse button jogs, and so does the key that presses a button (Space) while it is held:
    // the button's own signals answer the left mouse button only, and its release signal also
    // fires when the pointer leaves it.
    jog_->installEventFilter(this);

    close_ = button(this, "CommandClose", QStringLiteral("Close"), 7200, 600, 1335, 375);
    auto* setup = button(this, "CommandSetup", QStringLiteral("Setup..."), 7200, 1080, 1335, 375);
    auto* helpButton = button(this, "CommandHelp", QStringLiteral("Help"), 7200, 1560, 1335, 375);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(setup, &QPushButton::clicked, this, [this] {
        formArgument_ = 0;
        openSetup();
    });
    connect(helpButton, &QPushButton::clicked, this, &FormVirtualOperator::showHelp);

    signalFrame_ = new SignalFrame(QStringLiteral("Virtual Signal Inputs"), this, [this](int x) {
        if (const auto column = VirtualOperatorLogic::signalColumnAt(x))
            showChannelMenu(*column);
    });
    signalFrame_->setObjectName(QStringLiteral("FrameSignal"));
    signalFrame_->setGeometry(twips(120, 2520, 8655, 3615));
    for (int k = 0; k < VirtualOperatorLogic::kSignals; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // A destination's name takes up to three lines below the frame's line, ending just above
        // its value; the bar starts below the value.
        const int left = 120 + kColumnWidth * k;
        names_[i] = centredLabel(signalFrame_, QStringLiteral("LabelInputName(%1)").arg(k), left, 300, 600);
        names_[i]->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        values_[i] = centredLabel(signalFrame_, QStringLiteral("LabelSignalValue(%1)").arg(k), left, 900, 240);
        auto* bar = new KeyboardScrollBar(Qt::Vertical, signalFrame_);
        bar->setObjectName(QStringLiteral("VScrollSignal(%1)").arg(k));
        bar->setGeometry(twips(600 + kColumnWidth * k, 1170, 255, 2325));
        bar->setSingleStep(1);
        bar->setTracking(true);
        // A click or Tab gives it the keys: arrows, Page Up/Down, Home and End.
        bar->setFocusPolicy(Qt::StrongFocus);
        connect(bar, &QScrollBar::valueChanged, this, [this, k](int position) {
            logic_.setSignalPosition(k, barValue(logic_.scroll(k), position));
        });
        scrolls_[i] = bar;
    }

    auto* digitalFrame = new QGroupBox(QStringLiteral("Virtual Digital Inputs"), this);
    digitalFrame->setObjectName(QStringLiteral("FrameDigital"));
    digitalFrame->setGeometry(twips(120, 6360, 8655, 1575));
    for (int k = VirtualOperatorLogic::kSignals; k < VirtualOperatorLogic::kChannels; ++k) {
        const int column = k - VirtualOperatorLogic::kSignals;
        auto* b = new QPushButton(digitalFrame);
        b->setObjectName(QStringLiteral("CommandDigital(%1)").arg(k));
        b->setGeometry(twips(120 + kColumnWidth * column, 360, 1215, 975));
        b->setAutoDefault(false);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, k] { logic_.digitalClicked(k); });
        digitals_[static_cast<std::size_t>(column)] = b;
    }

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("mnuPop1"));
    QAction* properties = menu_->addAction(QStringLiteral("Properties"));
    properties->setObjectName(QStringLiteral("mnuProperties"));
    connect(properties, &QAction::triggered, this, &FormVirtualOperator::openSetup);
}

void FormVirtualOperator::sync()
{
    for (int k = 0; k < VirtualOperatorLogic::kSignals; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const QString& name = logic_.caption(k).text;
        names_[i]->setText(fitted(names_[i]->fontMetrics(), name, names_[i]->contentsRect()));
        names_[i]->setToolTip(logic_.isAssigned(k) ? name : QString());
        values_[i]->setText(logic_.signalValueText(k));
        const SignalScroll& s = logic_.scroll(k);
        QScrollBar* bar = scrolls_[i];
        const QSignalBlocker block(bar);
        bar->setRange(barPosition(s, s.top), barPosition(s, s.bottom));
        bar->setPageStep(s.largeChange);
        bar->setValue(barPosition(s, s.position));
    }
    for (int k = VirtualOperatorLogic::kSignals; k < VirtualOperatorLogic::kChannels; ++k) {
        QPushButton* b = digitals_[static_cast<std::size_t>(k - VirtualOperatorLogic::kSignals)];
        b->setText(fitted(b->fontMetrics(), logic_.caption(k).text, captionRoom(b)));
        b->setToolTip(logic_.caption(k).tooltip);
    }
    close_->setEnabled(logic_.closeEnabled());
    jog_->setEnabled(logic_.jogEnabled());
}

bool FormVirtualOperator::RefreshControls() { return logic_.RefreshControls(); }

void FormVirtualOperator::showHelp()
{
    if (help_)
        help_->showTopic(this, QString::fromLatin1(topic::VirtualOperator));
}

void FormVirtualOperator::openSetup()
{
    FormVirtualOperatorSetup dialog(model_, logic_, formArgument_, help_, this);
    dialog.exec();
}

void FormVirtualOperator::showChannelMenu(int channel)
{
    formArgument_ = static_cast<std::uint8_t>(channel);
    menu_->exec(QCursor::pos());
}

bool FormVirtualOperator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == jog_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!logic_.jogHeld())
                logic_.jogPressed();
            return false;
        case QEvent::MouseButtonRelease:
        case QEvent::UngrabMouse:
            logic_.jogReleased();
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // The keys that press a button here (Space, and Return as in the panel's other
            // buttons) jog while they are held, the button drawn down; the key's own repeats
            // while held neither start nor end a jog.
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool space = key->key() == Qt::Key_Space || key->key() == Qt::Key_Select;
            const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                               (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            if (!(space || enter) || key->isAutoRepeat())
                return enter;
            if (event->type() == QEvent::KeyRelease)
                logic_.jogReleased();
            else if (!logic_.jogHeld())
                logic_.jogPressed();
            if (enter)
                jog_->setDown(event->type() == QEvent::KeyPress);
            return enter;
        }
        case QEvent::FocusOut:
            // The key's release goes where the focus went, so the jog ends here. The button
            // itself stays down when a popup takes the focus; it comes up with the jog.
            logic_.jogReleased();
            jog_->setDown(false);
            return false;
        default: return false;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        for (int k = VirtualOperatorLogic::kSignals; k < VirtualOperatorLogic::kChannels; ++k) {
            if (watched == digitals_[static_cast<std::size_t>(k - VirtualOperatorLogic::kSignals)]) {
                showChannelMenu(k);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormVirtualOperator::keyPressEvent(QKeyEvent* event)
{
    // The panel is not a dialog, so its buttons have no Return of their own: it presses the
    // button with the keyboard, as Space does.
    if (pressFocusedButton(*this, *event))
        return;
    QWidget::keyPressEvent(event);
}

bool FormVirtualOperator::event(QEvent* event)
{
    // A Jog whose release can no longer arrive (a message box took the mouse) counts as released.
    if (event->type() == QEvent::WindowDeactivate)
        logic_.jogReleased();
    return QWidget::event(event);
}

void FormVirtualOperator::showEvent(QShowEvent* event)
{
    if (!centred_) {
        centred_ = true;
        if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // The style marks the control with the keyboard only once the keyboard has moved it; here
    // Space on the control that has it runs or jogs the drive, and the arrows move a signal, so
    // the mark shows from the start, also where a click put the focus.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget::showEvent(event);
}

void FormVirtualOperator::hideEvent(QHideEvent* event)
{
    logic_.jogReleased();
    QWidget::hideEvent(event);
}

void FormVirtualOperator::closeEvent(QCloseEvent* event)
{
    // The close box, Alt+F4 and the window menu (the window system's close requests) are refused
    // while the Close button is disabled: the panel holds the only Stop of a drive it runs or
    // jogs. The program's own closes (Window > Close All, leaving the program) go ahead.
    if (event->spontaneous() && !logic_.closeEnabled()) {
        event->ignore();
        return;
    }
    // Closing writes nothing of its own: a drive started here keeps running. Only a held Jog is
    // released, since its release can no longer arrive.
    logic_.jogReleased();
    event->accept();
}

}  // namespace vantrel
