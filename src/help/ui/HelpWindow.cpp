#include "help/ui/HelpWindow.h"

#include "help/HelpPlacement.h"
#include "help/ui/ChmBrowser.h"
#include "widgets/WindowRelations.h"
#include "widgets/X11WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace vantrel {
namespace {

constexpr int kTopicRole = Qt::UserRole;
// The smallest the window is made to fit beside its caller. At 480 by 300 the three tabs stay whole
// beside a page of some 35 characters a line, each a dozen lines high: still read side by side.
// It fits beside the wizards and the operator panel, which leave about 500 pixels on either side
// of a 1600-pixel screen.
constexpr QSize kSmallest(480, 300);
// The size a new window opens at, where there is room.
constexpr QSize kOpening(900, 620);

// A window's frame on the screen, from what the window manager last said of it. QWidget's own
// frame geometry is not told of frame extents that come after the window is mapped, and may
// still be the bare window while the user can already click in it.
QRect frameOnScreen(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameGeometry() : window.frameGeometry();
}

// The window's title bar and, for a main window, its menu bar, on the screen; empty when the
// window has neither (no window manager's frame, no menus).
QRect titleAndMenuBars(const QWidget& window)
{
    const QRect outer = frameOnScreen(window);
    int bottom = window.geometry().top() - 1;
    if (const auto* main = qobject_cast<const QMainWindow*>(&window)) {
        if (const QWidget* menus = main->menuWidget(); menus && menus->isVisible())
            bottom = menus->mapToGlobal(QPoint(0, menus->height() - 1)).y();
    }
    return bottom < outer.top() ? QRect() : QRect(outer.left(), outer.top(), outer.width(), bottom - outer.top() + 1);
}

// Owned, the help window is its owner's dialog to the window manager, which keeps it above that
// window whatever the user clicks in it (the owner is a window: the main window for a widget
// inside it). It asks for the title bar buttons of a window of its own; where the window manager
// would minimise its owners with it, it is offered no minimising (windows::offerNoMinimise).
// Without an owner it is a free window.
Qt::WindowFlags flagsFor(const QWidget* owner)
{
    if (!owner)
        return Qt::Window;
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
           Qt::WindowCloseButtonHint;
}

QRect onScreen(const QWidget& w)
{
    return {w.mapToGlobal(QPoint(0, 0)), w.size()};
}

// The child window of the main window's work area that holds the widget, if any.
QMdiSubWindow* childWindowOf(const QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(const_cast<QWidget*>(w)))
            return sub;
    return nullptr;
}

// The window the widget sits in as the user sees it: a block window inside the main window is
// a window of its own.
QWidget* callerWindowOf(const QWidget* w)
{
    if (QMdiSubWindow* child = childWindowOf(w))
        return child;
    return const_cast<QWidget*>(w->window());
}

// A window's Help button: what the user pressed, or would, to get the help window that is open.
bool isHelpButton(const QPushButton& button)
{
    return button.text().remove(u'&') == QLatin1String("Help");
}

// The widget that asked for help as the placement sees it: a window by its frame; a block window
// inside the main window by its child window, as much of it as the work area shows, with that
// child window's title bar among the controls to keep free. Its own push buttons count as
// controls; those of the child windows inside a main window belong to them.
HelpCaller helpCaller(const QWidget& anchor)
{
    HelpCaller caller;
    caller.bars = titleAndMenuBars(*anchor.window());
    const QMdiSubWindow* child = childWindowOf(&anchor);
    if (anchor.isWindow()) {
        caller.frame = frameOnScreen(anchor);
    } else if (child) {
        caller.frame = onScreen(*child);
        if (const QWidget* shown = child->parentWidget())
            caller.frame &= onScreen(*shown);
        if (const QWidget* inner = child->widget()) {
            const int titleBottom = inner->mapToGlobal(QPoint(0, 0)).y() - 1;
            caller.controls.push_back(QRect(QPoint(caller.frame.left(), onScreen(*child).top()),
                                            QPoint(caller.frame.right(), titleBottom)) &
                                      caller.frame);
        }
    } else {
        caller.frame = onScreen(anchor);
    }
    // The window's own: not those of the windows it owns (the operator panel, a dialog), which
    // are its children too.
    for (const QPushButton* button : anchor.window()->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->window() == anchor.window() && childWindowOf(button) == child &&
            (anchor.isWindow() || anchor.isAncestorOf(button))) {
            caller.controls.push_back(onScreen(*button));
            if (isHelpButton(*button))
                caller.help = caller.controls.back();
        }
    }
    return caller;
}

// The program's windows on the screen that help would hide from the user: every shown window
// but help itself, its menus and tool tips.
std::vector<QRect> programWindows(const QWidget& help)
{
    std::vector<QRect> windows;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w == &help || !w->isVisible() || w->isMinimized() || type == Qt::Popup || type == Qt::ToolTip ||
            type == Qt::Desktop)
            continue;
        windows.push_back(frameOnScreen(*w));
    }
    return windows;
}

void addEntries(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<SitemapEntry>& entries)
{
    for (const SitemapEntry& entry : entries) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, entry.name);
        item->setData(0, kTopicRole, entry.local);
        addEntries(item, tree, entry.children);
    }
}

void flatten(const std::vector<SitemapEntry>& entries, std::vector<const SitemapEntry*>& out)
{
    for (const SitemapEntry& entry : entries) {
        out.push_back(&entry);
        flatten(entry.children, out);
    }
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, flagsFor(parent))
{
    setWindowTitle(QStringLiteral("Vantrel Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kOpening);

    tabs_ = new QTabWidget;

    contents_ = new QTreeWidget;
    contents_->setHeaderHidden(true);
    tabs_->addTab(contents_, QStringLiteral("Contents"));

    auto* indexPage = new QWidget;
    indexFilter_ = new QLineEdit;
    indexFilter_->setPlaceholderText(QStringLiteral("Type a keyword"));
    index_ = new QListWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(indexFilter_);
    indexLayout->addWidget(index_);
    tabs_->addTab(indexPage, QStringLiteral("Index"));

    auto* searchPage = new QWidget;
    searchField_ = new QLineEdit;
    auto* searchButton = new QPushButton(QStringLiteral("List Topics"));
    searchResults_ = new QListWidget;
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchField_);
    searchRow->addWidget(searchButton);
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(searchResults_);
    tabs_->addTab(searchPage, QStringLiteral("Search"));

    browser_ = new ChmBrowser;

    // Back and Forward work anywhere in the window, as in a browser.
    back_ = new QAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"), this);
    back_->setShortcut(QKeySequence::Back);
    forward_ = new QAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"), this);
    forward_->setShortcut(QKeySequence::Forward);
    for (QAction* action : {back_, forward_}) {
        action->setShortcutContext(Qt::WindowShortcut);
        action->setEnabled(false);
        addAction(action);
    }
    auto* navigation = new QToolBar;
    navigation->setObjectName(QStringLiteral("Navigation"));
    navigation->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    navigation->addAction(back_);
    navigation->addAction(forward_);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(navigation);
    pageLayout->addWidget(browser_);

    splitter_ = new QSplitter;
    splitter_->addWidget(tabs_);
    splitter_->addWidget(page);
    splitter_->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);

    windows::offerNoMinimise(*this);
    windows::keepAboveOwner(*this);

    connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward_, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::followPage);

    connect(contents_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { openItemTopic(item->data(0, kTopicRole).toString()); });
    connect(contents_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { openItemTopic(item->data(0, kTopicRole).toString()); });
    connect(indexFilter_, &QLineEdit::textChanged, this, &HelpWindow::filterIndex);
    connect(indexFilter_, &QLineEdit::returnPressed, this, [this] {
        for (int i = 0; i < index_->count(); ++i)
            if (!index_->item(i)->isHidden()) {
                openItemTopic(index_->item(i)->data(kTopicRole).toString());
                return;
            }
    });
    connect(index_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openItemTopic(item->data(kTopicRole).toString()); });
    connect(index_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openItemTopic(item->data(kTopicRole).toString()); });
    connect(searchField_, &QLineEdit::returnPressed, this, &HelpWindow::runSearch);
    connect(searchButton, &QPushButton::clicked, this, &HelpWindow::runSearch);
    connect(searchResults_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openItemTopic(item->data(kTopicRole).toString()); });
    connect(searchResults_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openItemTopic(item->data(kTopicRole).toString()); });

    // Choosing the Index or Search tab, by a click on it or by the keyboard, puts the cursor in
    // its text box, so that what the user types next goes there; a click on the tab already
    // shown does the same.
    const auto focusTabField = [this](int tab) {
        if (QLineEdit* field = tab == 1 ? indexFilter_ : tab == 2 ? searchField_ : nullptr)
            field->setFocus(Qt::TabFocusReason);
    };
    connect(tabs_, &QTabWidget::currentChanged, this, focusTabField);
    connect(tabs_, &QTabWidget::tabBarClicked, this, [this, focusTabField](int tab) {
        if (tab == tabs_->currentIndex())
            focusTabField(tab);
    });
}

void HelpWindow::placeOver(const QWidget* caller, const std::optional<QRect>& open)
{
    QWidget* window = caller ? callerWindowOf(caller) : nullptr;
    const bool askedAgain = open && window && window == callerWindow_;
    caller_ = caller;
    follow(window);
    if (!askedAgain)
        place(open);
}

QRect HelpWindow::screenFrame() const
{
    return frameOnScreen(*this);
}

void HelpWindow::follow(QWidget* callerWindow)
{
    if (callerWindow_ == callerWindow)
        return;
    if (callerWindow_)
        callerWindow_->removeEventFilter(this);
    callerWindow_ = callerWindow;
    if (callerWindow_) {
        callerSize_ = callerWindow_->size();
        callerWindow_->installEventFilter(this);
    }
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A window of fixed size grows only by the program's doing (Select Comm Mode shows its models
    // when Offline is chosen). Its new buttons are placed once the resize has been handled.
    if (watched == callerWindow_ && event->type() == QEvent::Resize) {
        const QWidget* window = callerWindow_;
        if (window->size() != callerSize_ && window->minimumSize() == window->maximumSize()) {
            callerSize_ = window->size();
            QTimer::singleShot(0, this, [this] {
                if (isVisible() && !isMinimized() && caller_)
                    place(screenFrame());
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::place(const std::optional<QRect>& open)
{
    const QWidget* caller = caller_;
    QScreen* screen = caller ? caller->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QWidget* anchor = caller && caller->isVisible() ? caller : nullptr;
    HelpCaller asking{room, {}, {}, {}};
    if (anchor)
        asking = helpCaller(*anchor);
    if (open && leavesCallerFree(*open, asking))
        return;
    // The frame the window manager draws around this window, asked before it opens; a window
    // manager that does not say gets the frame of the caller's window as the nearest guess.
    std::optional<QMargins> own;
    if (isVisible() && windowHandle()) {
        own = windowHandle()->frameMargins();
    } else {
        own = x11::frameBeforeOpening(*this);
        // Asked on a native window that is let go again: a window that has none yet is placed by
        // its frame as it opens.
        destroy();
    }
    QMargins frame;
    if (own)
        frame = *own;
    else if (anchor && anchor->window()->windowHandle())
        frame = anchor->window()->windowHandle()->frameMargins();
    // Placed anew while open, it takes a new window's size: narrowed beside one caller, it need
    // not stay so beside the next.
    const QSize wanted = (open ? kOpening : size()).grownBy(frame);
    const QSize smallest = kSmallest.grownBy(frame);
    const QRect outer = helpFramePlace(room, asking, wanted, smallest, programWindows(*this));
    const QSize inner = outer.size().shrunkBy(frame);
    resize(inner);
    move(outer.topLeft());
    // Narrowed beside its caller, the window keeps the larger share for the page: the tabs give
    // up their width first, down to two fifths, but keep their three tabs whole.
    const int tabs = std::min(tabs_->sizeHint().width(),
                              std::max(tabs_->tabBar()->sizeHint().width() + 4, inner.width() * 2 / 5));
    splitter_->setSizes({tabs, inner.width() - tabs});
}

void HelpWindow::setOwner(QWidget* owner)
{
    const bool open = isVisible();
    const QPoint frameAt = frameOnScreen(*this).topLeft();
    setParent(owner, flagsFor(owner));
    if (!open)
        return;
    // While the window is withdrawn the window manager puts the bare window where its frame was,
    // and Qt, still holding the old place, would show it there: up and left by the frame. A new
    // native window placed by its frame, as at the first opening, comes back where it was.
    destroy();
    move(frameAt);
}

void HelpWindow::setContent(std::shared_ptr<const HelpContent> content, const QString& error)
{
    if (content == content_ && error == error_)
        return;
    content_ = std::move(content);
    error_ = error;
    browser_->setContent(content_);
    searchResults_->clear();
    fillContents();
    fillIndex();
}

void HelpWindow::showTopic(const QString& topic)
{
    if (!content_) {
        browser_->showNotice(QStringLiteral("The help file could not be read: %1").arg(error_));
        return;
    }
    browser_->showTopic(topic);
}

void HelpWindow::showContents()
{
    tabs_->setCurrentIndex(0);
    if (content_)
        showTopic(content_->defaultTopic());
    else
        showTopic({});
}

void HelpWindow::showIndex()
{
    tabs_->setCurrentIndex(1);
    indexFilter_->setFocus();
}

void HelpWindow::showSearch()
{
    tabs_->setCurrentIndex(2);
    searchField_->clear();
    searchResults_->clear();
    searchField_->setFocus();
    // Beside a search that has found nothing yet, the start page rather than an empty one.
    if (browser_->source().isEmpty() && content_)
        showTopic(content_->defaultTopic());
}

bool HelpWindow::showKeyword(const QString& keyword)
{
    if (!content_)
        return false;
    std::vector<const SitemapEntry*> all;
    flatten(content_->index(), all);
    for (const QString& word : keyword.split(u';', Qt::SkipEmptyParts)) {
        for (const SitemapEntry* entry : all) {
            if (entry->name.compare(word.trimmed(), Qt::CaseInsensitive) == 0 && !entry->local.isEmpty()) {
                tabs_->setCurrentIndex(1);
                indexFilter_->setText(entry->name);
                showTopic(entry->local);
                return true;
            }
        }
    }
    return false;
}

void HelpWindow::runSearch()
{
    searchResults_->clear();
    if (!content_)
        return;
    for (const HelpContent::Hit& hit : content_->search(searchField_->text())) {
        auto* item = new QListWidgetItem(hit.title, searchResults_);
        item->setData(kTopicRole, hit.topic);
    }
    if (searchResults_->count() > 0) {
        searchResults_->setCurrentRow(0);
        openItemTopic(searchResults_->item(0)->data(kTopicRole).toString());
    }
}

void HelpWindow::fillContents()
{
    contents_->clear();
    if (content_) {
        addEntries(nullptr, contents_, content_->contents());
        contents_->expandToDepth(0);
    }
}

void HelpWindow::fillIndex()
{
    index_->clear();
    if (!content_)
        return;
    std::vector<const SitemapEntry*> all;
    flatten(content_->index(), all);
    for (const SitemapEntry* entry : all) {
        auto* item = new QListWidgetItem(entry->name, index_);
        item->setData(kTopicRole, entry->local);
    }
    filterIndex(indexFilter_->text());
}

void HelpWindow::filterIndex(const QString& text)
{
    for (int i = 0; i < index_->count(); ++i)
        index_->item(i)->setHidden(!index_->item(i)->text().startsWith(text.trimmed(), Qt::CaseInsensitive));
}

void HelpWindow::openItemTopic(const QString& topic)
{
    if (!topic.isEmpty())
        showTopic(topic);
}

void HelpWindow::followPage(const QUrl& source)
{
    const QString shown = ChmBrowser::topicOf(source);
    QTreeWidgetItem* match = nullptr;
    if (!shown.isEmpty()) {
        for (QTreeWidgetItemIterator it(contents_); *it && !match; ++it) {
            QString topic = (*it)->data(0, kTopicRole).toString();
            topic = topic.left(topic.indexOf(u'#'));
            if (topic.compare(shown, Qt::CaseInsensitive) == 0)
                match = *it;
        }
    }
    // Selecting an entry here only marks it: pages open on clicks and activation.
    if (match) {
        contents_->setCurrentItem(match);
        contents_->scrollToItem(match);
    } else {
        contents_->setCurrentItem(nullptr);
        contents_->clearSelection();
    }
}

}  // namespace vantrel
