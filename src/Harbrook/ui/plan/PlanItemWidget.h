#pragma once
// One row of the plan list: a no-channel mark, the plan's name, and, while
// the pointer is over the row, an edit and a remove image. A press on an
// image and the release after it ask for a rename or a removal; the press
// also reaches the list, so the row becomes current.

#include <QString>
#include <QWidget>

namespace Ui {
class PlanItemWidget;
}

class PlanItemWidget : public QWidget {
    Q_OBJECT
public:
    explicit PlanItemWidget(QWidget* parent = nullptr);
    ~PlanItemWidget() override;

    void setPlanId(int planId);
    int planId() const { return m_planId; }
    // Stores the name and shows it.
    void setName(const QString& name);
    // The shown name without leading and trailing blanks.
    QString planName() const;
    // The name as it was set.
    const QString& name() const { return m_name; }
    void setNameColor(const QString& color);
    // The white images of the selected row, or the grey ones.
    void setSelectedIcons(bool selected);
    void setNoChannelTipVisible(bool visible);
    bool isNoChannelTipVisible() const;

    // Where a press asks for a rename or a removal (row coordinates).
    QRect editRect() const;
    QRect removeRect() const;

signals:
    void signalRemove(int planID);
    void signalEdit(int planID);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setImagesVisible(bool visible);

    Ui::PlanItemWidget* m_ui;
    int m_planId = -1;
    QString m_name;
    bool m_editPressed = false;
    bool m_removePressed = false;
    bool m_hovered = false;
};
