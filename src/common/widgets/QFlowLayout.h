#pragma once
// Lays its items out left to right and starts a new row when the next one
// would pass the right edge; the height it needs follows from its width.

#include <QLayout>
#include <QList>
#include <QStyle>

class QFlowLayout : public QLayout {
public:
    explicit QFlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit QFlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~QFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int horizontalGap() const;
    int verticalGap() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QLayoutItem* takeAt(int index) override;

private:
    int placeItems(const QRect& rect, bool heightOnly) const;
    int spacingFromParent(QStyle::PixelMetric metric) const;
    // The style that decides a gap for the item: its widget's, or else the
    // parent widget's, or else the application's.
    QStyle* styleFor(QLayoutItem* item) const;

    QList<QLayoutItem*> m_items;
    int m_hSpace;
    int m_vSpace;
};
