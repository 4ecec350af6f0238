#pragma once
// The installation's two fixed key pairs.
//
// They are settings, not part of the program: the file "CipherKeys.ini" in the
// program folder holds four 24-character standard Base64 texts, one per line as
// name=value:
//
//   DefaultKey, DefaultIV   the initial working pair (decoded with the outer codec)
//   KeyFileKey, KeyFileIV   the pair of the key file "DESetup.xml" (inner codec)
//
// Each decodes to 16 bytes without a zero byte. The build writes the file once
// with random values and never overwrites it. A missing or malformed file leaves
// the pair empty, so every cipher call under it fails.

#include "StringCipher.h"

#include <string>

struct CipherKeySettings
{
    CipherKey defaultPair;
    CipherKey keyFilePair;
};

// File name of the key settings inside the program folder.
extern const char *const kCipherKeySettingsFile;

// Full path of the key settings file in the program folder.
std::string cipherKeySettingsPath();

// Reads the file at path. A pair whose values are missing or do not decode to
// 16 non-zero bytes stays empty; error (when given) then names the first problem.
// Returns true when both pairs were read.
bool loadCipherKeySettings(const std::string &path, CipherKeySettings &out,
                           std::string *error = nullptr);

// The default pair of the program folder's settings (empty when unreadable).
CipherKey defaultCipherKey();
// The key-file pair of the program folder's settings (empty when unreadable).
CipherKey keyFileCipherKey();

// The settings file text with four new random values (16 non-zero bytes each).
// Empty when the random source fails.
std::string newCipherKeySettingsText();
