#pragma once
// Step 2 of the first-run guide: the choice between "Immediate Backup" (a
// one-off manual backup) and "Schedule Backup" (a weekly plan). Only the two
// buttons act; a press on the frame around a button changes nothing.

#include <QWidget>

namespace Ui {
class BackupConfigWidget;
}

class BackupConfigWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BackupConfigWidget(QWidget *parent = nullptr);
    ~BackupConfigWidget() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void signalImmediateBackup();
    void signalPlanBackup();

private:
    Ui::BackupConfigWidget *ui;
};
