/*
 * Small Qt controls with the behaviour the toolkit adds. The button stores its icons and colours
 * and works out again what to show whenever a setter or an event changes something: icons are
 * chosen in code from its state flags, while colours go into a style sheet whose pseudo-states Qt
 * applies. The time edit adds an event filter that selects the section under a click.
 */
#include "velui_controls.h"

#include "share_tools.h"

#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QLineEdit>
#include <QMouseEvent>

namespace velui {

BaseConfigButon::BaseConfigButon(QWidget* parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setProperty("customState", false);
}

void BaseConfigButon::setData(const QString& text, const QString& icon, const QString& hoverIcon,
                              const QString& pressedIcon)
{
    m_icon = icon;
    m_hoverIcon = hoverIcon;
    m_pressedIcon = pressedIcon;
    setText(text);
    applyIcon();
}

void BaseConfigButon::setFontSize(int pixelSize)
{
    // QFont accepts only pixel sizes above zero, so other values leave the font as it is.
    if (pixelSize <= 0) {
        return;
    }
    QFont f = font();
    f.setPixelSize(pixelSize);
    setFont(f);
}

void BaseConfigButon::setDisabledStyle(const QString& color, const QString& icon)
{
    m_disabledColor = color;
    m_disabledIcon = icon;
    applyStyle();
    applyIcon();
}

void BaseConfigButon::setNormalStyle(const QString& normal, const QString& hover,
                                     const QString& pressed)
{
    m_normalBg = normal;
    m_hoverBg = hover;
    m_pressedBg = pressed;
    applyStyle();
}

void BaseConfigButon::setCustomState(bool on)
{
    m_customState = on;
    setProperty("customState", on);
    // Qt does not reapply property selectors in a style sheet when a dynamic property changes, so
    // the widget must be polished again.
    ShareTools::reloadStyle(this);
}

void BaseConfigButon::applyIcon()
{
    QString path = m_icon;
    // Disabled wins over pressed, and pressed over hovered. A state without an icon of its own
    // falls through: pressed while hovered, with no pressed icon, shows the hover icon.
    if (!isEnabled() && !m_disabledIcon.isEmpty()) {
        path = m_disabledIcon;
    } else if (m_pressed && !m_pressedIcon.isEmpty()) {
        path = m_pressedIcon;
    } else if (m_hovered && !m_hoverIcon.isEmpty()) {
        path = m_hoverIcon;
    }
    setIcon(path.isEmpty() ? QIcon() : QIcon(path));
}

void BaseConfigButon::applyStyle()
{
    // Only the colours that were given are set, so the skin's sheet keeps
    // everything else.
    QString sheet;
    if (!m_normalBg.isEmpty()) {
        sheet += QStringLiteral("velui--BaseConfigButon{background:%1;}").arg(m_normalBg);
    }
    if (!m_hoverBg.isEmpty()) {
        sheet += QStringLiteral("velui--BaseConfigButon:hover{background:%1;}").arg(m_hoverBg);
    }
    if (!m_pressedBg.isEmpty()) {
        sheet += QStringLiteral("velui--BaseConfigButon:pressed{background:%1;}").arg(m_pressedBg);
    }
    if (!m_disabledColor.isEmpty()) {
        sheet += QStringLiteral("velui--BaseConfigButon:disabled{color:%1;}").arg(m_disabledColor);
    }
    // This replaces the button's whole sheet, which is why it is rebuilt from all stored colours
    // even when a setter changed just one group.
    setStyleSheet(sheet);
}

void BaseConfigButon::enterEvent(QEvent* event)
{
    m_hovered = true;
    applyIcon();
    QPushButton::enterEvent(event);
}

void BaseConfigButon::leaveEvent(QEvent* event)
{
    m_hovered = false;
    applyIcon();
    QPushButton::leaveEvent(event);
}

void BaseConfigButon::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    applyIcon();
    QPushButton::mousePressEvent(event);
}

void BaseConfigButon::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the base class call, which can emit clicked; a slot then sees the button
    // already released, and nothing here touches it afterwards.
    m_pressed = false;
    applyIcon();
    QPushButton::mouseReleaseEvent(event);
}

void BaseConfigButon::changeEvent(QEvent* event)
{
    // Also arrives when a parent is enabled or disabled, so the icon follows without a call on the
    // button itself.
    if (event->type() == QEvent::EnabledChange) {
        applyIcon();
    }
    QPushButton::changeEvent(event);
}

CheckBox::CheckBox(QWidget* parent)
    : QCheckBox(parent)
{
}

CheckBox::CheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
}

void CheckBox::SetUnChecked(bool unchecked)
{
    // Passing false does nothing; it does not check the box.
    if (unchecked) {
        setChecked(false);
    }
}

void CheckBox::focusInEvent(QFocusEvent* event)
{
    QCheckBox::focusInEvent(event);
    emit signalFocusIn();
}

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

void ComboBox::AddItem(const QString& text, const QString& toolTip, const QVariant& data)
{
    addItem(text, data);
    if (!toolTip.isEmpty()) {
        // addItem appends, so the new item is the last one.
        setItemData(count() - 1, toolTip, Qt::ToolTipRole);
    }
}

TimeEdit::TimeEdit(QWidget* parent)
    : QTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    selectSectionOnClick(this);
}

namespace {

// Watches the line edit inside a date-time edit. Clicking the minutes of 12:34:56 selects 34,
// ready to be overtyped. It is a child of the edit and is deleted with it.
class SectionPicker : public QObject {
public:
    explicit SectionPicker(QDateTimeEdit* edit)
        : QObject(edit)
        , m_edit(edit)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* text = static_cast<QLineEdit*>(watched);
            // A dragged selection stays as the user made it.
            if (!text->hasSelectedText() && m_edit->currentSection() != QDateTimeEdit::NoSection)
                m_edit->setSelectedSection(m_edit->currentSection());
        }
        // The event is never consumed, so the line edit still handles the release itself.
        return false;
    }

private:
    QDateTimeEdit* m_edit;
};

} // namespace

void selectSectionOnClick(QDateTimeEdit* edit)
{
    // A null edit, or one without an inner line edit, is left alone.
    if (QLineEdit* text = edit ? edit->findChild<QLineEdit*>() : nullptr)
        text->installEventFilter(new SectionPicker(edit));
}

VerScrollBar::VerScrollBar(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent)
{
}

} // namespace velui
