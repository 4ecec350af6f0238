/*
 * Paints the guide's four-step progress bar by giving marks, names and connecting lines a new
 * style sheet. setStep() touches just the step before, the current one and the one after, so the
 * guide has to move one step at a time; a jump from 0 to 2 would leave step 0 painted as current.
 */
#include "GuideTitle.h"

#include "ui_GuideTitle.h"

#include <widgets/ConnectReport.h>

#include <QLabel>

namespace {

const char kIconFolder[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/";
const char kCurrentColour[] = "color: #2A9BFB;";
const char kDoneColour[] = "color: #666666;";
const char kNextColour[] = "color: #999999;";
const char kDoneLine[] = "border: 1px solid #2A9BFB;";
const char kNextLine[] = "border: 1px solid #E6E6E6;";

QString background(const QString &image)
{
    return QStringLiteral("background: url(%1%2);").arg(QLatin1String(kIconFolder), image);
}

} // namespace

GuideTitle::GuideTitle(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::GuideTitle)
{
    ui->setupUi(this);
    setFixedHeight(128);
    HARBROOK_CHECK_CONNECT(connect(ui->exitPushButton, SIGNAL(clicked()), this, SIGNAL(signalExitGuid())));
}

GuideTitle::~GuideTitle()
{
    delete ui;
}

void GuideTitle::setStep(int step)
{
    // Per step: its mark, its name and the line that leads to it.
    QLabel *const marks[] = {ui->firstLabel, ui->secondeLabel, ui->thirdLabel, ui->fouthLabel};
    QLabel *const names[] = {ui->systemLabel, ui->addDeviceLabel, ui->backupModelLabel, ui->backupLabel};
    // A line has the index of the step it leads to. The first step has none, and the null entry is
    // never reached, as both uses below have an index of at least 1.
    QFrame *const lines[] = {nullptr, ui->oneToTowFrame, ui->twoToThreeFrame, ui->threeToFourFrame};
    if (step < 0 || step > 3)
        return;

    if (step > 0) {
        const int done = step - 1;
        marks[done]->setStyleSheet(background(QStringLiteral("title_success.png")));
        names[done]->setStyleSheet(QLatin1String(kDoneColour));
        lines[step]->setStyleSheet(QLatin1String(kDoneLine));
    }
    // Steps count from 0 but picture names from 1: step 1 shows "2_click.png" and the step after
    // it "3_nor.png".
    marks[step]->setStyleSheet(background(QStringLiteral("%1_click.png").arg(step + 1)));
    names[step]->setStyleSheet(QLatin1String(kCurrentColour));
    // The last step has no successor; index 4 would lie past the end of the arrays.
    if (step < 3) {
        const int next = step + 1;
        lines[next]->setStyleSheet(QLatin1String(kNextLine));
        marks[next]->setStyleSheet(background(QStringLiteral("%1_nor.png").arg(next + 1)));
        names[next]->setStyleSheet(QLatin1String(kNextColour));
    }
}
