#pragma once
// Text inputs, buttons, validators and pickers of the GUI toolkit.

#include <QDateTime>
#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExp>
#include <QSpinBox>
#include <QValidator>

class QDateTimeEdit;
class QToolButton;

namespace velui {

class LineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LineEdit(QWidget* parent = nullptr);
};

// A line edit with looks for its states; the style sheet sees the state as
// the dynamic property lineEditState.
class MultiStateLineEdit : public LineEdit {
    Q_OBJECT
public:
    enum State {
        NormalState = 0,
        ErrorState = 1,  // red border
        FocusState = 2,
        RestoreState = 3 // back to the normal look
    };
    explicit MultiStateLineEdit(QWidget* parent = nullptr);

    void setLineEditState(int state);
    int lineEditState() const { return m_state; }

private:
    int m_state = NormalState;
};

// Shows bullets, offers no context menu and takes no input-method text.
class PasswordLineEdit : public LineEdit {
    Q_OBJECT
public:
    explicit PasswordLineEdit(QWidget* parent = nullptr);
};

// A line edit with a search button.
class SearchEdit : public QWidget {
    Q_OBJECT
public:
    explicit SearchEdit(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* searchButton() const { return m_button; }
    QString text() const;
    void setText(const QString& text);
    void setPlaceholderText(const QString& text);

signals:
    void textChanged(const QString& text);
    // The search button or Return.
    void signalSearch(const QString& text);

private:
    QLineEdit* m_edit;
    QToolButton* m_button;
};

// An editable path with a button that opens a file dialog (through
// velui::FileDialog, so tests can script it).
class PathComboBox : public QComboBox {
    Q_OBJECT
public:
    enum FileMode {
        AnyFile = 0,      // a file to save
        Directory = 1,
        ExistingFiles = 2,
        ExistingFile = 3
    };
    explicit PathComboBox(QWidget* parent = nullptr);

    void SetFileMode(int mode);
    int fileMode() const { return m_mode; }
    void SetFilter(const QString& filter);
    QString filter() const { return m_filter; }
    void setErrorState(bool error);
    bool errorState() const { return m_error; }
    QString path() const { return currentText(); }
    QToolButton* browseButton() const { return m_browse; }

public slots:
    // Opens the dialog; a chosen path becomes the current text.
    void onBrowse();

signals:
    void signalPathChanged(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_browse;
    int m_mode = AnyFile;
    QString m_filter;
    bool m_error = false;
};

class RadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit RadioButton(QWidget* parent = nullptr);
    explicit RadioButton(const QString& text, QWidget* parent = nullptr);
};

class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(QWidget* parent = nullptr);
    explicit PushButton(const QString& text, QWidget* parent = nullptr);
};

// A label with a text property for the style sheet's selectors.
class Label : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString strText READ strText WRITE setStrText)
public:
    explicit Label(QWidget* parent = nullptr);

    QString strText() const { return m_strText; }
    void setStrText(const QString& text);

private:
    QString m_strText;
};

class WSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit WSpinBox(QWidget* parent = nullptr);
};

// A from-to pair of date-times; starts with today 00:00:00 to 23:59:59.
class RangeDateTimeEdit : public QWidget {
    Q_OBJECT
public:
    explicit RangeDateTimeEdit(QWidget* parent = nullptr);

    void setDateTimeRange(const QDateTime& start, const QDateTime& end);
    void getDateTimeRange(QDateTime& start, QDateTime& end) const;
    QDateTimeEdit* startEdit() const { return m_start; }
    QDateTimeEdit* endEdit() const { return m_end; }

signals:
    void signalRangeChanged();

private:
    QDateTimeEdit* m_start;
    QDateTimeEdit* m_end;
};

// Refuses text longer than the maximum length, text in which the pattern
// matches, and control characters.
class RegExpValidator : public QValidator {
    Q_OBJECT
public:
    explicit RegExpValidator(int maxLength, QObject* parent = nullptr);
    RegExpValidator(int maxLength, const QRegExp& refused, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
    int maxLength() const { return m_maxLength; }

private:
    int m_maxLength;
    QRegExp m_refused;
};

class IntValidator : public QIntValidator {
    Q_OBJECT
public:
    IntValidator(int bottom, int top, QObject* parent = nullptr);
};

} // namespace velui
