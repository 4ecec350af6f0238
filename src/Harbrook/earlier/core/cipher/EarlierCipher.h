#pragma once
// Stored secrets of the earlier build.
//
// The earlier build enciphers device, mail and account names and passwords
// with the shared string cipher under a key pair of its own: the "EarlierKey"
// and "EarlierIV" entries of the key settings file (cipher/CipherKeySettings.h).
// It has no key file. The pair is installed as the cipher's working pair the
// first time any of the functions below runs, and never changes afterwards.
// Without valid entries the empty pair is installed: nothing can then be
// enciphered (writers store no secret) and every stored secret reads empty.
//
// The current build's pairs are different, so a secret stored by one build
// reads empty in the other.

#include <cstddef>
#include <string>

// Installs the earlier build's pair; later calls do nothing. Thread-safe.
void installEarlierCipherKey();

// The stored text of the first width bytes (up to the terminator) of field.
// False, and stored unchanged, when it cannot be enciphered.
bool encipherSecret(std::string &stored, const char *field, std::size_t width);
template <std::size_t N>
inline bool encipherSecret(std::string &stored, const char (&field)[N])
{
    return encipherSecret(stored, field, N);
}

// Deciphers a stored text into the field of width bytes (cut to width - 1
// bytes); a text that does not decipher (stored under another key, or not a
// stored secret at all) loads empty and gives false.
bool decipherSecret(char *field, std::size_t width, const std::string &stored);
template <std::size_t N>
inline bool decipherSecret(char (&field)[N], const std::string &stored)
{
    return decipherSecret(field, N, stored);
}

// Overwrites the text's bytes, then empties it.
void wipeText(std::string &text);
