#pragma once
// The upgrade library: asks an upgrade server whether a newer version of the
// program exists and downloads its package.
//
// The server address names a manifest (README.md beside this file describes
// its format), reached over file:// or HTTPS only. HTTPS checks the server's
// certificate and host name. A package is written only into the program's
// download folder (downloadFolder()), under the name the manifest gives it,
// and only after its size and SHA-256 matched the manifest; it is never run
// and never made executable.
//
//     upgrade::Upgrade up;
//     up.setServerAddr("https://updates.example.org/quayhold/manifest.txt");
//     std::string version;
//     if (up.checkUpdate(version, app))   // version: "3.1.0.0"
//         up.dowmloadPackage();          // downloadedPackage(): the checked file
//
// Both calls block their caller for at most the time-outs below; every call is
// thread-safe (one object serves one call at a time).
#include <cstdint>
#include <mutex>
#include <string>

namespace upgrade {

// The running program as the caller describes it. Only the product name and
// the version are used: the manifest entry of the product is compared with
// the version.
struct tagAppProperty {
    int32_t language = 0;
    int32_t versionType = 0;
    std::string productName;
    std::string version;  // dotted decimal numbers, "3.0.1.1"
};

// What the last call of an Upgrade object came to.
enum class Result {
    Ok = 0,
    NoServerAddress,     // setServerAddr was never given a non-empty address
    UnsupportedAddress,  // not a file:// or https:// URL
    FetchFailed,         // the manifest could not be read (network, TLS, HTTP status, too big)
    BadManifest,         // the manifest breaks the format
    NoEntry,             // the manifest has no entry for the product
    BadVersion,          // the program's own version is no dotted version
    NotNewer,            // the manifest's version is not newer than the program's
    NoPackage,           // dowmloadPackage without a successful check before it
    DownloadFailed,      // the package could not be fetched
    SizeMismatch,        // the package's size differs from the manifest
    HashMismatch,        // the package's SHA-256 differs from the manifest
    FileError,           // the download folder or file could not be written
};

class Upgrade {
public:
    Upgrade();
    ~Upgrade();
    Upgrade(const Upgrade&) = delete;
    Upgrade& operator=(const Upgrade&) = delete;

    // The manifest's URL (UTF-8). Surrounding blanks are ignored.
    void setServerAddr(const std::string& address);

    // Reads the manifest. True when its entry for app.productName holds a
    // newer version than app.version; newVersion then holds that version and
    // the entry's package is remembered for dowmloadPackage. False for no
    // newer version and for every failure (lastResult() tells which);
    // newVersion is then left as it was.
    bool checkUpdate(std::string& newVersion, const tagAppProperty& app);

    // Downloads the package of the last successful check into the download
    // folder, through a temporary ".part" file that becomes the package only
    // when its size and SHA-256 match; on a mismatch nothing of it stays.
    void dowmloadPackage();

    // Beyond the calls the program makes: the outcome of the last call, a
    // short English description of it, and the full path of the last package
    // that was downloaded and checked (empty when none).
    Result lastResult() const;
    std::string lastErrorText() const;
    std::string downloadedPackage() const;

    // A PEM bundle of trusted CAs instead of the system store (empty: the
    // system store).
    void setCaFile(const std::string& path);
    // Time-outs of the check, in milliseconds: connecting, and the whole
    // manifest read (defaults 5000 and 10000). A download uses the same
    // connect time-out and gives up when no byte arrives for 30 seconds.
    void setCheckTimeouts(long connectMs, long totalMs);

    // The folder packages are downloaded into: "Download/" in the program
    // folder, with a trailing "/".
    static std::string downloadFolder();

private:
    struct Package {
        std::string url;
        std::string fileName;
        uint64_t size = 0;
        std::string sha256;  // 64 lower-case hex digits
    };

    void fail(Result result, const std::string& text);

    mutable std::mutex m_mutex;
    std::string m_address;
    std::string m_caFile;
    long m_connectMs = 5000;
    long m_checkMs = 10000;
    bool m_havePackage = false;
    Package m_package;
    Result m_result = Result::Ok;
    std::string m_errorText;
    std::string m_downloaded;
};

// Compares two dotted versions ("3.0.1.10" > "3.0.1.9"; "3.1" == "3.1.0.0").
// Returns -1, 0 or 1; *ok (when given) is false, and the result 0, when either
// text is no dotted version (empty, an empty part, or a character other than
// a digit or a dot).
int compareVersions(const std::string& a, const std::string& b, bool* ok = nullptr);

} // namespace upgrade
