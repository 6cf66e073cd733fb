// The Trend window: a plot of up to eight parameters over time with their legend, the span,
// Normalise, Pause, two cursors, the single-shot trigger and the exports. The logic is the
// trend core's; this draws it (QCustomPlot) and forwards the user's actions. A resizable child
// of the work area, one instance, which closing hides: its samples stay while the program runs.
#pragma once

#include "trend/Trend.h"
#include "trend/TrendSampler.h"
#include "trend/TrendSettings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QCPGraph;
class QCPPainter;
class QCPItemStraightLine;
class QCPItemText;
class QCustomPlot;
class QFrame;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPushButton;
class QSpinBox;
class QTimer;
class QTreeWidget;

namespace vantrel {

class DocumentTarget;
class HelpSeam;
class ParameterModel;
class PrinterDialog;
class SystemPrinter;

struct TrendEnvironment {
    // Seconds that never go back; the window's own elapsed time when none.
    std::function<double()> clock;
    // The local time at the clock's 0; the time the window opens when none.
    QDateTime origin;
    // Reads the tags from the drive while online; nothing when none.
    std::unique_ptr<trend::OnlineRounds> online;
    // The file to export to (empty: cancelled); a file dialog when none.
    std::function<QString(QWidget* owner, const QString& caption, const QString& filter)> chooseSaveFile;
    // The settings file; the program's store when empty.
    QString settingsFile;
    // The port the drive is reached on, as the user names it ("Com1", "/dev/ttyUSB0"), which
    // the title of a picture or printout names; none: the title says "drive" alone.
    std::function<QString()> port;
    // The printer dialog and the printer it sets up, both outliving the window; Qt's when none.
    PrinterDialog* printerDialog = nullptr;
    DocumentTarget* printer = nullptr;
};

class FormTrend : public QWidget {
    Q_OBJECT
public:
    FormTrend(ParameterModel& model, HelpSeam* help, TrendEnvironment environment, QWidget* parent = nullptr);
    ~FormTrend() override;

    trend::Trend& trend() { return trend_; }
    QCustomPlot* plot() const { return plot_; }
    QTreeWidget* legend() const { return legend_; }

    // The main window's tick: the sample of the emulated drive offline.
    void tick(bool online);
    // "Add to Trend" of a value box; a message when the trend is full.
    bool addTag(int tag);
    // Draws the trend as it is now (the window does this itself at most ten times a second).
    void refresh();
    // Whether the plot is on screen to be drawn: not while the window is minimised.
    bool plotShown() const;

    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void setFocusMark(bool focused);
    void rebuildTraces();
    void chooseTraces();
    void removeCurrent();
    void toggleHidden();
    void chooseColor();
    void togglePause();
    void clearAsking();
    void setTriggerFromControls();
    void armOrCancelTrigger();
    void exportCsv();
    void exportPicture(const QString& format);
    void print();
    // The pages of the printout on a printer or a PDF writer, one per copy; false when the
    // device could not be painted on.
    bool printPages(QPagedPaintDevice& device, int copies);
    // The plot as pictures and printouts show it, laid out for a canvas of the given size in the
    // painter's units: the title above, the whole legend below the axes, fonts of the size they
    // have on screen at unitsPerPoint units to the point, no focus mark. The window's plot is
    // as it was afterwards.
    void drawPicture(QCPPainter& painter, QSize size, double unitsPerPoint);
    // The title: the date and times in view and where the samples came from.
    QString pictureTitle() const;
    // The pictures' size the user chose.
    QSize pictureSize() const;
    // The plot's data, axes, legend and readings as the trend holds them now, without a redraw.
    void updatePlot();
    void save(const QString& caption, const QString& filter, const std::function<QByteArray()>& bytes);
    void remember();
    int currentTrace() const;
    void showMessage(const QString& text);
    void plotPressed(QMouseEvent* event);
    void plotMoved(QMouseEvent* event);
    void plotReleased(QMouseEvent* event);
    void plotWheel(QWheelEvent* event);
    double triggerLevelPixel() const;
    // The plot's x coordinate of a trend time: the time itself, or seconds since the epoch while
    // the axis shows clock times.
    double plotX(double time) const;
    double trendTime(double x) const;
    void updateTimeAxis();

    ParameterModel& model_;
    HelpSeam* help_;
    TrendEnvironment environment_;
    QElapsedTimer elapsed_;
    trend::Trend trend_;
    std::unique_ptr<trend::OnlineRounds> online_;
    std::unique_ptr<trend::TrendSampler> sampler_;
    std::unique_ptr<trend::TrendSettings> settings_;

    QCustomPlot* plot_ = nullptr;
    QFrame* plotFrame_ = nullptr;
    // Per trace: the drive's samples joined by lines, the emulation's dashed as the steps of the
    // values it holds from one tick to the next.
    std::vector<QCPGraph*> graphs_;
    std::vector<QCPGraph*> emulatedGraphs_;
    std::vector<QCPGraph*> aloneGraphs_;
    std::array<QCPItemStraightLine*, 2> cursorLines_{};
    std::array<QCPItemText*, 2> cursorTimes_{};
    QCPItemStraightLine* levelLine_ = nullptr;
    QTreeWidget* legend_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* hide_ = nullptr;
    QPushButton* color_ = nullptr;
    QComboBox* span_ = nullptr;
    QCheckBox* normalise_ = nullptr;
    QCheckBox* clockTime_ = nullptr;
    QPushButton* pause_ = nullptr;
    QComboBox* triggerTrace_ = nullptr;
    QLineEdit* triggerLevel_ = nullptr;
    QComboBox* triggerEdge_ = nullptr;
    QSpinBox* triggerShare_ = nullptr;
    QPushButton* arm_ = nullptr;
    QComboBox* pictureSize_ = nullptr;
    QLabel* triggerState_ = nullptr;
    QLabel* holdsFrom_ = nullptr;
    QLabel* cursors_ = nullptr;
    QTimer* redraw_ = nullptr;
    bool dirty_ = true;
    bool sized_ = false;
    // The plot's width in slices while a picture is drawn: its own width, not the window's.
    int pictureSlices_ = 0;
    std::unique_ptr<SystemPrinter> systemPrinter_;

    // A press on the plot: a drag pans, a drag from the level line moves the level, a click
    // without a drag sets the cursor.
    std::optional<QPoint> pressAt_;
    bool dragging_ = false;
    bool draggingLevel_ = false;
    double lastDragTime_ = 0;
};

}  // namespace vantrel
