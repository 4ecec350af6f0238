#pragma once
// The earlier base of the panels that slide in from the right: a title bar
// with a close button, the panel's content and OK and Cancel at the bottom.
// It neither hides nor moves itself (the main window slides it): close and
// Cancel only emit signalHideWidget, OK only signalOkWidget. Unlike the
// current build's base it has no edge line, no grey bottom bar, no way to
// disable OK or hide the buttons, and nothing runs when it is shown.

#include <QFrame>

namespace Ui {
class RightPushWidget;
}

class BaseRightPushWidget : public QFrame {
    Q_OBJECT
public:
    explicit BaseRightPushWidget(QWidget* parent = nullptr);
    ~BaseRightPushWidget() override;

    // Adds the panel's content to the content area.
    void addMainWidget(QWidget* content);
    // The title bar's text ("TextLabel" until set).
    void setTitle(const QString& text);

signals:
    // The user closed or cancelled the panel.
    void signalHideWidget();
    // The user confirmed the panel.
    void signalOkWidget();

public slots:
    void onClose();
    void onConfirm();

private:
    Ui::RightPushWidget* m_ui;
};
