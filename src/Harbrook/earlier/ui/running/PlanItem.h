#pragma once
// One plan card of the earlier running-backup page: the plan's name, its
// overall progress, the channel being backed up with its progress and sizes,
// and a delete and a detail button. A card is keyed by its plan number and
// its past flag.

#include <QString>
#include <QWidget>

#include <cstdint>

class QAbstractButton;
class QButtonGroup;

namespace Ui {
class PlanItem;
}

// The description of one card; the card keeps a copy.
struct PLAN_ITEM_INFO {
    QString name;
    int planId = -1;
    QString startTime;
    QString endTime;
    QString otherTexts[2];        // carried, not shown
    int64_t totalSize = 0;        // carried, not shown
    int64_t backupSize = 0;       // carried, not shown
    int backupType = 0;           // 0 scheduled plan, 1 manual plan
    uint8_t flag = 0;             // 1 for the past window of a plan
};

// Progress of a plan as PlanView::signalProgress carries it (sizes in MiB).
struct PlanProgress {
    double totalSize = 0;
    double backupSize = 0;
    QString channelName;
    double channelTotalSize = 0;
    double channelBackupSize = 0;
};

class PlanItem : public QWidget {
    Q_OBJECT
public:
    explicit PlanItem(const PLAN_ITEM_INFO& info, QWidget* parent = nullptr);
    ~PlanItem() override;

    PLAN_ITEM_INFO planInfo() const { return m_info; }
    // Name, "start / end" time text, overall bar back to 0.
    void setPlanInfo(const PLAN_ITEM_INFO& info);
    // The channel's name and "/<total>MB"; channel bar back to 0.
    void setChannelInfo(QString channelName, int channelTotalMB);
    // Channel size "<n>MB", both bars and their percent labels; the overall
    // size is not shown, and negative channel figures leave the channel part
    // as it is.
    void updateProgress(int totalBackupSize, int totalPercent, int channelBackupSize, int channelPercent);
    // "<done>MB/<total>MB" as the time text, the channel text and both bars
    // (a bar whose total is 0 stays as it is).
    void applyProgress(const PlanProgress& progress);
    // True when the point (card coordinates) lies on the delete or detail button.
    bool isOnButton(QPoint point) const;

signals:
    void signalDelete(int planId);
    void signalShowDetail(int planId);

public slots:
    void onClickButton(QAbstractButton* button);

private:
    Ui::PlanItem* m_ui;
    PLAN_ITEM_INFO m_info;
    QButtonGroup* m_buttonGroup;
};
