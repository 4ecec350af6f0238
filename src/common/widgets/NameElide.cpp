#include "NameElide.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariant>

namespace NameElide {

namespace {

const char kFullNameProperty[] = "fullName";
const QChar kEllipsis(0x2026);

// Room for the text of a widget at its present size.
int textRoom(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->contentsRect().width() - 2 * label->margin() - qMax(label->indent(), 0);
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button)
        return widget->width();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = fullName(button);
    option.iconSize = button->iconSize();
    option.icon = button->icon();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    int room = button->style()->subElementRect(contents, &option, button).width();
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    // The style draws the text a few pixels in from the contents' edge.
    return room - 4;
}

void fit(QWidget* widget)
{
    const QString name = fullName(widget);
    const QString shown = elided(name, widget->fontMetrics(), textRoom(widget));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text() != shown)
            label->setText(shown);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (button->text() != shown)
            button->setText(shown);
    }
    widget->setToolTip(shown == name ? QString() : name);
}

// Fits the names again when their widgets change size, font or style.
class Refitter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
            if (auto* widget = qobject_cast<QWidget*>(watched))
                fit(widget);
            break;
        default:
            break;
        }
        return false;
    }
};

// A widget whose width the layout decides: it takes the room its row has
// (its text, now cut, no longer says how wide it wants to be), and gives it
// up however narrow the row gets.
void takeTheRoom(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    widget->setSizePolicy(policy);
    widget->setMinimumWidth(1);
    QWidget* parent = widget->parentWidget();
    QLayout* layout = parent ? parent->layout() : nullptr;
    // The widget may sit in a layout nested in the parent's.
    QList<QLayout*> layouts;
    if (layout)
        layouts << layout;
    for (int i = 0; i < layouts.size(); ++i) {
        QLayout* current = layouts.at(i);
        const int index = current->indexOf(widget);
        if (index >= 0) {
            if (auto* box = qobject_cast<QBoxLayout*>(current)) {
                box->setStretch(index, 1);
            } else if (auto* grid = qobject_cast<QGridLayout*>(current)) {
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(index, &row, &column, &rows, &columns);
                grid->setColumnStretch(column, 1);
            }
            return;
        }
        for (int k = 0; k < current->count(); ++k)
            if (QLayout* inner = current->itemAt(k)->layout())
                layouts << inner;
    }
}

void showIn(QWidget* widget, const QString& name)
{
    static Refitter* const refitter = new Refitter;
    if (!widget)
        return;
    const bool watched = widget->property(kFullNameProperty).isValid();
    widget->setProperty(kFullNameProperty, name);
    if (!watched) {
        widget->installEventFilter(refitter);
        if (widget->minimumWidth() != widget->maximumWidth())
            takeTheRoom(widget);
    }
    fit(widget);
}

} // namespace

QString elided(const QString& name, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const int cut = name.lastIndexOf(QLatin1Char('_'));
    if (cut > 0) {
        // As much of the front part as fits, but two characters at least.
        const QString tail = kEllipsis + name.mid(cut);
        for (int keep = cut - 1; keep >= 2; --keep) {
            const QString shown = name.left(keep) + tail;
            if (metrics.horizontalAdvance(shown) <= width)
                return shown;
        }
        return metrics.elidedText(name, Qt::ElideLeft, width);
    }
    return metrics.elidedText(name, Qt::ElideMiddle, width);
}

void show(QLabel* label, const QString& name)
{
    showIn(label, name);
}

void show(QAbstractButton* button, const QString& name)
{
    showIn(button, name);
}

QString fullName(const QWidget* widget)
{
    return widget ? widget->property(kFullNameProperty).toString() : QString();
}

void ItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.isEmpty())
        return;
    const QWidget* widget = option->widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int room = style->subElementRect(QStyle::SE_ItemViewItemText, option, widget).width() - 2 * margin;
    option->text = elided(option->text, option->fontMetrics, room);
}

bool ItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
        const QString name = index.data(Qt::DisplayRole).toString();
        if (!name.isEmpty() && shown.text != name && index.data(Qt::ToolTipRole).isNull()) {
            QToolTip::showText(event->globalPos(), name, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace NameElide
