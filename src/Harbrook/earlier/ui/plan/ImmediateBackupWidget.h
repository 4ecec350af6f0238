#pragma once
// The earlier "Backup Now" page frame around ImmediateBackupMainPage. It has
// no signals or slots of its own; its OK and Cancel buttons stay visible and
// do nothing for this page.

#include "frame/ToolWidget.h"

class ImmediateBackupMainPage;

class ImmediateBackupWidget : public ToolWidget {
    Q_OBJECT
public:
    explicit ImmediateBackupWidget(QWidget* parent = nullptr);

    ImmediateBackupMainPage* mainPage() const { return m_mainPage; }

private:
    ImmediateBackupMainPage* m_mainPage;
};
