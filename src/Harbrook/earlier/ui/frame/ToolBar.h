#pragma once
// The strip under the window's title bar: one button for each full page. A
// click reports the page's number through signalShowWidget:
//   0 Immediate backup, 1 Plan backup, 2 Record Search, 3 Log Search,
//   4 Device Management, 5 Configuration.
// The earlier form of the current build's tool bar (same form and painting):
// the configuration button keeps what its form gives it (no tooltip, no font
// size of its own), and the other buttons keep the form's font.

#include <velui_widget.h>

class QButtonGroup;

namespace Ui {
class ToolBar;
}

class ToolBar : public velui::ShadowEffectWidget {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr);
    ~ToolBar() override;

signals:
    void signalShowWidget(int type);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void initUi();
    void initConnection();

    Ui::ToolBar* m_ui;
    QButtonGroup* m_buttonGroup = nullptr;
};
