#pragma once
// Edits a start and an end time side by side ("start - end"). The earlier
// form keeps no state of its own: it neither compares the two times nor
// marks an end before the start.

#include <QTime>
#include <QWidget>

namespace Ui {
class TimeWidget;
}

class TimeWidget : public QWidget {
    Q_OBJECT
public:
    explicit TimeWidget(QWidget* parent = nullptr);
    ~TimeWidget() override;

    QTime startTime() const;
    QTime endTime() const;
    void setTime(const QTime& start, const QTime& end);

private:
    Ui::TimeWidget* m_ui;
};
