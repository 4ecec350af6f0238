#pragma once
// The card list of the running-backup panel: a graphics view (PlanView) over
// a scene (PlanScene) that keeps one card (PlanItem) per plan run, carried
// into the scene by a GraphicsProxyWidget, one under another at a fixed pitch
// of 120 pixels. Cards can be dragged with the mouse; a press on one of a
// card's buttons reaches the button.
//
// Adding refuses a second card with the same planId and flag; progress,
// channel, video time and total size find a card by (planId, flag); deleting
// and the waiting or running state match (planId, backupType, flag). An
// operation naming a key without a card does nothing.

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <QStringList>

#include "running/PlanItem.h"

class GraphicsProxyWidget : public QGraphicsProxyWidget {
    Q_OBJECT
public:
    GraphicsProxyWidget();
    ~GraphicsProxyWidget() override;

    // The card it carries (null before a card is set).
    PlanItem* card();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool onButton(QGraphicsSceneMouseEvent* event);

    PlanItem* m_card = nullptr;
};

class PlanScene : public QGraphicsScene {
    Q_OBJECT
public:
    PlanScene();
    ~PlanScene() override;

    void addPlan(const PLAN_ITEM_INFO& info);
    void clearPlans();
    void updateProgress(int planId, int flag, int backupMB, int percent, int channelMB, int channelPercent);
    void setChannelInfo(int planId, int flag, const QString& channelName, int channelTotalMB);
    void setVideoTime(int planId, int flag, const QString& start, const QString& end);
    void setTotalSize(int planId, int flag, int totalMB);
    void setPlanState(int planId, int backupType, int flag, int state);
    void setRetryWait(int planId, int flag, const QString& channelName, const QString& at);
    void setPaused(bool paused);
    int currentBackupSize() const;
    int currentTotalSize() const;
    int pastBackupSize() const;
    int pastTotalSize() const;
    // The channels that wait to retry, one per card that says so.
    QStringList retryChannels() const;
    // Fixes every card's width to the scene's width.
    void resizeCards();

    // Number of cards in the list, and the cards in display order.
    int cardCount() const { return m_proxies.size(); }
    QList<PlanItem*> cards() const;
    int pitch() const { return m_pitch; }

signals:
    void signalDelete(int planId, int backupType, int flag);
    void signalShowDetail(int planId, int backupType, int flag);
    void signalPause(int planId, int backupType, int flag);
    void signalContinue(int planId, int backupType, int flag);

public slots:
    void onProgress(PlanProgress& progress);
    void deletePlan(int planId, int backupType, int flag);
    void onDestroyed();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    PlanItem* find(int planId, int flag) const;
    PlanItem* find(int planId, int backupType, int flag) const;
    void removeProxy(GraphicsProxyWidget* proxy);
    void placeCards();
    int sum(int flag, bool backedUp) const;

    QList<GraphicsProxyWidget*> m_proxies;
    int m_pitch = 120;
};

class PlanView : public QGraphicsView {
    Q_OBJECT
public:
    explicit PlanView(QWidget* parent = nullptr);
    ~PlanView() override;

    void addPlan(PLAN_ITEM_INFO& info);
    void clearPlans();
    void deletePlan(int planId, int backupType, int flag);
    void updateProgress(int planId, int flag, int backupMB, int percent, int channelMB, int channelPercent);
    void setChannelInfo(int planId, int flag, const QString& channelName, int channelTotalMB);
    void setVideoTime(int planId, int flag, const QString& start, const QString& end);
    void setTotalSize(int planId, int flag, int totalMB);
    void setPlanState(int planId, int backupType, int flag, int state);
    // A channel of the run (planId, flag) waits to retry at the time text.
    void setRetryWait(int planId, int flag, const QString& channelName, const QString& at);
    void setPaused(bool paused);
    int currentBackupSize() const;
    int currentTotalSize() const;
    int pastBackupSize() const;
    int pastTotalSize() const;
    QStringList retryChannels() const;
    // The number of graphics items in the scene (one per card).
    int planCount() const;

    PlanScene* planScene() const { return m_scene; }

signals:
    void signalProgress(PlanProgress& progress);
    void signalDelete(int planId, int backupType, int flag);
    void signalShowDetail(int planId, int backupType, int flag);
    void signalPause(int planId, int backupType, int flag);
    void signalContinue(int planId, int backupType, int flag);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateSceneRect();

    PlanScene* m_scene;
};
