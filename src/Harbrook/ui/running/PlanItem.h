#pragma once
// One plan card of the running-backup panel: the plan's name and overall
// progress, the channel being downloaded with its own progress and sizes, the
// video time span of the file being fetched, and the plan's time window (a
// scheduled run) or the time the run has been going (a manual run).
//
// A card is addressed by (planId, backupType, flag): plan slot, 0 scheduled or
// 1 manual, 0 current window or manual run, 1 yesterday's window.

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <widgets/NameElide.h>

class QAbstractButton;
class QButtonGroup;
class QTimer;

namespace Ui {
class PlanItem;
}

// The description of one card when it is added; the card keeps a copy.
struct PLAN_ITEM_INFO {
    QString name;
    int planId = -1;
    // 0 and 1: start and end of the plan's window ("yyyy-MM-dd hh:mm:ss");
    // 2 and 3 are carried but never shown.
    QString timeTexts[4];
    // Total of the run in MB; -1 makes the card start waiting.
    double totalSize = 0;
    double backupSize = 0;
    int backupType = 0;
    int flag = 0;
};

// Progress of a plan as PlanView::signalProgress carries it.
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
    // Card states.
    enum { StateRunning = 1, StateWaiting = 2 };

    explicit PlanItem(const PLAN_ITEM_INFO& info, QWidget* parent = nullptr);
    ~PlanItem() override;

    PLAN_ITEM_INFO info() const { return m_info; }
    int backupSize() const { return m_backupMB; }
    int totalSize() const { return m_totalMB; }
    int planState() const { return m_state; }
    void setTotalSize(int mb);
    void setInfo(const PLAN_ITEM_INFO& info);
    // Overall progress; a negative channel figure leaves the channel part as it is.
    void updateProgress(int backupMB, int percent, int channelMB, int channelPercent);
    void setChannelInfo(const QString& channelName, int channelTotalMB);
    void setVideoTime(const QString& start, const QString& end);
    // 1 running look, 2 waiting look; other values change nothing.
    void setPlanState(int state);
    // A channel of the run failed and waits for its next attempt at the
    // given time (a short time text): the card takes the waiting look and
    // says so until the next progress. The channel name is kept for the
    // detail popup.
    void setRetryWait(const QString& channelName, const QString& at);
    // The channel that waits to retry, empty while none does.
    QString retryChannel() const { return m_retryChannel; }
    void setPauseState(bool paused);
    void applyProgress(const PlanProgress& progress);
    // True when the point (card coordinates) is on a visible button.
    bool isOnButton(const QPoint& point) const;
    // Takes the card out of service once its list has dropped it: it and the
    // proxy that carries it are deleted later, but only once none of its
    // button slots is running. Those wait with events processed (the delete
    // question, a pause), and whatever arrives meanwhile may drop the card.
    void release();
    // True once release has been called.
    bool isReleased() const { return m_released; }

signals:
    void signalDelete(int planId, int backupType, int flag);
    void signalShowDetail(int planId, int backupType, int flag);
    void signalPause(int planId, int backupType, int flag);
    void signalContinue(int planId, int backupType, int flag);

public slots:
    void onClickButton(QAbstractButton* button);
    void onClickPauseBtn();

private slots:
    void onUpdateTime();
    void onSetPauseBtnEnabled();

private:
    void initUi();
    void initConnection();
    // The channel row before the run's first figures: the plan's first
    // channel, a manual plan's span of recordings, "—" for what is not
    // known yet.
    void showFirstTexts();
    // The state look: the icon's sheet (as a QLabel rule, or a bare
    // declaration) and the strip's colour.
    void setLook(const char* icon, const char* color, bool asRule);
    // Deletes the card with its proxy (later), unless a button slot runs.
    void disposeWhenIdle();

    friend class PlanItemBusy;

    Ui::PlanItem* m_ui;
    PLAN_ITEM_INFO m_info;
    QButtonGroup* m_buttonGroup = nullptr;
    QTimer* m_timer = nullptr;
    QDateTime m_lastTick;
    QDateTime m_startTime;
    int m_elapsedSeconds = 0;
    int m_pausedSeconds = 0;
    int m_backupMB = 0;
    int m_totalMB = 0;
    int m_state = StateRunning;
    QString m_retryChannel;
    // The plan's channels may be of many devices: their names keep what
    // tells them apart.
    NameElide::DeviceMix m_channelMix;
    // Button slots under way, and whether the list has dropped the card.
    int m_busy = 0;
    bool m_released = false;
};
