#pragma once
// An item view that draws each row of its model as a page of thumbnail cards
// (a header with the open button and a name, then the cards three to a row),
// from hidden pattern widgets instead of a widget per card, so that a
// thousand pages of 64 cards cost only what is on screen. Holds what the
// channel pickers' "All" views of both builds share: the view's set-up, the
// delegate that hands painting and sizes to the view, the page and card
// geometry taken from the patterns, hit testing, a click (press and release
// on one part) and a bounded cache of the cards' pictures.
//
// A view built on it makes and measures its own patterns, says how many
// cards a page has and whether it is folded, draws a page and takes a click.

#include <QCache>
#include <QListView>
#include <QPixmap>

class QCheckBox;
class QHelpEvent;
class QImage;

class PagedCardView : public QListView {
    Q_OBJECT
public:
    ~PagedCardView() override;

    // Height of a page (without the room below it).
    virtual int pageHeight(int row) const = 0;
    // Where the view draws, in the viewport's coordinates (empty when the
    // row is not laid out, or the card folded away).
    QRect pageRect(int row) const;
    QRect cardRect(int row, int position) const;
    QRect cardBoxRect(int row, int position) const;
    QRect openButtonRect(int row) const;

    // Forgets the pictures read so far; they are read again when drawn.
    virtual void releasePictures();
    int pictureCount() const { return m_pictures.count(); }

    static constexpr int kCardsPerRow = 3;

protected:
    enum class Part { None, Open, Name, All, CardBox, Card };
    struct Hit {
        int row = -1;
        int card = -1;
        Part part = Part::None;
    };

    // pageSpacing: the room below each page.
    PagedCardView(int pageSpacing, QWidget* parent);

    // The pages' model; a reset forgets the pressed part and calls pagesReset.
    void setPages(QAbstractItemModel* model);
    virtual void pagesReset() {}

    virtual int pageCount() const = 0;
    virtual int cardCount(int row) const = 0;
    virtual bool isFolded(int row) const = 0;
    // Width of the page pageRect gives.
    virtual int pageWidth() const = 0;
    virtual void paintPage(QPainter* painter, const QRect& rect, int row) = 0;
    // Makes the patterns when there are none yet, lays them out at the width
    // and takes their geometry.
    virtual void measurePatterns(int width) = 0;
    // A part of an open page's own, tried before the cards (local: in page
    // coordinates).
    virtual Part pagePartAt(int row, const QPoint& local) const;
    // The left button pressed and released on one part.
    virtual void clicked(const Hit& hit) = 0;
    // The part of a picture file a card shows.
    virtual QImage fitPicture(const QImage& image) const = 0;

    // Measures the patterns at the viewport's width, once per width.
    void measure();
    // Where a card lies from its page's top left.
    QPoint cardOffset(int position) const;
    // The card grid's geometry from the pattern page's first, second and
    // fourth cards.
    void takeCardGrid(const QWidget* page, const QWidget* first, const QWidget* second, const QWidget* fourth);
    // The card's picture, read and fitted on first use and kept in the cache.
    QPixmap picture(const QString& path);
    Hit hitAt(const QPoint& point) const;
    void relayout();
    // Shows the text as the tip the help event asks for; none hides the tip
    // and leaves the event ignored.
    void showTip(QHelpEvent* help, const QString& text);
    // Sets a pattern card's box as the channel's card has it, without a
    // signal.
    static void setCardBox(QCheckBox* box, bool checked, bool enabled);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Geometry taken from the patterns, in page and card coordinates.
    QRect m_headerRect;
    QRect m_openRect;
    QRect m_nameRect;
    QPoint m_cardOrigin;
    QSize m_cardSize;
    int m_columnStep = 0;
    int m_rowStep = 0;
    QRect m_cardBoxRect;
    QRect m_pictureRect;
    Hit m_pressed;

private:
    class Delegate;
    friend class Delegate;

    int m_pageSpacing;
    bool m_measured = false;
    int m_measuredWidth = -1;
    // Pictures fitted to the card's picture, by file path.
    QCache<QString, QPixmap> m_pictures;
};
