/*
 * Derives the string cipher's working pair from an enciphered XML key file and installs it at
 * start-up. initCipherKeyFile drives the sequence: it makes the key file from a template when none
 * exists and no stored secret depends on a lost one, reads it back, derives a pair from its
 * segments by repeated SHA-256, tries that pair on the stored secrets and then swaps it in. The
 * key file itself is enciphered under a different pair, the one from the settings file. When the
 * key file is lost, unreadable or does not match, the empty pair is installed; when a new one
 * cannot be created, the pair in force stays.
 */
#include "KeyFileConfig.h"

#include "CipherKeySettings.h"

#include "core/velui_core.h"
#include "utils/utils.h"
#include "xml/GenericDS.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileDevice>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

const char *const kSegmentsElement = "Segments";
constexpr std::size_t kDigestLength = 32;

// Held in a function so that it is constructed at first use, whatever the order in which other
// units' static objects are set up.
std::mutex &loggerMutex()
{
    static std::mutex m;
    return m;
}

// Hold loggerMutex() while using the returned reference.
std::function<void(const QString &)> &logger()
{
    static std::function<void(const QString &)> f;
    return f;
}

void logException(const QString &text)
{
    std::function<void(const QString &)> f;
    {
        // The function is copied under the lock and called after its release, so a logger that
        // itself logs or replaces the logger does not block on this mutex.
        std::lock_guard<std::mutex> lock(loggerMutex());
        f = logger();
    }
    if (f)
        f(text);
}

bool sha256(const unsigned char *data, std::size_t length, unsigned char *out)
{
    unsigned int n = 0;
    return EVP_Digest(data, length, out, &n, EVP_sha256(), nullptr) == 1 && n == kDigestLength;
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

// ---------------------------------------------------------------------------

KeyFileConfig *KeyFileConfig::instance()
{
    // The language makes this initialisation run once even when several threads arrive together.
    static KeyFileConfig s_instance;
    return &s_instance;
}

KeyFileConfig::~KeyFileConfig()
{
    clear();
}

void KeyFileConfig::clear()
{
    m_path.clear();
    m_cipherKey.clear();
    if (!m_derivedText.empty())
        OPENSSL_cleanse(&m_derivedText[0], m_derivedText.size());
    m_derivedText.clear();
}

// Undoes the steps of writeNewKeyFile: the file's text is deciphered and converted from the local
// encoding to Unicode. An empty result stands for a file that cannot be opened, is empty or does
// not decipher.
QString decryptKeyFileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString text = QString::fromUtf8(file.readAll());
    if (text.isEmpty())
        return text;

    // decryptString takes no key argument and works under the pair in force, so this guard must
    // stand before the call and live past it.
    ScopedCipherKey scoped(keyFileCipherKey());
    const QByteArray local = velui::ConvertFromUnicode(text);
    std::string plain;
    if (!decryptString(plain, std::string(local.constData(), static_cast<std::size_t>(local.size()))))
        return QString();
    const QString document = velui::ConvertToUnicode(QByteArray(plain.data(), static_cast<int>(plain.size())));
    OPENSSL_cleanse(&plain[0], plain.size());
    return document;
}

namespace {

// Deciphers and parses a key file. `opened` is set to the path once the file
// deciphers to a non-empty text, also when that text is no well-formed XML.
bool openKeyFile(const QString &path, velui::GenericDS &ds, QString &opened)
{
    const QString document = decryptKeyFileText(path);
    if (document.isEmpty())
        return false;
    opened = path;
    return ds.loadXmlString(document);
}

// Hands each child of every segments element to visit, in document order.
template <typename Visit>
void forEachSegment(velui::GenericDS &ds, Visit visit)
{
    // Children of several segments elements form one run, so the four segments that deriveKey
    // expects are the total over the document. visit gets a reference and may change the tree in
    // place.
    for (int i = 0; i < ds.GetChildrenCount(); ++i) {
        velui::GenericDS *child = ds.GetChild(i);
        if (child->GetName() != QLatin1String(kSegmentsElement))
            continue;
        for (int j = 0; j < child->GetChildrenCount(); ++j)
            visit(*child->GetChild(j));
    }
}

} // namespace

// True means that the file was deciphered and parsed, not that a key came out of it: deriveKey may
// leave the pair untouched. A caller must therefore look at the pair, and call clear() first if an
// old one could be there.
bool KeyFileConfig::readKeyFile(const QString &path)
{
    velui::GenericDS ds;
    if (!openKeyFile(path, ds, m_path))
        return false;
    QStringList segments;
    forEachSegment(ds, [&segments](velui::GenericDS &segment) { segments.append(segment.GetValue()); });
    deriveKey(segments);
    return true;
}

// Rewrites an existing key file with fresh segments. The XML structure is kept and each segment's
// value becomes a new GUID, so the file at path must already decipher and parse. No pair is
// derived here; readKeyFile has to follow.
bool KeyFileConfig::writeNewKeyFile(const QString &path)
{
    velui::GenericDS ds;
    if (!openKeyFile(path, ds, m_path))
        return false;
    forEachSegment(ds, [](velui::GenericDS &segment) {
        segment.SetValue(QString::fromStdString(newGuidText()));
    });
    const QByteArray local = velui::ConvertFromUnicode(ds.toString(1));

    std::string stored;
    {
        // The inner block confines the key-file pair to the encryption; the file is written after
        // the guard is gone.
        ScopedCipherKey scoped(keyFileCipherKey());
        if (!encryptString(stored, std::string(local.constData(), static_cast<std::size_t>(local.size()))))
            return false;
    }

    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure before
    // that leaves the file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Set before the first byte is written, so the temporary file does not hold the key text under
    // wider permissions.
    file.setPermissions(kOwnerOnly);
    if (file.write(stored.data(), static_cast<qint64>(stored.size())) != static_cast<qint64>(stored.size())) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // Applied again under the final name, so that the result does not depend on what the
    // replacement carried over.
    QFile::setPermissions(path, kOwnerOnly);
    return true;
}

void KeyFileConfig::deriveKey(const QStringList &segments)
{
    // Any other number of segments leaves the members as they were. After clear() that means an
    // empty pair, which initCipherKeyFile takes as failure.
    if (segments.size() != 4)
        return;
    // With segments A, B, C and D, d1 is the digest of A followed by B, and d2 that of C followed
    // by D. The order in the document therefore matters: swapping two different segments normally
    // gives another key.
    const QByteArray first = segments.at(0).toUtf8() + segments.at(1).toUtf8();
    const QByteArray second = segments.at(2).toUtf8() + segments.at(3).toUtf8();
    unsigned char d1[kDigestLength];
    unsigned char d2[kDigestLength];
    if (!iteratedDigest(d1, sizeof d1, first.toStdString(), 100) ||
        !iteratedDigest(d2, sizeof d2, second.toStdString(), 100))
        return;

    unsigned char mixed[kDigestLength];
    // The derived text takes bytes 16 to 31 of d1 and 0 to 15 of d2. The key uses bytes 0 to 7 of
    // d1 and the IV bytes 24 to 31 of d2, so no digest byte serves twice.
    std::memcpy(mixed, d1 + 16, 16);
    std::memcpy(mixed + 16, d2, 16);
    std::string text;
    // Pair and derived text change together or not at all. Eight bytes give 16 hexadecimal
    // characters, the length initCipherKeyFile checks for. After the swap text holds the previous
    // derived text, which is wiped below.
    if (base64EncodeBuffer(text, mixed, sizeof mixed)) {
        m_cipherKey.clear();
        m_cipherKey.key = toHexUpper(d1, 8);
        m_cipherKey.iv = toHexUpper(d2 + 24, 8);
        m_derivedText.swap(text);
    }
    OPENSSL_cleanse(d1, sizeof d1);
    OPENSSL_cleanse(d2, sizeof d2);
    OPENSSL_cleanse(mixed, sizeof mixed);
    if (!text.empty())
        OPENSSL_cleanse(&text[0], text.size());
}

// rounds counts the hashes in total: with 100, the input is hashed once and then 99 times the 64
// hexadecimal characters of the digest before. A count of 1 or less still hashes once. out may be
// longer than 32 bytes, but only the first 32 are written, and only on success.
bool iteratedDigest(unsigned char *out, std::size_t outLength, const std::string &input, int rounds)
{
    if (!out || outLength < kDigestLength)
        return false;
    unsigned char d[kDigestLength];
    if (!sha256(reinterpret_cast<const unsigned char *>(input.data()), input.size(), d))
        return false;
    for (int i = 1; i < rounds; ++i) {
        // The upper-case text is hashed, not the raw bytes. Lower case or raw bytes would give
        // other digests, and existing key files would then yield other keys.
        std::string hex = toHexUpper(d, kDigestLength);
        const bool ok = sha256(reinterpret_cast<const unsigned char *>(hex.data()), hex.size(), d);
        OPENSSL_cleanse(&hex[0], hex.size());
        if (!ok) {
            OPENSSL_cleanse(d, sizeof d);
            return false;
        }
    }
    std::memcpy(out, d, kDigestLength);
    OPENSSL_cleanse(d, sizeof d);
    return true;
}

// The Base64 form of the 32-byte digest has 44 characters.
bool digestBase64(std::string &out, const std::string &input, int rounds)
{
    unsigned char d[kDigestLength];
    if (!iteratedDigest(d, sizeof d, input, rounds))
        return false;
    const bool ok = base64EncodeBuffer(out, d, sizeof d);
    OPENSSL_cleanse(d, sizeof d);
    return ok;
}

void setKeyFileExceptionLogger(std::function<void(const QString &)> f)
{
    // The same lock as in logException, so a logger is not replaced while it is being copied.
    std::lock_guard<std::mutex> lock(loggerMutex());
    logger() = std::move(f);
}

namespace {

const char kTargetName[] = "DESetup.xml";
const char kTemplateName[] = "maintain/DESetup.xml.benchmark";
const char kExtraName[] = "maintain/DESetup.xml";

// Logs the text and builds the result in one step. file is the one the user has to attend to,
// which is not always the key file.
KeyFileStartup failed(KeyFileStatus status, const QString &file, const QString &text)
{
    logException(text);
    return KeyFileStartup{status, file};
}

bool decipheredWith(const CipherKey &pair, const std::string &stored)
{
    // An unusable pair counts as not deciphering. If the settings file is damaged, secrets stored
    // under the default pair are therefore taken to need the key file.
    if (!pair.usable())
        return false;
    ScopedCipherKey scoped(pair);
    std::string plain;
    // Only success matters here, so the plain text is wiped straight away.
    const bool ok = decryptString(plain, stored);
    if (!plain.empty())
        OPENSSL_cleanse(&plain[0], plain.size());
    return ok;
}

// The stored secrets that only a key file's pair can have enciphered: those
// that decipher with neither the default pair (in force while no key file
// could be made) nor the earlier build's pair.
std::vector<const std::string *> keyFileSecrets(const std::vector<std::string> &storedSecrets)
{
    // The pointers refer to elements of storedSecrets, which must outlive the result and stay
    // unchanged.
    std::vector<const std::string *> out;
    if (storedSecrets.empty())
        return out;
    CipherKey defaultPair = defaultCipherKey();
    CipherKey earlierPair = earlierCipherKey();
    for (const std::string &stored : storedSecrets) {
        // A secret that no pair can decipher, such as a damaged one, is counted too. Empty entries
        // mean that nothing is stored and are passed over.
        if (!stored.empty() && !decipheredWith(defaultPair, stored) && !decipheredWith(earlierPair, stored))
            out.push_back(&stored);
    }
    defaultPair.clear();
    earlierPair.clear();
    return out;
}

// Installs the empty pair, so that no secret is read wrongly or written
// under another pair.
void installEmptyPair()
{
    // swapCipherKey hands back the pair that was in force, and that copy is wiped.
    CipherKey replaced = swapCipherKey(CipherKey());
    replaced.clear();
}

} // namespace

KeyFileStartup initCipherKeyFile(KeyFileConfig &config, const std::vector<std::string> &storedSecrets)
{
    const QString target = velui::GetTargetPathFile(QLatin1String(kTargetName));
    const QString templ = velui::GetTargetPathFile(QLatin1String(kTemplateName));
    const QString extra = velui::GetTargetPathFile(QLatin1String(kExtraName));
    const QString settings = QString::fromStdString(cipherKeySettingsPath());
    // Without the key-file pair of the settings file no key file can be read
    // or made: that file is the one to name.
    CipherKey keyFilePair = keyFileCipherKey();
    // Just the answer is needed later, to stop the creation of a key file and to choose which file
    // to name, so the pair itself is wiped at once.
    const bool settingsUsable = keyFilePair.usable();
    keyFilePair.clear();
    const std::vector<const std::string *> needKeyFile = keyFileSecrets(storedSecrets);

    // Must come before the creation step, which would otherwise put a fresh key file where the
    // lost one belongs.
    if (!QFile::exists(target) && !needKeyFile.empty()) {
        // A new key could never read what is stored.
        installEmptyPair();
        return failed(KeyFileStatus::Missing, target,
                      QCoreApplication::translate("KeyFileConfig", "Key file %1 is missing, but the database holds "
                                                                   "passwords stored with it; stored passwords can be "
                                                                   "neither read nor written until it is restored.")
                          .arg(QLatin1String(kTargetName)));
    }
    // No stored secret needs an old key file at this point. The failures in this block return
    // without a swap, so the pair in force stays.
    if (!QFile::exists(target)) {
        if (!settingsUsable)
            return failed(KeyFileStatus::NotCreated, settings,
                          QCoreApplication::translate("KeyFileConfig", "Cipher key settings file %1 is missing or damaged, so the "
                                                                       "key file %2 cannot be created; the default key stays in use.")
                              .arg(QLatin1String(kCipherKeySettingsFile), QLatin1String(kTargetName)));
        // If the template exists, the trouble lies with the target, and that is the file named;
        // otherwise the template is.
        if (!QFile::copy(templ, target))
            return failed(KeyFileStatus::NotCreated, QFile::exists(templ) ? target : templ,
                          QCoreApplication::translate("KeyFileConfig", "Key file %1 is missing and its template %2 cannot be copied; "
                                                                       "the default key stays in use.")
                              .arg(QLatin1String(kTargetName), QLatin1String(kTemplateName)));
        // QFile::copy carries over the template's permissions. A read-only template would give a
        // read-only target, which writeNewKeyFile could not replace.
        QFile::setPermissions(target, kOwnerOnly);
        if (!config.writeNewKeyFile(target)) {
            // Left in place, the copy would be taken for a real key file at the next start, with
            // the template's segments in place of random ones.
            QFile::remove(target);
            return failed(KeyFileStatus::NotCreated, templ,
                          QCoreApplication::translate("KeyFileConfig", "Key file %1 cannot be created from its template %2; "
                                                                       "the default key stays in use.")
                              .arg(QLatin1String(kTargetName), QLatin1String(kTemplateName)));
        }
    }

    if (QFile::exists(extra)) {
        KeyFileConfig aside;
        aside.readKeyFile(extra);
    }
    // readKeyFile keeps the old pair when it fails, and that pair would then pass the length test
    // below.
    config.clear();
    config.readKeyFile(target);

    CipherKey pair = config.cipherKey();
    // This test covers every way the reading can fail, which is why the result of readKeyFile is
    // not looked at.
    if (pair.key.size() != 16 || pair.iv.size() != 16) {
        // An existing key file that yields no key: the empty pair, so that no
        // secret is read wrongly or written under another pair.
        pair.clear();
        installEmptyPair();
        if (!settingsUsable)
            return failed(KeyFileStatus::Unreadable, settings,
                          QCoreApplication::translate("KeyFileConfig", "Cipher key settings file %1 is missing or damaged, so the "
                                                                       "key file %2 cannot be read; stored passwords can be neither "
                                                                       "read nor written.")
                              .arg(QLatin1String(kCipherKeySettingsFile), QLatin1String(kTargetName)));
        return failed(KeyFileStatus::Unreadable, target,
                      QCoreApplication::translate("KeyFileConfig", "Key file %1 cannot be read or holds no usable key; stored "
                                                                   "passwords can be neither read nor written until it is restored.")
                          .arg(QLatin1String(kTargetName)));
    }
    // One secret that deciphers is enough, so a few damaged entries do not condemn a good key
    // file: with five secrets, two matches pass and none fails. With no such secrets there is
    // nothing to compare and the pair is accepted.
    if (!needKeyFile.empty()
        && std::none_of(needKeyFile.begin(), needKeyFile.end(),
                        [&pair](const std::string *stored) { return decipheredWith(pair, *stored); })) {
        // Another installation's key file, or one made anew since.
        pair.clear();
        installEmptyPair();
        return failed(KeyFileStatus::NotMatching, target,
                      QCoreApplication::translate("KeyFileConfig", "Key file %1 does not fit the passwords stored in "
                                                                   "the database; stored passwords can be neither read "
                                                                   "nor written until the right key file is restored.")
                          .arg(QLatin1String(kTargetName)));
    }
    // The derived pair comes into force only here, after every check. The replaced pair and the
    // local copy are wiped, while config keeps its own.
    CipherKey replaced = swapCipherKey(pair);
    replaced.clear();
    pair.clear();
    return KeyFileStartup{KeyFileStatus::Installed, QString()};
}

KeyFileStartup initCipherKeyFile()
{
    // Uses the shared object, so the pair can still be had from KeyFileConfig::instance()
    // afterwards.
    return initCipherKeyFile(*KeyFileConfig::instance());
}
