#pragma once
// The title of a full page: a "Home Page" button on the left and the page's
// name in the middle, kept centred by two equal side areas.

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
