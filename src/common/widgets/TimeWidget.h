#pragma once
// Edits one daily time window (start and end side by side in one bordered
// box) and marks a window that runs past midnight with "(+1Day)".

#include <QTime>
#include <QWidget>

namespace Ui {
class TimeWidget;
class TimeItem;
}

class TimeWidget : public QWidget {
    Q_OBJECT
public:
    explicit TimeWidget(QWidget* parent = nullptr);
    ~TimeWidget() override;

    // Sets the start, then the end; each change updates the hint as if typed.
    void setTime(const QTime& start, const QTime& end);
    QTime startTime() const;
    QTime endTime() const;
    // Switches the hint logic on or off; does not itself show or hide it.
    void setNextDayHintEnabled(bool enabled);
    bool isNextDayHintEnabled() const { return m_nextDayHint; }
    void setNextDayHintVisible(bool visible);

    static const char* const kNormalFrameStyle;
    static const char* const kHoverFrameStyle;

public slots:
    void onTimeChanged();
    void onSetEnabled(bool enabled);
    void onSetDisabled(bool disabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Ui::TimeWidget* m_ui;
    bool m_nextDayHint = true;
};

// A plain widget that fills itself white, or #f2f2f2 while disabled.
class BottomFrame : public QWidget {
    Q_OBJECT
public:
    explicit BottomFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TimeItem : public QWidget {
    Q_OBJECT
public:
    explicit TimeItem(QWidget* parent = nullptr);
    ~TimeItem() override;

private:
    Ui::TimeItem* m_ui;
};
