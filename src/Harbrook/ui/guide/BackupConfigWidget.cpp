#include "BackupConfigWidget.h"

#include "ui_BackupConfigWidget.h"

#include <widgets/ConnectReport.h>

#include <QEvent>

BackupConfigWidget::BackupConfigWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::BackupConfigWidget)
{
    ui->setupUi(this);
    // The style sheet paints the background of this plain widget.
    setAttribute(Qt::WA_StyledBackground, true);
    ui->stackedWidget->setCurrentIndex(0);
    ui->immedFrame->installEventFilter(this);
    ui->planFrame->installEventFilter(this);
    HARBROOK_CHECK_CONNECT(
        connect(ui->immediateBackupToolButton, SIGNAL(clicked()), this, SIGNAL(signalImmediateBackup())));
    HARBROOK_CHECK_CONNECT(connect(ui->scheduleBackupToolButton, SIGNAL(clicked()), this, SIGNAL(signalPlanBackup())));
}

BackupConfigWidget::~BackupConfigWidget()
{
    delete ui;
}

bool BackupConfigWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The stack has only the choice page, so asking it for another page
    // keeps the choice page shown.
    if (event->type() == QEvent::MouseButtonPress) {
        int page = -1;
        if (watched == ui->immedFrame)
            page = 1;
        else if (watched == ui->planFrame)
            page = 2;
        if (page >= 0 && page < ui->stackedWidget->count())
            ui->stackedWidget->setCurrentIndex(page);
    }
    return QWidget::eventFilter(watched, event);
}
