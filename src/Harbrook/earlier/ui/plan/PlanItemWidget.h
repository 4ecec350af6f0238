#pragma once
// The edit and remove icons laid over a row of the earlier plan list. Both
// show while the pointer is over the row. A press on an icon marks it and
// then passes on to the list (the row becomes current); the release emits
// the marked icon's signal. The signals carry no plan number: the list works
// on its current row.

#include <QWidget>

namespace Ui {
class PlanItemWidget;
}

class PlanItemWidget : public QWidget {
    Q_OBJECT
public:
    explicit PlanItemWidget(QWidget* parent = nullptr);
    ~PlanItemWidget() override;

    // The icons' places, in the row widget's coordinates.
    QRect editRect() const;
    QRect removeRect() const;

signals:
    void signalRemove();
    void signalEdit();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showIcons(bool on);

    Ui::PlanItemWidget* ui;
    bool m_hovered = false;
    bool m_editPressed = false;
    bool m_removePressed = false;
};
