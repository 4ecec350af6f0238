#pragma once
// The key file "DESetup.xml": the installation's own working key pair.
//
// The file is one stored text (see StringCipher.h) of an XML document,
// enciphered with the key-file pair. Every child element of the root named
// "Segments" holds segment values as the texts of its own child elements; a
// complete file has exactly four, each a GUID text. The working pair is derived
// from them:
//
//   D1 = iteratedDigest(s0 + s1, 100 rounds)   (SHA-256)
//   D2 = iteratedDigest(s2 + s3, 100 rounds)
//   key  = uppercase hex of D1[0..7]    (16 characters, used as the key bytes)
//   iv   = uppercase hex of D2[24..31]  (16 characters)
//   derived text = inner Base64 of D1[16..31] + D2[0..15] (44 characters)

#include "StringCipher.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class KeyFileConfig
{
public:
    // The one instance used at start-up; created thread-safely on first use.
    static KeyFileConfig *instance();

    KeyFileConfig() = default;
    ~KeyFileConfig();
    KeyFileConfig(const KeyFileConfig &) = delete;
    KeyFileConfig &operator=(const KeyFileConfig &) = delete;

    // Deciphers the file, collects its segments and derives from them. True when
    // the file could be deciphered and parsed, whatever number of segments it
    // held; the derived values change only for exactly four.
    bool readKeyFile(const QString &path);

    // Gives every segment value of an existing (template) key file a new GUID
    // text and stores the file enciphered again (replacing it only once the new
    // content is complete; mode 0600). Does not derive. True when written.
    bool writeNewKeyFile(const QString &path);

    // Derives and stores the pair and the text when segments holds exactly four
    // texts (each taken as UTF-8); otherwise changes nothing.
    void deriveKey(const QStringList &segments);

    CipherKey cipherKey() const { return m_cipherKey; }
    std::string derivedKeyBase64() const { return m_derivedText; }
    // The key file last read or written.
    QString path() const { return m_path; }
    // Forgets the path and wipes the derived values.
    void clear();

private:
    QString m_path;
    CipherKey m_cipherKey;
    std::string m_derivedText;
};

// The deciphered document of a key file (enciphered with the key-file pair), or
// an empty text. The working pair in force before is in force again on return.
QString decryptKeyFileText(const QString &path);

// SHA-256 of input, then rounds - 1 times SHA-256 of the 64-character uppercase
// hex text of the previous digest. Writes 32 bytes; false (and nothing written)
// when out is null, outLength is under 32 or the digest fails.
bool iteratedDigest(unsigned char *out, std::size_t outLength, const std::string &input, int rounds);

// iteratedDigest followed by the inner Base64 of its 32 bytes.
bool digestBase64(std::string &out, const std::string &input, int rounds);

// Receives a text for the operation log's exception entries when start-up could
// not install the key file's pair. The log module sets it; unset, nothing is logged.
void setKeyFileExceptionLogger(std::function<void(const QString &)> logger);

// What the key-file start-up achieved.
enum class KeyFileStatus {
    // The key file's pair is the working pair.
    Installed,
    // "DESetup.xml" was missing and could not be made from its template: the
    // default pair stays in force and the program may carry on.
    NotCreated,
    // "DESetup.xml" exists but yields no key (it cannot be read or deciphered,
    // is damaged, or holds other than four segments), or the key settings file
    // it is read with is missing or damaged: the empty pair is installed, so
    // every encipher and decipher fails and no writer stores a secret. The
    // stored secrets stay as they were; restoring the file brings them back.
    Unreadable,
    // "DESetup.xml" is missing while the database holds secrets stored with
    // a key file: no new key file is made (a new key could never read them,
    // and the next save would store empty values over them) and the empty
    // pair is installed, as for Unreadable.
    Missing,
    // "DESetup.xml" yields a key, but not the one the stored secrets were
    // enciphered with (another installation's key file): the empty pair is
    // installed, as for Unreadable.
    NotMatching,
};

struct KeyFileStartup
{
    KeyFileStatus status = KeyFileStatus::Installed;
    // Full path of the file that failed ("DESetup.xml", its template, or the
    // key settings file "CipherKeys.ini" when that is the cause); empty when
    // the pair was installed.
    QString failedFile;
};

// The start-up sequence, in the program folder. storedSecrets are the
// enciphered fields the database holds (empty texts are passed over); those
// that decipher with the default pair or the earlier build's pair were not
// stored with a key file and play no part.
//   1. When "DESetup.xml" is missing and a stored secret was stored with a key
//      file, nothing is made and the empty pair is installed (Missing).
//      Otherwise copy "maintain/DESetup.xml.benchmark" to it (mode 0600) and
//      fill it with new segments; when that fails, the copy is removed (so the
//      next start tries again) and nothing is installed (NotCreated).
//   2. Read "maintain/DESetup.xml" when it exists (its values are set aside and
//      not used), then "DESetup.xml" into config.
//   3. Install config's pair as the working pair when it has a 16-byte key and a
//      16-byte IV and, when secrets were stored with a key file, at least one
//      of them deciphers with it (Installed); otherwise install the empty pair
//      (Unreadable, or NotMatching when only the secrets do not fit).
// Every outcome other than Installed is reported once to the exception logger,
// naming the file that failed.
KeyFileStartup initCipherKeyFile(KeyFileConfig &config, const std::vector<std::string> &storedSecrets = {});
KeyFileStartup initCipherKeyFile();
