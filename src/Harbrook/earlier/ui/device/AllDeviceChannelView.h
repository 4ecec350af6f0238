#pragma once
// The earlier channel picker's "All" view: every device's panel one below the
// other, as the per-device panels look (header with the fold button and the
// device's name, the thumbnail cards three a row), drawn by an item view
// instead of a widget per card, so that a thousand devices of 64 channels
// cost only the cards on screen. Panels and cards are drawn from hidden
// pattern widgets (a SingleDeviceChannelWidget and a ChannelItem), so both
// keep one look; pictures are read when first drawn and kept in a bounded
// cache. PagedCardView holds what this view shares with the current build's.
//
// The marks (ticked, free or held by a plan with its tip, folded) are the
// picker's model's; the view asks for ticks through signalCheckChannel and
// folds a panel itself. What a card's picture shows follows the picker's
// capture state (setCaptureState): the thumbnail file when it exists; while
// the device's pictures are being taken, the shared waiting animation; after
// that the example picture, as the per-device panels do.

#include <widgets/PagedCardView.h>
#include <widgets/WaitingAnimation.h>

#include <QPointer>
#include <QRegion>
#include <QSet>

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

    // The rows whose pictures are being taken in this opening, and whether
    // the picture thread still runs.
    void setCaptureState(const QSet<int>* queuedRows, bool threadRunning);

    // Height of the device's panel (without the room below it).
    int pageHeight(int row) const override;

    // Forgets the pictures read so far and lets go of the animation.
    void releasePictures() override;
    // Whether the view keeps the shared waiting animation running.
    bool holdsAnimation() const { return m_animation.isHeld(); }

    // What the device list and a panel's header show for the model's device:
    // its name, or its address and port when it has none (the earlier device
    // page stores devices without a name).
    static QString deviceTitle(const ChannelPickModel& model, int row);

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
    int pageCount() const override;
    int cardCount(int row) const override;
    bool isFolded(int row) const override;
    int pageWidth() const override;
    void paintPage(QPainter* painter, const QRect& rect, int row) override;
    void measurePatterns(int width) override;
    void clicked(const Hit& hit) override;
    QImage fitPicture(const QImage& image) const override;

    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Picture { Default, File, Waiting, Example };

    void buildPatterns();
    void paintCard(QPainter* painter, const QPoint& at, int row, int position);
    // The pattern card, set up as the channel's card would be.
    ChannelItem* patternCard(int row, int position);
    QString channelText(int row, int position) const;
    Picture pictureOf(int row, const QString& file) const;
    void onAnimationFrame();

    ChannelPickModel* m_model = nullptr;
    const QSet<int>* m_queuedRows = nullptr;
    bool m_threadRunning = false;
    QPointer<SingleDeviceChannelWidget> m_pagePattern;
    QPointer<ChannelItem> m_cardPattern;
    // Geometry taken from the patterns besides the shared one, in page
    // coordinates.
    int m_foldedHeight = 0;
    int m_bottomMargin = 0;
    // The part of the viewport being painted, and the pictures drawn waiting.
    QRegion m_paintRegion;
    QRegion m_waitingRects;
    WaitingAnimation::Hold m_animation;
};
