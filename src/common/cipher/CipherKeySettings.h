#pragma once
// The installation's fixed key pairs and sample credentials.
//
// They are settings, not part of the program: the file "CipherKeys.ini" in the
// program folder holds them one per line as name=value:
//
//   DefaultKey, DefaultIV   the initial working pair (decoded with the outer codec)
//   KeyFileKey, KeyFileIV   the pair of the key file "DESetup.xml" (inner codec)
//   EarlierKey, EarlierIV   the earlier build's pair: 16 visible ASCII characters
//                           each, used as the key and IV bytes as they stand (the
//                           generated key has 13 letters, a digit and two
//                           punctuation marks, the IV 16 decimal digits)
//   EarlierSamplePassword   the password of the earlier build's sample device
//                           (1 to 255 visible ASCII characters; generated as
//                           three lower-case letters and five digits)
//   EarlierAddDeviceUser,   optional: the user name and password that the
//   EarlierAddDevicePassword  earlier build's add-device form starts with
//                           (visible ASCII, at most 32 and 16 characters; the
//                           user name without " / * : < > ? \ |); when absent
//                           or not of that form, "admin" and an empty password
//
// The first four are 24-character standard Base64 texts that decode to 16 bytes
// without a zero byte. The build writes the file once with random values and
// never changes a value in it; a file made before the earlier build's entries
// existed gets them appended. A missing or malformed value leaves its pair
// empty, so every cipher call under it fails. The current build never reads
// the earlier pair and the earlier build never reads the other two, so secrets
// stored by one build read empty in the other.

#include "StringCipher.h"

#include <string>

struct CipherKeySettings
{
    CipherKey defaultPair;
    CipherKey keyFilePair;
};

// File name of the key settings inside the program folder.
extern const char *const kCipherKeySettingsFile;

// The earlier build's entries.
struct EarlierSettings
{
    CipherKey pair;
    std::string samplePassword;

    // Wipes and empties every value.
    void clear();
};

enum class EarlierSettingsStatus {
    Complete,   // all three entries read
    Missing,    // none of the three names is in the file
    Damaged,    // the file cannot be read, or an entry is missing or malformed
};

// Full path of the key settings file in the program folder.
std::string cipherKeySettingsPath();

// Reads the current build's two pairs of the file at path. A pair whose values
// are missing or do not decode to 16 non-zero bytes stays empty; error (when
// given) then names the first problem. Returns true when both pairs were read
// (the earlier build's entries play no part).
bool loadCipherKeySettings(const std::string &path, CipherKeySettings &out,
                           std::string *error = nullptr);

// Reads the earlier build's entries of the file at path. Anything other than
// Complete leaves out empty; error (when given) then names the first problem.
EarlierSettingsStatus loadEarlierSettings(const std::string &path, EarlierSettings &out,
                                          std::string *error = nullptr);

// The default pair of the program folder's settings (empty when unreadable).
CipherKey defaultCipherKey();
// The key-file pair of the program folder's settings (empty when unreadable).
CipherKey keyFileCipherKey();

// The earlier build's pair and sample password of the program folder's
// settings (empty unless all three entries are valid).
CipherKey earlierCipherKey();
std::string earlierSampleDevicePassword();

// What the earlier build's add-device form starts with.
struct AddDeviceCredentials
{
    std::string user = "admin";
    std::string password;
};
// The optional entries of the file at path, each replaced by its default when
// absent or malformed (an unreadable file gives both defaults).
AddDeviceCredentials loadAddDeviceCredentials(const std::string &path);
// The same for the program folder's settings.
AddDeviceCredentials earlierAddDeviceCredentials();

// The settings file text with every value new and random: four values of 16
// non-zero bytes each, then the earlier build's entries. Empty when the random
// source fails.
std::string newCipherKeySettingsText();
// The lines of the earlier build's three entries with new random values, to
// append to a file that lacks them. Empty when the random source fails.
std::string newEarlierSettingsText();
