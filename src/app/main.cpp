// Entry point of the Vantrel program.
#include "model/ModelState.h"
#include "model/ParameterFiles.h"
#include "model/ParameterModel.h"
#include "shell/MainWindow.h"
#include "shell/QtMessagePrompt.h"

#include <QApplication>

namespace {

// Until the serial link is part of the program it never goes online.
class AlwaysOffline : public vantrel::OnlineState {
public:
    bool isOnline() const override { return false; }
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(vantrel::kAppTitle);

    vantrel::MainWindow window;
    vantrel::QtMessagePrompt messages(&window);
    AlwaysOffline online;
    vantrel::UiSeam seam{&messages, &window, &online, nullptr};
    vantrel::ModelState state;
    vantrel::ParameterModel model(state, seam);

    // Without its presets the program knows no parameter: it ends before its window shows.
    vantrel::FilePresetSource presets(QCoreApplication::applicationDirPath());
    if (!model.InitGlobals(presets))
        return 1;
    window.show();
    return app.exec();
}
