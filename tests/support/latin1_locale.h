#pragma once
// Test helper: while alive, Qt's codec for the locale is Latin-1, as under a
// "C"-like locale; the codec before is put back at the end.
#include <QTextCodec>

namespace harbrook_test {

class ScopedLatin1Locale
{
public:
    ScopedLatin1Locale() { QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1")); }
    ~ScopedLatin1Locale() { QTextCodec::setCodecForLocale(m_before); }
    ScopedLatin1Locale(const ScopedLatin1Locale &) = delete;
    ScopedLatin1Locale &operator=(const ScopedLatin1Locale &) = delete;

private:
    QTextCodec *m_before = QTextCodec::codecForLocale();
};

} // namespace harbrook_test
