/*
 * Puts a byte limit on top of the verdict of another validator, which may be missing. limit()
 * makes the edit the parent of the new check, so both are destroyed together.
 */
#include "StoredTextValidator.h"

#include "UiUtils.h"

#include <QLineEdit>

StoredTextValidator::StoredTextValidator(int fieldWidth, const QValidator *inner, QObject *parent)
    : QValidator(parent)
    , m_maxBytes(fieldWidth - 1)
    , m_inner(inner)
{
}

QValidator::State StoredTextValidator::validate(QString &input, int &pos) const
{
    State state = Acceptable;
    if (m_inner) {
        state = m_inner->validate(input, pos);
        if (state == Invalid)
            return Invalid;
    }
    // Bytes count here, not characters: a field width of 7 leaves 6 bytes, which is six ASCII
    // letters or two Chinese characters in UTF-8.
    if (UiUtils::encodeLocalText(input).size() > m_maxBytes)
        return Invalid;
    return state;
}

void StoredTextValidator::fixup(QString &input) const
{
    if (m_inner)
        m_inner->fixup(input);
}

void StoredTextValidator::limit(QLineEdit *edit, int fieldWidth)
{
    edit->setValidator(new StoredTextValidator(fieldWidth, edit->validator(), edit));
}
