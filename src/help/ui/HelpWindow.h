// The help viewer: Contents, Index and Search tabs beside the page, with Back and Forward above
// it (Alt+Left, Alt+Right). The Contents tree marks the page shown; a search shows its first hit.
// One window serves every help request of the program (HelpService keeps it).
#pragma once

#include "help/HelpContent.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QLineEdit;
class QListWidget;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantrel {

class ChmBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Owned by parent, or a free window without one.
    explicit HelpWindow(QWidget* parent = nullptr);

    // The archive to show; null with a reason shows that the help file could not be read.
    void setContent(std::shared_ptr<const HelpContent> content, const QString& error = {});

    // Places the window, before it opens, wholly on the screen of the widget that asked for help:
    // centred on it where that leaves its window's title bar and menu bar and its push buttons
    // (but its Help button) free, else beside it, narrowed if need be (see helpFramePlace);
    // without a caller on view, in the middle of its screen.
    //
    // A window already open, its frame given, stays where it is while the same window asks again,
    // wherever the user put it; asked for by another window, it keeps its frame only where that
    // leaves the new caller's bars and push buttons free, and is otherwise placed as a new window
    // would be. The same holds whenever the caller's window grows by the program's doing (a
    // window of fixed size, which the user cannot resize).
    void placeOver(const QWidget* caller, const std::optional<QRect>& open = std::nullopt);

    // The frame on the screen, as the window manager last reported it.
    QRect screenFrame() const;

    // Hands the window to another owner, which it then stays above (none: a free window). It is
    // hidden on the way; an open window comes back, once shown, with its frame exactly where it
    // was.
    void setOwner(QWidget* owner);

    void showTopic(const QString& topic);
    void showContents();
    void showIndex();
    void showSearch();
    // Looks a keyword up in the index; false when it is not there.
    bool showKeyword(const QString& keyword);

    ChmBrowser* browser() const { return browser_; }
    QTabWidget* tabs() const { return tabs_; }
    QTreeWidget* contentsTree() const { return contents_; }
    QLineEdit* searchField() const { return searchField_; }
    QListWidget* searchResults() const { return searchResults_; }
    QLineEdit* indexFilter() const { return indexFilter_; }
    QListWidget* indexList() const { return index_; }
    QAction* backAction() const { return back_; }
    QAction* forwardAction() const { return forward_; }

    // Runs the query in the search field and lists the topics found.
    void runSearch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places the window for the widget that asked last (see placeOver).
    void place(const std::optional<QRect>& open);
    // Follows the window that asked for help, to keep clear of it as it grows.
    void follow(QWidget* callerWindow);
    void fillContents();
    void fillIndex();
    void filterIndex(const QString& text);
    void openItemTopic(const QString& topic);
    // Marks the Contents entry of the page shown, or none when the page has no entry.
    void followPage(const QUrl& source);

    std::shared_ptr<const HelpContent> content_;
    QString error_;
    QSplitter* splitter_;
    QTabWidget* tabs_;
    QTreeWidget* contents_;
    QLineEdit* indexFilter_;
    QListWidget* index_;
    QLineEdit* searchField_;
    QListWidget* searchResults_;
    ChmBrowser* browser_;
    QAction* back_;
    QAction* forward_;
    // The widget that asked last, and the window it sits in (a block window inside the main window
    // is a window of its own to the user).
    QPointer<const QWidget> caller_;
    QPointer<QWidget> callerWindow_;
    QSize callerSize_;
};

}  // namespace vantrel
