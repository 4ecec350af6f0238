#pragma once
// The detail popup of the running-backup panel: the backup mode, the number
// of cards, and backed-up against total sizes with a round progress bar, once
// for the current windows (and all manual runs) and once, in a second column
// shown only when a past window ran, for yesterday's windows. Every value
// comes from the panel.

#include <QStringList>

#include <velui_widget.h>

class QLabel;

namespace Ui {
class PlanDetailWidget;
}

class PlanDetailWidget : public velui::ShadowEffectWidget {
    Q_OBJECT
public:
    explicit PlanDetailWidget(QWidget* parent = nullptr);
    ~PlanDetailWidget() override;

    // 0 scheduled, 1 manual; other values change nothing.
    void setMode(int mode);
    void setParallelNum(int number);
    // Each total before its backed-up size: the percentage is computed
    // against the total stored last.
    void setTotalSize(int mb);
    void setBackupSize(int mb);
    void setPastTotalSize(int mb);
    void setPastBackupSize(int mb);
    void setPastVisible(bool shown);
    // The channels that wait to retry after a failed attempt, shown under
    // the number of cards; the line is hidden while none waits.
    void setRetryChannels(const QStringList& channels);
    // Both bars to 0, the past column and the retry line hidden, the narrow
    // size.
    void reset();

private:
    void initConnection();

    Ui::PlanDetailWidget* m_ui;
    QLabel* m_retryTitleLabel = nullptr;
    QLabel* m_retryLabel = nullptr;
    int m_totalSize = 0;
    int m_backupSize = 0;
    int m_pastTotalSize = 0;
    int m_pastBackupSize = 0;
};
