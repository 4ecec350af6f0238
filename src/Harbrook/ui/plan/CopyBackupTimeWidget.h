#pragma once
// The copy-time popup of the scheduled plan page: one check box per other
// named plan of the page's working copy (slot order). OK copies the source
// plan's eight weekly rows over those of every checked plan (each keeps its
// own row GroupID) and reports it; losing activation closes the popup
// without copying.

#include <velui_widget.h>

#include <QVector>

#include "records/records.h"

namespace Ui {
class CopyBackupTimeWidget;
}

class QAbstractButton;
class QVBoxLayout;

class CopyBackupTimeWidget : public velui::ShadowEffectWidget {
    Q_OBJECT
public:
    explicit CopyBackupTimeWidget(QWidget* parent = nullptr);
    ~CopyBackupTimeWidget() override;

    // Offers every named plan but the source; a negative source or a null
    // array offers nothing.
    void setPlans(int sourcePlan, GROUP_INFO* plans);
    const QVector<QAbstractButton*>& planBoxes() const { return m_planBoxes; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void signalDiapalySchedule();

public slots:
    void onOkBtnClicked();

private:
    void initUi();
    void initConnect();
    void clearPlanBoxes();
    int planIndexByName(const QString& name) const;

    Ui::CopyBackupTimeWidget* m_ui;
    GROUP_INFO* m_plans = nullptr;
    int m_sourcePlan = -1;
    QVector<QAbstractButton*> m_planBoxes;
    QVBoxLayout* m_boxLayout = nullptr;
    bool m_warning = false;
};
