/*
 * Implements the toolkit's text, path, date range and validation inputs as thin layers over Qt
 * widgets. The composite ones own their inner widgets and pass changes on as their own signals, so
 * users need not reach inside. Error looks follow one pattern: set a dynamic property, set or
 * clear a local border rule, then reload the style. Browsing for a path goes through FileDialog,
 * and so through its test hook. The validators judge a text at once, without a state for
 * unfinished input in RegExpValidator.
 */
#include "velui_inputs.h"

#include "share_tools.h"
#include "velui_controls.h"
#include "velui_dialogs.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>

namespace velui {

LineEdit::LineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

MultiStateLineEdit::MultiStateLineEdit(QWidget* parent)
    : LineEdit(parent)
{
    // Set from the start so that style sheet rules on this property match before the first
    // setLineEditState().
    setProperty("lineEditState", int(NormalState));
}

void MultiStateLineEdit::setLineEditState(int state)
{
    // RestoreState is a request rather than a state that is kept: it is stored as NormalState, so
    // the style sheet sees the normal value.
    m_state = (state == RestoreState) ? int(NormalState) : state;
    setProperty("lineEditState", m_state);
    if (m_state == ErrorState) {
        setStyleSheet(QStringLiteral("velui--MultiStateLineEdit{border: 1px solid #FA3239;}"));
    } else {
        setStyleSheet(QString());
    }
    // Qt does not re-evaluate property selectors when a property changes, so the reload has to
    // come after both the property and the rule are set.
    ShareTools::reloadStyle(this);
}

PasswordLineEdit::PasswordLineEdit(QWidget* parent)
    : LineEdit(parent)
{
    // The characters are masked, the context menu is removed, and input methods are kept off so
    // that no composition takes place in this field.
    setEchoMode(QLineEdit::Password);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

SearchEdit::SearchEdit(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this))
{
    m_edit->setObjectName(QStringLiteral("searchLineEdit"));
    m_button->setObjectName(QStringLiteral("searchButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // Changes made through setText() are passed on as well, but a search is signalled only by
    // Enter or the button, each with the current text.
    connect(m_edit, &QLineEdit::textChanged, this, &SearchEdit::textChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, [this]() { emit signalSearch(text()); });
    connect(m_button, &QToolButton::clicked, this, [this]() { emit signalSearch(text()); });
}

QString SearchEdit::text() const
{
    return m_edit->text();
}

void SearchEdit::setText(const QString& text)
{
    m_edit->setText(text);
}

void SearchEdit::setPlaceholderText(const QString& text)
{
    m_edit->setPlaceholderText(text);
}

PathComboBox::PathComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_browse(new QToolButton(this))
{
    setEditable(true);
    setProperty("errorState", false);
    m_browse->setObjectName(QStringLiteral("browseButton"));
    // The skin draws a folder; without a skin the three dots stand for it.
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(tr("Select File"));
    m_browse->setCursor(Qt::PointingHandCursor);
    connect(m_browse, &QToolButton::clicked, this, &PathComboBox::onBrowse);
    // This covers typing, a choice from the list and a path set by onBrowse(), so listeners need
    // one signal only.
    connect(this, &QComboBox::currentTextChanged, this, &PathComboBox::signalPathChanged);
}

void PathComboBox::SetFileMode(int mode)
{
    m_mode = mode;
    m_browse->setToolTip(mode == Directory ? tr("Select Folder") : tr("Select File"));
}

void PathComboBox::SetFilter(const QString& filter)
{
    m_filter = filter;
}

void PathComboBox::setErrorState(bool error)
{
    m_error = error;
    setProperty("errorState", error);
    setStyleSheet(error ? QStringLiteral("velui--PathComboBox{border: 1px solid #FA3239;}") : QString());
    ShareTools::reloadStyle(this);
}

void PathComboBox::onBrowse()
{
    // An empty field opens the dialog in the home folder, not in the
    // program's working folder.
    const QString start = currentText().isEmpty() ? QDir::homePath() : currentText();
    QString chosen;
    switch (m_mode) {
    case Directory:
        chosen = FileDialog::getExistingDirectory(this, tr("Select Folder"), start);
        break;
    case ExistingFile:
    case ExistingFiles:
        chosen = FileDialog::getOpenFileName(this, tr("Select File"), start, m_filter);
        break;
    // Modes other than the three above ask for a name to save to, so the chosen file need not
    // exist yet.
    default:
        chosen = FileDialog::getSaveFileName(this, tr("Select File"), start, m_filter);
        break;
    }
    // A cancelled dialog gives an empty string, and the field then keeps its text.
    if (!chosen.isEmpty()) {
        setEditText(chosen);
    }
}

void PathComboBox::resizeEvent(QResizeEvent* event)
{
    QComboBox::resizeEvent(event);
    // The browse button covers the drop-down arrow at the right.
    const int side = height();
    // The button is a square as high as the field, so it is placed again on each resize. At 200 by
    // 30 it sits at x = 170 and is 30 by 30.
    m_browse->setGeometry(width() - side, 0, side, side);
}

RadioButton::RadioButton(QWidget* parent)
    : QRadioButton(parent)
{
}

RadioButton::RadioButton(const QString& text, QWidget* parent)
    : QRadioButton(text, parent)
{
}

PushButton::PushButton(QWidget* parent)
    : QPushButton(parent)
{
}

PushButton::PushButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

Label::Label(QWidget* parent)
    : QLabel(parent)
{
}

void Label::setStrText(const QString& text)
{
    // The string is kept apart from the label's own text, which this call leaves unchanged.
    m_strText = text;
    ShareTools::reloadStyle(this);
}

WSpinBox::WSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
}

RangeDateTimeEdit::RangeDateTimeEdit(QWidget* parent)
    : QWidget(parent)
    , m_start(new QDateTimeEdit(this))
    , m_end(new QDateTimeEdit(this))
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    m_start->setObjectName(QStringLiteral("startDateTimeEdit"));
    m_end->setObjectName(QStringLiteral("endDateTimeEdit"));
    for (QDateTimeEdit* e : {m_start, m_end}) {
        e->setDisplayFormat(format);
        e->setCalendarPopup(true);
        selectSectionOnClick(e);
    }
    // The defaults span today from 00:00:00 to 23:59:59, the last second the display format can
    // show. They are set before the signals are connected, so construction emits no
    // signalRangeChanged().
    const QDate today = QDate::currentDate();
    m_start->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_end->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_start, 1);
    auto* dash = new QLabel(QStringLiteral("-"), this);
    layout->addWidget(dash);
    layout->addWidget(m_end, 1);
    connect(m_start, &QDateTimeEdit::dateTimeChanged, this, &RangeDateTimeEdit::signalRangeChanged);
    connect(m_end, &QDateTimeEdit::dateTimeChanged, this, &RangeDateTimeEdit::signalRangeChanged);
}

void RangeDateTimeEdit::setDateTimeRange(const QDateTime& start, const QDateTime& end)
{
    // When both ends change, signalRangeChanged() is emitted twice, and a listener called first
    // still reads the old end. The order of start and end is not checked.
    m_start->setDateTime(start);
    m_end->setDateTime(end);
}

void RangeDateTimeEdit::getDateTimeRange(QDateTime& start, QDateTime& end) const
{
    start = m_start->dateTime();
    end = m_end->dateTime();
}

RegExpValidator::RegExpValidator(int maxLength, QObject* parent)
    : QValidator(parent)
    , m_maxLength(maxLength)
{
}

// The pattern describes what must not occur, in contrast to QRegExpValidator, whose pattern the
// whole text has to match.
RegExpValidator::RegExpValidator(int maxLength, const QRegExp& refused, QObject* parent)
    : QValidator(parent)
    , m_maxLength(maxLength)
    , m_refused(refused)
{
}

// Returns Invalid or Acceptable, never Intermediate, so a line edit refuses the offending key or
// paste outright. A negative maximum means no limit; with 5, "abcde" passes and "abcdef" is
// refused whole, not shortened. Control characters such as tabs and line breaks are refused at any
// length.
QValidator::State RegExpValidator::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    if (m_maxLength >= 0 && input.size() > m_maxLength) {
        return Invalid;
    }
    for (const QChar c : input) {
        if (c.category() == QChar::Other_Control) {
            return Invalid;
        }
    }
    // An empty pattern would match at position 0 of every text and refuse them all, so it is
    // skipped. One match anywhere is enough: with [/:] the text "a/b" is found at 1 and refused.
    if (!m_refused.isEmpty() && m_refused.indexIn(input) != -1) {
        return Invalid;
    }
    return Acceptable;
}

IntValidator::IntValidator(int bottom, int top, QObject* parent)
    : QIntValidator(bottom, top, parent)
{
}

} // namespace velui
