/*
 * Wraps the shared string cipher for fixed-width record fields: both directions first make sure
 * the earlier key pair is installed, then pass the plain text through a temporary string that is
 * wiped before they return.
 */
#include "cipher/EarlierCipher.h"

#include "cipher/CipherKeySettings.h"
#include "cipher/StringCipher.h"
#include "utils/utils.h"

#include <openssl/crypto.h>

#include <mutex>

void installEarlierCipherKey()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CipherKey pair = earlierCipherKey();
        CipherKey replaced = swapCipherKey(pair);
        pair.clear();
        replaced.clear();
    });
}

void wipeText(std::string &text)
{
    // Overwritten while size still tells how many bytes there are.
    if (!text.empty())
        OPENSSL_cleanse(&text[0], text.size());
    text.clear();
}

bool encipherSecret(std::string &stored, const char *field, std::size_t width)
{
    installEarlierCipherKey();
    std::string plain = fieldText(field, width);
    const bool ok = encryptString(stored, plain);
    wipeText(plain);
    return ok;
}

bool decipherSecret(char *field, std::size_t width, const std::string &stored)
{
    installEarlierCipherKey();
    std::string plain;
    const bool ok = decryptString(plain, stored);
    // A failed decipher writes empty text, so no old value stays in the field.
    if (!ok)
        plain.clear();
    copyTextCut(field, width, plain);
    wipeText(plain);
    return ok;
}
