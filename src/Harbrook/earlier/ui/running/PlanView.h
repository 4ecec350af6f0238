#pragma once
// The cards of the earlier running-backup page: a graphics view (PlanView)
// over a scene (PlanScene) holding one card (PlanItem) per plan and window,
// each carried by a GraphicsProxyWidget. The scene does not arrange its cards:
// every card is added at the scene origin and the user drags them apart. A
// press on a card's delete or detail button reaches the button.
//
// A card is found by its plan number and past flag; an operation naming a
// key without a card changes nothing.

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>

#include "running/PlanItem.h"

class GraphicsProxyWidget : public QGraphicsProxyWidget {
    Q_OBJECT
public:
    GraphicsProxyWidget();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    // True when the event lies on the card's delete or detail button (the
    // card's widgets then get it too).
    bool onButton(QGraphicsSceneMouseEvent* event);

    PlanItem* m_card = nullptr;
};

class PlanScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit PlanScene(QObject* parent = nullptr);
    ~PlanScene() override;

    // Refuses a second card with the same plan number and past flag.
    void addPlan(const PLAN_ITEM_INFO& info);
    void setChannelInfo(int plan, int pastFlag, QString channelName, int channelTotalMB);
    void updateTaskInfo(int plan, int pastFlag, int totalBackupSize, int totalPercent, int channelBackupSize,
                        int channelPercent);

    // The cards in the order added.
    QList<PlanItem*> cards() const;

signals:
    void signalDelete(int planId);
    void signalShowDetail(int planId);

public slots:
    void onProgress(const PlanProgress& progress);
    // Takes the first card of the plan (whatever its past flag) out of the
    // scene; it is never updated again.
    void deletePlan(int planId);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    PlanItem* find(int plan, int pastFlag) const;

    QList<GraphicsProxyWidget*> m_proxies;
    // Cards taken out by deletePlan, freed with the scene.
    QList<GraphicsProxyWidget*> m_removed;
};

class PlanView : public QGraphicsView {
    Q_OBJECT
public:
    explicit PlanView(QWidget* parent = nullptr);
    ~PlanView() override;

    void addPlan(const PLAN_ITEM_INFO& info);
    void setChannelInfo(int plan, int pastFlag, QString channelName, int channelTotalMB);
    void updateTaskInfo(int plan, int pastFlag, int totalBackupSize, int totalPercent, int channelBackupSize,
                        int channelPercent);
    // The number of items in the scene.
    int planCount() const;

    PlanScene* planScene() const { return m_scene; }

signals:
    void signalProgress(PlanProgress progress);
    void signalDelete(int planId);
    void signalShowDetail(int planId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PlanScene* m_scene;
};
