// key-setup KEYS_FILE TEMPLATE_IN TEMPLATE_OUT
//
// 1. When KEYS_FILE is missing, writes it with new random values for every
//    entry (mode 0600). An existing file keeps every value it holds; when it
//    has none of the earlier build's entries, new ones are appended to it (a
//    file with some of them, or with a malformed one, is an error and stays
//    as it is).
// 2. Enciphers the plain key-file template TEMPLATE_IN with the key-file pair of
//    KEYS_FILE into TEMPLATE_OUT (one stored text, no line end). The output is
//    rewritten only when its content changes.
#include "CipherKeySettings.h"
#include "StringCipher.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool readFile(const std::string &path, std::string &content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    content = s.str();
    return !in.bad();
}

// Writes content to path through a temporary file in the same folder.
bool writeFileAtomically(const std::string &path, const std::string &content, mode_t mode)
{
    std::string tmpl = path + ".XXXXXX";
    int fd = ::mkstemp(&tmpl[0]);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t done = 0;
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmpl.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(tmpl.c_str());
    return ok;
}

bool makeParentDir(const std::string &path)
{
    const std::string::size_type cut = path.rfind('/');
    if (cut == std::string::npos || cut == 0)
        return true;
    const std::string dir = path.substr(0, cut);
    if (::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    return false;
}

// Appends the earlier build's entries to a settings file that has none of them.
bool addEarlierSettings(const std::string &keysPath)
{
    EarlierSettings earlier;
    std::string error;
    const EarlierSettingsStatus status = loadEarlierSettings(keysPath, earlier, &error);
    earlier.clear();
    if (status == EarlierSettingsStatus::Complete)
        return true;
    if (status == EarlierSettingsStatus::Damaged) {
        std::cerr << "key-setup: " << error << '\n';
        return false;
    }
    std::string content;
    const std::string added = newEarlierSettingsText();
    if (!readFile(keysPath, content) || added.empty()) {
        std::cerr << "key-setup: cannot add the earlier build's entries to " << keysPath << '\n';
        return false;
    }
    if (!content.empty() && content.back() != '\n')
        content += '\n';
    // The file keeps its mode (0600 when the build made it).
    struct stat st;
    const mode_t mode = ::stat(keysPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    const bool ok = writeFileAtomically(keysPath, content + added, mode);
    std::fill(content.begin(), content.end(), '\0');
    if (!ok) {
        std::cerr << "key-setup: cannot write " << keysPath << '\n';
        return false;
    }
    std::cout << "key-setup: added the earlier build's entries to " << keysPath << '\n';
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: key-setup KEYS_FILE TEMPLATE_IN TEMPLATE_OUT\n";
        return 2;
    }
    const std::string keysPath = argv[1];
    const std::string templateIn = argv[2];
    const std::string templateOut = argv[3];

    struct stat st;
    if (::stat(keysPath.c_str(), &st) != 0) {
        const std::string text = newCipherKeySettingsText();
        if (text.empty() || !makeParentDir(keysPath) ||
            !writeFileAtomically(keysPath, text, 0600)) {
            std::cerr << "key-setup: cannot create " << keysPath << '\n';
            return 1;
        }
        std::cout << "key-setup: created " << keysPath << '\n';
    }

    CipherKeySettings settings;
    std::string error;
    if (!loadCipherKeySettings(keysPath, settings, &error)) {
        std::cerr << "key-setup: " << error << '\n';
        return 1;
    }
    if (!addEarlierSettings(keysPath))
        return 1;

    std::string plain;
    if (!readFile(templateIn, plain)) {
        std::cerr << "key-setup: cannot read " << templateIn << '\n';
        return 1;
    }

    std::string stored;
    {
        ScopedCipherKey scoped(settings.keyFilePair);
        if (!encryptString(stored, plain)) {
            std::cerr << "key-setup: cannot encipher " << templateIn
                      << " (a template may hold at most 765 bytes)\n";
            return 1;
        }
    }
    settings.defaultPair.clear();
    settings.keyFilePair.clear();

    std::string current;
    if (readFile(templateOut, current) && current == stored)
        return 0;
    if (!makeParentDir(templateOut) || !writeFileAtomically(templateOut, stored, 0644)) {
        std::cerr << "key-setup: cannot write " << templateOut << '\n';
        return 1;
    }
    return 0;
}
