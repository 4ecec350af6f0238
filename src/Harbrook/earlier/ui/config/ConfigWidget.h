#pragma once
// The earlier build's "System Configuration" page: ConfigMainPage in a page
// frame whose OK stores the settings and returns home, and whose Cancel (or
// the home button) leaves without storing; the pages keep what was typed.

#include "frame/ToolWidget.h"

class ConfigMainPage;
class QWheelEvent;

class ConfigWidget : public ToolWidget {
    Q_OBJECT
public:
    explicit ConfigWidget(QWidget* parent = nullptr);

    ConfigMainPage* mainPage() const { return m_mainPage; }

public slots:
    // Stores the settings; returns home when they were stored.
    void onSave();

protected:
    // Towards the user: the next page; away (or no turn): the previous one.
    void wheelEvent(QWheelEvent* event) override;

private:
    ConfigMainPage* m_mainPage;
};
