// A desktop whose fonts are larger than the offscreen platform's, for as long as the object lives:
// the application font one and a third times as large, and some controls (labels, buttons) at
// 1.6 times, as desktops that give controls fonts of their own do. A window's own font does not
// cover those.
#pragma once

#include <QApplication>
#include <QFont>

#include <initializer_list>
#include <vector>

namespace vantrel::test {

class LargerDesktopFont {
public:
    explicit LargerDesktopFont(std::initializer_list<const char*> controls) : controls_(controls)
    {
        QFont larger = original_;
        larger.setPointSizeF(original_.pointSizeF() * 1.35);
        QApplication::setFont(larger);
        QFont forControls = larger;
        forControls.setPointSizeF(original_.pointSizeF() * 1.6);
        for (const char* type : controls_)
            QApplication::setFont(forControls, type);
    }
    ~LargerDesktopFont()
    {
        QApplication::setFont(original_);
        for (const char* type : controls_)
            QApplication::setFont(original_, type);
    }
    LargerDesktopFont(const LargerDesktopFont&) = delete;
    LargerDesktopFont& operator=(const LargerDesktopFont&) = delete;

private:
    QFont original_ = QApplication::font();
    std::vector<const char*> controls_;
};

}  // namespace vantrel::test
