/*
 * Builds short-lived X.509 certificates in memory with OpenSSL, so that TLS tests need no
 * certificate files. A new P-256 key goes into an unsigned certificate, which then gets its issuer
 * name and extensions and is signed last, because the signature covers all of them. A CA signs
 * with its own key, a server certificate with the CA's. Failed checks throw std::runtime_error.
 */
#include "test_pki.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace testpki {

namespace {

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

Key newKey()
{
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    return key;
}

void addExtension(X509 *cert, X509 *issuer, int nid, const std::string &value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    // The value uses OpenSSL's configuration syntax: "critical,CA:TRUE" marks the extension
    // critical and sets CA to TRUE.
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

Cert newCert(EVP_PKEY *key, const std::string &commonName, long serial)
{
    Cert cert(X509_new());
    check(cert != nullptr, "certificate");
    // Version numbers start at zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago until a day from now, in seconds.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(commonName.c_str()), -1, -1, 0);
    return cert;
}

} // namespace

Identity makeCa(const std::string &commonName)
{
    static long serial = 1;
    Identity ca{newKey(), nullptr};
    ca.cert = newCert(ca.key.get(), commonName, serial++);
    // Issuer equals subject, which makes the certificate self-issued.
    X509_set_issuer_name(ca.cert.get(), X509_get_subject_name(ca.cert.get()));
    addExtension(ca.cert.get(), ca.cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(ca.cert.get(), ca.cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    check(X509_sign(ca.cert.get(), ca.key.get(), EVP_sha256()) > 0, "sign CA");
    return ca;
}

Identity makeServer(const Identity &ca, const std::string &commonName, const std::string &altNames)
{
    static long serial = 1000;
    Identity id{newKey(), nullptr};
    id.cert = newCert(id.key.get(), commonName, serial++);
    // Must match the CA's subject exactly, or chain building cannot find the issuer.
    X509_set_issuer_name(id.cert.get(), X509_get_subject_name(ca.cert.get()));
    addExtension(id.cert.get(), ca.cert.get(), NID_basic_constraints, "CA:FALSE");
    addExtension(id.cert.get(), ca.cert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(id.cert.get(), ca.cert.get(), NID_subject_alt_name, altNames);
    check(X509_sign(id.cert.get(), ca.key.get(), EVP_sha256()) > 0, "sign server");
    return id;
}

std::string pem(const X509 *cert)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, const_cast<X509 *>(cert));
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // data points into the BIO's own buffer, so the text is copied before the BIO is freed.
    std::string out(data, static_cast<size_t>(n));
    BIO_free(bio);
    return out;
}

} // namespace testpki
