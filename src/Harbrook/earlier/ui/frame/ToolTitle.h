#pragma once
// The title of a full page: a "Home Page" button on the left and the page's
// name between two expanding spacers. The earlier form has no side areas of
// fixed width, so the name sits in the middle of what the button leaves.

#include <velui_widget.h>

namespace Ui {
class ToolTitle;
}

class ToolTitle : public velui::ShadowEffectWidget {
    Q_OBJECT
public:
    explicit ToolTitle(QWidget* parent = nullptr);
    ~ToolTitle() override;

    void setTitle(const QString& title);

signals:
    void signalHomePage();

private:
    Ui::ToolTitle* m_ui;
};
