#pragma once
// A line edit's check that its text fits the record field it is stored in:
// a text whose local 8-bit form is longer than the field holds (its width
// less the terminator) is refused as it is typed or pasted, so that a stored
// text is never cut (a cut password would be a wrong password). The edit's
// own validator, when it has one, still decides first.

#include <QPointer>
#include <QValidator>

class QLineEdit;

class StoredTextValidator : public QValidator
{
    Q_OBJECT
public:
    // inner may be null; it is not taken over.
    StoredTextValidator(int fieldWidth, const QValidator *inner, QObject *parent);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    // Gives the edit this check in front of the validator it has.
    static void limit(QLineEdit *edit, int fieldWidth);

private:
    int m_maxBytes;
    QPointer<const QValidator> m_inner;
};
