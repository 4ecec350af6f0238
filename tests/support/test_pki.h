#pragma once
// Certificates made at test time: a CA and server certificates it issues.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace testpki {

struct KeyFree { void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); } };
struct CertFree { void operator()(X509 *c) const { X509_free(c); } };
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

struct Identity
{
    Key key;
    Cert cert;
};

// A self-signed CA.
Identity makeCa(const std::string &commonName);

// A server certificate issued by ca for the given subjectAltName list
// ("IP:127.0.0.1,DNS:localhost").
Identity makeServer(const Identity &ca, const std::string &commonName, const std::string &altNames);

// PEM text of a certificate.
std::string pem(const X509 *cert);

} // namespace testpki
