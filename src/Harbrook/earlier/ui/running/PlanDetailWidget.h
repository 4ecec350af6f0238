#pragma once
// The details popup of the earlier running-backup page: fixed sample texts
// (backup time, parallel number, sizes) and two progress rings in their
// constructed state. Its close button hides it.

#include <velui_widget.h>

namespace Ui {
class PlanDetailWidget;
}

class PlanDetailWidget : public velui::ShadowEffectWidget {
    Q_OBJECT
public:
    explicit PlanDetailWidget(QWidget* parent = nullptr);
    ~PlanDetailWidget() override;

private:
    void initConnection();

    Ui::PlanDetailWidget* m_ui;
};
