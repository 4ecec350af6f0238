#pragma once
// Holds pages under integer ids, shows one and changes to another by sliding
// the new page in while the current one slides out (200 ms).

#include <QMap>
#include <QWidget>

class QParallelAnimationGroup;
class QPropertyAnimation;

class AnimationGroupWidget : public QWidget {
    Q_OBJECT
public:
    // topOffset nonzero: the pages rest 50 pixels below the top and are 50
    // pixels shorter than the switcher.
    explicit AnimationGroupWidget(QWidget* parent = nullptr, int topOffset = 0);
    ~AnimationGroupWidget() override;

    // Stores the page under the id (a null page is ignored); an earlier page
    // of the same id is replaced but stays a child of the switcher. The page
    // becomes a child, sized and placed; whether it is visible stays the
    // caller's choice (a page it hid stays hidden).
    void addPage(int id, QWidget* page);
    // 1 slides vertically, any other value horizontally; takes effect at the
    // next resize.
    void setSlideDirection(int direction);
    // False when the id is the current one or a slide is running.
    bool canSwitchTo(int id) const;
    void switchToPage(int id);

    int currentId() const { return m_currentId; }
    QWidget* page(int id) const { return m_pages.value(id, nullptr); }
    bool isSliding() const;

    static constexpr int kTopOffset = 50;
    static constexpr int kDuration = 200;

public slots:
    void onPageChanged(int id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int topY() const;
    int pageHeight() const;
    void placePage(QWidget* page, bool current);
    void layoutPages();
    void setupAnimations();

    QPropertyAnimation* m_anim0;
    QPropertyAnimation* m_anim1;
    QPropertyAnimation* m_anim2;
    QPropertyAnimation* m_anim3;
    QParallelAnimationGroup* m_group0;
    QParallelAnimationGroup* m_group1;
    QMap<int, QWidget*> m_pages;
    int m_currentId = 0;
    int m_direction = 1;
    int m_topOffset;
    bool m_laidOut = false;
    // Stands in for a missing outgoing page, so that a group always has two
    // targets and runs for its full time.
    QWidget* m_absentPage;
};
