#pragma once
// The channel picker's "All Device" view: every device's page one below the
// other, as the per-device pages look (header with the open button and the
// device's name, the "All" box, the thumbnail cards three to a row), drawn by
// an item view instead of a widget per card, so that a thousand devices of
// 64 channels cost only the rows on screen. The page and the cards are drawn
// from hidden pattern widgets (a SingleDeviceChannelWidget and two
// ChannelItems), so both keep one look; pictures are read when first drawn
// and kept in a bounded cache.
//
// A card's frame shows its tick (and the pointer over a card that can be
// ticked), however the tick was set: in this view, on the device's own page,
// by the "All" box or by the plan. The view changes only the folding of the
// pages itself; checks are asked for through its signals, and the picker
// sets them in the model.

#include <QCache>
#include <QListView>
#include <QPixmap>
#include <QPointer>

class ChannelItem;
class ChannelPickModel;
class SingleDeviceChannelWidget;

class AllDeviceChannelView : public QListView {
    Q_OBJECT
public:
    explicit AllDeviceChannelView(QWidget* parent = nullptr);
    ~AllDeviceChannelView() override;

    void setPickModel(ChannelPickModel* model);
    ChannelPickModel* pickModel() const { return m_model; }

    // Height of the device's page (without the room below it).
    int pageHeight(int row) const;
    // Where the view draws, in the viewport's coordinates (empty when the
    // row is not laid out, or the card folded away).
    QRect pageRect(int row) const;
    QRect cardRect(int row, int position) const;
    QRect cardBoxRect(int row, int position) const;
    QRect allBoxRect(int row) const;
    QRect openButtonRect(int row) const;

    // Forgets the pictures read so far; they are read again when drawn.
    void releasePictures();
    int pictureCount() const { return m_pictures.count(); }

    // Room between two pages, as the picker's page layout has it.
    static constexpr int kPageSpacing = 12;

signals:
    // A click asks for a channel's check, or for every enabled channel of a
    // page ("All" box).
    void signalCheckChannel(int row, int position, bool checked);
    void signalCheckAll(int row, bool checked);

protected:
    bool viewportEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Delegate;
    friend class Delegate;

    enum class Part { None, Open, All, CardBox, Card, Name };
    struct Hit {
        int row = -1;
        int card = -1;
        Part part = Part::None;
    };

    void buildPatterns();
    // Lays the patterns out at the viewport's width and takes their geometry.
    void measure();
    void paintPage(QPainter* painter, const QRect& rect, int row);
    void paintCard(QPainter* painter, const QPoint& at, int row, int position);
    // The pattern card, set up as the channel's card would be.
    ChannelItem* patternCard(int row, int position);
    // The card shows the checked frame: ticked, or under the pointer.
    bool framed(int row, int position) const;
    QPixmap picture(const QString& path);
    Hit hitAt(const QPoint& point) const;
    void setHover(int row, int card);
    void updateCard(int row, int card);
    void relayout();

    ChannelPickModel* m_model = nullptr;
    QPointer<SingleDeviceChannelWidget> m_pagePattern;
    QPointer<ChannelItem> m_plainCard;
    QPointer<ChannelItem> m_checkedCard;
    int m_measuredWidth = -1;
    // Geometry taken from the patterns, in page and card coordinates.
    QRect m_headerRect;
    QRect m_allAreaRect;
    QRect m_allBoxRect;
    QRect m_openRect;
    QRect m_nameRect;
    QPoint m_cardOrigin;
    QSize m_cardSize;
    int m_columnStep = 0;
    int m_rowStep = 0;
    QRect m_cardBoxRect;
    QRect m_pictureRect;
    // Pictures scaled to the card's picture, by file path.
    QCache<QString, QPixmap> m_pictures;
    int m_hoverRow = -1;
    int m_hoverCard = -1;
    Hit m_pressed;
};
