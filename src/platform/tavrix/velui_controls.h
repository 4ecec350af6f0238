#pragma once
// Input controls of the GUI toolkit.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimeEdit>

namespace velui {

// A push button with a text and an image, with its own colours for the
// normal, hovered and pressed look and a disabled look.
class BaseConfigButon : public QPushButton {
    Q_OBJECT
public:
    explicit BaseConfigButon(QWidget* parent = nullptr);

    // Text, image, and the images while hovered and pressed (an empty image
    // path keeps the normal image).
    void setData(const QString& text, const QString& icon, const QString& hoverIcon,
                 const QString& pressedIcon);
    void setFontSize(int pixelSize);
    // Text colour and image while disabled (empty: unchanged).
    void setDisabledStyle(const QString& color, const QString& icon);
    // Background colours normal, hovered and pressed.
    void setNormalStyle(const QString& normal, const QString& hover, const QString& pressed);
    // A second look (for instance "paused"); the style sheet sees it as the
    // dynamic property customState.
    void setCustomState(bool on);
    bool customState() const { return m_customState; }

    QString normalIconPath() const { return m_icon; }
    QString disabledIconPath() const { return m_disabledIcon; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyIcon();
    void applyStyle();

    QString m_icon;
    QString m_hoverIcon;
    QString m_pressedIcon;
    QString m_disabledIcon;
    QString m_disabledColor;
    QString m_normalBg;
    QString m_hoverBg;
    QString m_pressedBg;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_customState = false;
};

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);
    explicit CheckBox(const QString& text, QWidget* parent = nullptr);

public slots:
    // true clears the box; false leaves it as it is.
    void SetUnChecked(bool unchecked);

signals:
    void signalFocusIn();

protected:
    void focusInEvent(QFocusEvent* event) override;
};

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    // Adds an item with its text, its tool tip and its data (Qt::UserRole).
    void AddItem(const QString& text, const QString& toolTip, const QVariant& data);
};

// A time edit in 24-hour "HH:mm:ss" form without step buttons of its own look.
class TimeEdit : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimeEdit(QWidget* parent = nullptr);
};

// A click in the editor's text selects the section under the pointer (the
// hours, the minutes, ...), so digits typed next replace it, as they do
// after an arrow key.
void selectSectionOnClick(QDateTimeEdit* edit);

class VerScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit VerScrollBar(QWidget* parent = nullptr);
};

} // namespace velui
