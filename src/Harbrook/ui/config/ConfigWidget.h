#pragma once
// The "System Configuration" page of the main window: the settings pages of
// ConfigMainPage in a page frame whose OK saves them and whose Cancel (or the
// home button) leaves without saving.

#include "frame/ToolWidget.h"

class ConfigMainPage;
class QWheelEvent;

class ConfigWidget : public ToolWidget {
    Q_OBJECT
public:
    explicit ConfigWidget(QWidget* parent = nullptr);

    // Reloads the settings pages from the stored settings (on page 0).
    void showConfig();
    ConfigMainPage* mainPage() const { return m_mainPage; }

signals:
    void signalDiskChanged();
    void signalParaNumChanged(int number);

public slots:
    // The current settings page's first field takes the focus.
    void onSetFocus();
    void onSave();

protected:
    // Down: the next settings page; up: the previous one.
    void wheelEvent(QWheelEvent* event) override;

private:
    ConfigMainPage* m_mainPage;
};
