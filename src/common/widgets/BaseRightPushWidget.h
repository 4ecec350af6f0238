#pragma once
// Base of the panels that slide in over the right-hand side of the main
// window: a title bar with a close button, the panel's content, and OK and
// Cancel at the bottom.

#include <QFrame>

namespace Ui {
class BaseRightPushWidget;
}

class BaseRightPushWidget : public QFrame {
    Q_OBJECT
public:
    explicit BaseRightPushWidget(QWidget* parent = nullptr);
    ~BaseRightPushWidget() override;

    void setTitle(const QString& title);
    // Adds the panel's content in the next free row of the content area.
    void addMainWidget(QWidget* widget);
    void setOkButtonEnabled(bool enabled);
    void hideButtons();

signals:
    // The panel has hidden itself (close button or Cancel).
    void signalHideWidget();
    // The user pressed OK; the panel stays shown and its owner decides.
    void signalOkWidget();

public slots:
    void onClose();
    void onConfirm();

protected:
    // Close and Cancel: hides the panel, then emits signalHideWidget().
    virtual void closePanel();
    // OK: emits signalOkWidget(). A subclass may replace what OK triggers.
    virtual void confirmPanel();
    // Called at every show, before the panel is painted; does nothing here.
    virtual void resetContent();

    void showEvent(QShowEvent* event) override;

private:
    Ui::BaseRightPushWidget* m_ui;
};
