// The frame every block window shares: the controls and the diagram built from the window's
// table, the refresh timer that applies each tick's views, edits, help, Close and the I/O
// Tutorel button. The logic is BlockWindowModel's; this only shows it and forwards events.
#pragma once

#include "blocks/BlockWindowModel.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QMdiSubWindow;
class QPushButton;
class QTimer;

namespace vantrel {
class HelpSeam;
class ParameterModel;
}

namespace vantrel::blocks {

class DiagramCanvas;
class ValueBox;

struct BlockWindowServices {
    HelpSeam* help = nullptr;
    // Opens the I/O wizard (modal); the button is enabled only while it is available.
    std::function<void()> runIOTutorel;
    std::function<bool()> ioTutorelAvailable;
};

class BlockWindow : public QWidget {
    Q_OBJECT
public:
    // Loads the window: tags, captions and poll counts; the refresh timer starts here.
    BlockWindow(ParameterModel& model, const WindowSpec& spec, int instance, BlockWindowServices services,
                QWidget* parent = nullptr);
    ~BlockWindow() override;

    BlockWindowModel& model() { return model_; }
    const WindowSpec& spec() const { return model_.spec(); }
    QTimer* refreshTimer() const { return timer_; }

    int rowCount() const { return static_cast<int>(boxes_.size()); }
    ValueBox* valueBox(int row) const { return boxes_[static_cast<std::size_t>(row)]; }
    QLabel* rowLabel(int row) const { return labels_[static_cast<std::size_t>(row)]; }
    QPushButton* button(ButtonKind kind) const;
    DiagramCanvas* canvas() const { return canvas_; }

    // The Help button's and F1's action.
    void showHelp();
    // One refresh, as the timer runs it.
    void refresh();
    void updateIOTutorel();

    // The window inside its MDI frame: fixed size, minimise but no maximise, no resizing.
    QMdiSubWindow* wrapInSubWindow();

signals:
    // After every refresh, for the controls a window adds to the frame.
    void refreshed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A value box's rectangle in the table, where its caption stands and the width its texts need.
    struct BoxFit {
        Rect table;
        bool captionAbove = false;
        int width = 0;
    };

    void buildControls();
    void fitValueBoxes(const std::vector<BoxFit>& fits);
    void placeRightAligned(QLabel* label, const Rect& rect);
    void placeCentred(QLabel* label, const Rect& rect);
    void runIOTutorel();
    void closeWindow();

    BlockWindowModel model_;
    BlockWindowServices services_;
    DiagramCanvas* canvas_ = nullptr;
    std::vector<QLabel*> labels_;
    std::vector<ValueBox*> boxes_;
    std::vector<std::pair<ButtonKind, QPushButton*>> buttons_;
    QTimer* timer_ = nullptr;
};

}  // namespace vantrel::blocks
