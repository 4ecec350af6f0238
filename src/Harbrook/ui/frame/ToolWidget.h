#pragma once
// The frame of a full page: the page title (ToolTitle) at the top, the page's
// own content below it, and a bottom bar with OK and Cancel. The clicks come
// out as signals; Cancel losing the keyboard focus is reported too.

#include <QFrame>

class QPushButton;
class ToolTitle;

namespace Ui {
class ToolWidget;
}

class ToolWidget : public QFrame {
    Q_OBJECT
public:
    explicit ToolWidget(QWidget* parent = nullptr);
    ~ToolWidget() override;

    // Appends the widget to the content, in the next row below the title.
    void addMainWidget(QWidget* widget);
    void setTitle(const QString& title);

    QPushButton* okButton() const;
    QPushButton* cancelButton() const;

    // Pages without OK and Cancel hide the bottom bar; its height goes to the
    // content.
    void hideBottomWidget();
    void hideTitle();
    void showTitle();
    void setOkButtonVisible(bool visible);
    void setCancelButtonVisible(bool visible);

    // Reports Cancel losing the focus; never swallows an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void signalHomePage();
    void signalOKButtonClicked();
    void signalCancelButtonClicked();
    void signalCancelButtonFocusOut();

private:
    void initUi();
    void initConnection();

    Ui::ToolWidget* m_ui;
    ToolTitle* m_toolTitle = nullptr;
};
