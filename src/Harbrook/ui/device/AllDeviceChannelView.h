#pragma once
// The channel picker's "All Device" view: every device's page one below the
// other, as the per-device pages look (header with the open button and the
// device's name, the "All" box, the thumbnail cards three to a row), drawn by
// an item view instead of a widget per card, so that a thousand devices of
// 64 channels cost only the rows on screen. The page and the cards are drawn
// from hidden pattern widgets (a SingleDeviceChannelWidget and two
// ChannelItems), so both keep one look; pictures are read when first drawn
// and kept in a bounded cache. PagedCardView holds what this view shares
// with the earlier build's.
//
// A card's frame shows its tick (and the pointer over a card that can be
// ticked), however the tick was set: in this view, on the device's own page,
// by the "All" box or by the plan. The view changes only the folding of the
// pages itself; checks are asked for through its signals, and the picker
// sets them in the model.

#include <widgets/PagedCardView.h>

#include <QPointer>

class ChannelItem;
class ChannelPickModel;
class SingleDeviceChannelWidget;

class AllDeviceChannelView : public PagedCardView {
    Q_OBJECT
public:
    explicit AllDeviceChannelView(QWidget* parent = nullptr);
    ~AllDeviceChannelView() override;

    void setPickModel(ChannelPickModel* model);
    ChannelPickModel* pickModel() const { return m_model; }

    // Height of the device's page (without the room below it).
    int pageHeight(int row) const override;
    // Where the page's "All" box lies, in the viewport's coordinates (empty
    // when the row is not laid out or folded).
    QRect allBoxRect(int row) const;

    // Room between two pages, as the picker's page layout has it.
    static constexpr int kPageSpacing = 12;

signals:
    // A click asks for a channel's check, or for every enabled channel of a
    // page ("All" box).
    void signalCheckChannel(int row, int position, bool checked);
    void signalCheckAll(int row, bool checked);

protected:
    void pagesReset() override;
    int pageCount() const override;
    int cardCount(int row) const override;
    bool isFolded(int row) const override;
    int pageWidth() const override;
    void paintPage(QPainter* painter, const QRect& rect, int row) override;
    void measurePatterns(int width) override;
    Part pagePartAt(int row, const QPoint& local) const override;
    void clicked(const Hit& hit) override;
    QImage fitPicture(const QImage& image) const override;

    bool viewportEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildPatterns();
    void paintCard(QPainter* painter, const QPoint& at, int row, int position);
    // The pattern card, set up as the channel's card would be.
    ChannelItem* patternCard(int row, int position);
    // The card shows the checked frame: ticked, or under the pointer.
    bool framed(int row, int position) const;
    void setHover(int row, int card);
    void updateCard(int row, int card);

    ChannelPickModel* m_model = nullptr;
    QPointer<SingleDeviceChannelWidget> m_pagePattern;
    QPointer<ChannelItem> m_plainCard;
    QPointer<ChannelItem> m_checkedCard;
    // The "All" box's geometry, in page coordinates.
    QRect m_allAreaRect;
    QRect m_allBoxRect;
    int m_hoverRow = -1;
    int m_hoverCard = -1;
};
