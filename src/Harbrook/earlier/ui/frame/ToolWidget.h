#pragma once
// The frame of a full page: the page title (ToolTitle, 57 pixels high) at the
// top, the page's own content below it, and a bottom bar with OK and Cancel.
// The clicks come out as signals. The earlier frame watches no events: it
// has no signal for Cancel losing the focus.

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

signals:
    void signalHomePage();
    void signalOKButtonClicked();
    void signalCancelButtonClicked();

private:
    void initUi();
    void initConnection();

    Ui::ToolWidget* m_ui;
    ToolTitle* m_toolTitle = nullptr;
};
