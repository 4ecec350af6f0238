#pragma once
// The title bar of the first-run guide: a line of help, "Exit Wizard", and
// the four step marks with their names, joined by lines. setStep marks the
// steps before the given one as done, the given one as current and the one
// after it as next; until the first call the marks look as the style sheets
// draw them.

#include <QWidget>

namespace Ui {
class GuideTitle;
}

class GuideTitle : public QWidget
{
    Q_OBJECT
public:
    explicit GuideTitle(QWidget *parent = nullptr);
    ~GuideTitle() override;

    // 0 to 3; any other value changes nothing.
    void setStep(int step);

signals:
    void signalExitGuid();

private:
    Ui::GuideTitle *ui;
};
