#pragma once
// The earlier channel picker's "All" view: every device's panel one below the
// other, as the per-device panels look (header with the fold button and the
// device's name, the thumbnail cards three a row), drawn by an item view
// instead of a widget per card, so that a thousand devices of 64 channels
// cost only the cards on screen. Panels and cards are drawn from hidden
// pattern widgets (a SingleDeviceChannelWidget and a ChannelItem), so both
// keep one look; pictures are read when first drawn and kept in a bounded
// cache.
//
// The marks (ticked, free or held by a plan with its tip, folded) are the
// picker's model's; the view asks for ticks through signalCheckChannel and
// folds a panel itself. What a card's picture shows follows the picker's
// capture state (setCaptureState): the thumbnail file when it exists; while
// the device's pictures are being taken, the shared waiting animation; after
// that the example picture, as the per-device panels do.

#include <widgets/WaitingAnimation.h>

#include <QCache>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QSet>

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

    // The rows whose pictures are being taken in this opening, and whether
    // the picture thread still runs.
    void setCaptureState(const QSet<int>* queuedRows, bool threadRunning);

    // Height of the device's panel (without the room below it).
    int pageHeight(int row) const;
    // Where the view draws, in the viewport's coordinates (empty when the
    // row is not laid out, or the card folded away).
    QRect pageRect(int row) const;
    QRect cardRect(int row, int position) const;
    QRect cardBoxRect(int row, int position) const;
    QRect openButtonRect(int row) const;

    // Forgets the pictures read so far and lets go of the animation.
    void releasePictures();
    int pictureCount() const { return m_pictures.count(); }
    // Whether the view keeps the shared waiting animation running.
    bool holdsAnimation() const { return m_animation.isHeld(); }

    // Room between two panels, as the picker's column has it.
    static constexpr int kPageSpacing = 6;

signals:
    // A click on a card's box asks for its tick.
    void signalCheckChannel(int row, int position, bool checked);
    // A device's panel was drawn: its pictures are wanted.
    void signalPageShown(int row);
    // A panel was folded or opened.
    void signalFolded(int row, bool folded);

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Delegate;
    friend class Delegate;

    enum class Part { None, Open, Name, CardBox, Card };
    struct Hit {
        int row = -1;
        int card = -1;
        Part part = Part::None;
    };
    enum class Picture { Default, File, Waiting, Example };

    void buildPatterns();
    // Lays the patterns out at the viewport's width and takes their geometry.
    void measure();
    void paintPage(QPainter* painter, const QRect& rect, int row);
    void paintCard(QPainter* painter, const QPoint& at, int row, int position);
    // The pattern card, set up as the channel's card would be.
    ChannelItem* patternCard(int row, int position);
    QString channelText(int row, int position) const;
    Picture pictureOf(int row, const QString& file) const;
    QPixmap picture(const QString& path);
    Hit hitAt(const QPoint& point) const;
    void onAnimationFrame();
    void relayout();

    ChannelPickModel* m_model = nullptr;
    const QSet<int>* m_queuedRows = nullptr;
    bool m_threadRunning = false;
    QPointer<SingleDeviceChannelWidget> m_pagePattern;
    QPointer<ChannelItem> m_cardPattern;
    int m_measuredWidth = -1;
    // Geometry taken from the patterns, in page and card coordinates.
    QRect m_headerRect;
    QRect m_openRect;
    QRect m_nameRect;
    int m_foldedHeight = 0;
    int m_bottomMargin = 0;
    QPoint m_cardOrigin;
    QSize m_cardSize;
    int m_columnStep = 0;
    int m_rowStep = 0;
    QRect m_cardBoxRect;
    QRect m_pictureRect;
    // Pictures cut to the card's picture, by file path.
    QCache<QString, QPixmap> m_pictures;
    // The part of the viewport being painted, and the pictures drawn waiting.
    QRegion m_paintRegion;
    QRegion m_waitingRects;
    WaitingAnimation::Hold m_animation;
    Hit m_pressed;
};
