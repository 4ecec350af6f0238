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
// A name shown among the names of a mixed list: the devices' shared start.
const char kMixProperty[] = "nameSharedStart";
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

DeviceMix mixOf(const QWidget* widget)
{
    const QVariant shared = widget->property(kMixProperty);
    return shared.isValid() ? DeviceMix::mixedWith(shared.toString()) : DeviceMix();
}

void fit(QWidget* widget)
{
    const QString name = fullName(widget);
    const QString shown = elided(name, widget->fontMetrics(), textRoom(widget), mixOf(widget));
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

void showIn(QWidget* widget, const QString& name, const DeviceMix& mix)
{
    static Refitter* const refitter = new Refitter;
    if (!widget)
        return;
    const bool watched = widget->property(kFullNameProperty).isValid();
    widget->setProperty(kFullNameProperty, name);
    widget->setProperty(kMixProperty, mix.isMixed() ? QVariant(mix.sharedStart()) : QVariant());
    if (!watched) {
        widget->installEventFilter(refitter);
        if (widget->minimumWidth() != widget->maximumWidth())
            takeTheRoom(widget);
    }
    fit(widget);
}

// The device's part of a channel name ("<device>_<channel>"); empty when
// the name has no "_" after its first character.
QString devicePart(const QString& name)
{
    const int cut = name.lastIndexOf(QLatin1Char('_'));
    return cut > 0 ? name.left(cut) : QString();
}

// The text up to the end of its first word or number ("0001" of "0001 north
// gate"); the whole text when it has one word.
int firstWordLength(const QString& text)
{
    int end = 0;
    while (end < text.size() && text.at(end).isSpace())
        ++end;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return end;
}

} // namespace

DeviceMix::DeviceMix(const QStringList& names)
{
    QStringList devices;
    for (const QString& name : names) {
        const QString device = devicePart(name);
        if (!device.isEmpty() && !devices.contains(device))
            devices << device;
    }
    if (devices.size() < 2)
        return;
    m_mixed = true;
    const QString& first = devices.first();
    int shared = first.size();
    for (const QString& device : devices) {
        int same = 0;
        while (same < shared && same < device.size() && device.at(same) == first.at(same))
            ++same;
        shared = same;
    }
    // "Recorder 000" of "Recorder 0001" and "Recorder 0002" keeps only
    // "Recorder ": the number is shown whole.
    while (shared > 0 && first.at(shared - 1).isLetterOrNumber())
        --shared;
    m_shared = first.left(shared);
}

DeviceMix DeviceMix::mixedWith(const QString& shared)
{
    DeviceMix mix;
    mix.m_mixed = true;
    mix.m_shared = shared;
    return mix;
}

QString elided(const QString& name, const QFontMetrics& metrics, int width, const DeviceMix& mix)
{
    const QString device = devicePart(name);
    if (!mix.isMixed() || device.isEmpty() || metrics.horizontalAdvance(name) <= width)
        return elided(name, metrics, width);
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    const QString channel = name.mid(device.size() + 1);
    const int shared = device.startsWith(mix.sharedStart()) ? mix.sharedStart().size() : 0;
    const QString rest = device.mid(shared);
    const QString lead = shared > 0 ? QString(kEllipsis) : QString();
    // A cut never leaves a blank before the ellipsis.
    const auto endsBlank = [](const QString& text, int keep) { return keep > 0 && text.at(keep - 1).isSpace(); };
    // The shared start goes first, from its end: "Rec…0001_IPCamera 02",
    // "…0001_IPCamera 02".
    for (int keep = shared - 1; keep >= 0; --keep) {
        if (keep == 1 || endsBlank(device, keep))
            continue; // nor does one letter
        const QString shown = device.left(keep) + kEllipsis + rest + QLatin1Char('_') + channel;
        if (fits(shown))
            return shown;
    }
    // Then the device's own part, from its end, down to its first word or
    // number: "…Yard rec…_IPCamera 02".
    const int word = firstWordLength(rest);
    for (int keep = rest.size() - 1; keep >= word; --keep) {
        if (endsBlank(rest, keep))
            continue;
        const QString shown = lead + rest.left(keep) + kEllipsis + QLatin1Char('_') + channel;
        if (fits(shown))
            return shown;
    }
    // Then the channel's part, from its start: "…0001…Camera 02".
    const QString kept = lead + rest.left(word);
    const QString joint = kept.endsWith(kEllipsis) ? QString() : QString(kEllipsis);
    for (int keep = channel.size(); keep >= 2; --keep) {
        const QString shown = kept + joint + channel.right(keep);
        if (fits(shown))
            return shown;
    }
    return metrics.elidedText(rest + QLatin1Char('_') + channel, Qt::ElideMiddle, width);
}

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

void show(QLabel* label, const QString& name, const DeviceMix& mix)
{
    showIn(label, name, mix);
}

void show(QAbstractButton* button, const QString& name, const DeviceMix& mix)
{
    showIn(button, name, mix);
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
