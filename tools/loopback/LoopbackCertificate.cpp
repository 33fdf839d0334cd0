/*
 * Makes a P-256 key and an X.509 certificate signed with that same key, and returns both as PEM
 * text. SelfSigned sets the fields and extensions first and signs last, because the signature
 * covers what was set before it. A step that fails in Check raises std::runtime_error naming that
 * step, and the smart pointers release the OpenSSL objects made so far.
 */
#include "tools/loopback/LoopbackCertificate.h"

#include "tools/loopback/OpenSslFree.h"

#include <QFile>

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace {

using TKey = std::unique_ptr<EVP_PKEY, TOpenSslFree<EVP_PKEY_free>>;
using TCert = std::unique_ptr<X509, TOpenSslFree<X509_free>>;
using TBio = std::unique_ptr<BIO, TOpenSslFree<BIO_free>>;
using TExt = std::unique_ptr<X509_EXTENSION, TOpenSslFree<X509_EXTENSION_free>>;

void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("loopback certificate: ") + what);
    }
}

// The BIO still owns the buffer that data points to, so the bytes are copied out before it is
// freed.
QByteArray Drain(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, size);
}

bool IsIpAddress(const QString& name) {
    const QByteArray text = name.toLatin1();
    // Sixteen bytes hold an IPv6 address, the larger of the two forms tried.
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.constData(), buffer) == 1 || inet_pton(AF_INET6, text.constData(), buffer) == 1;
}

void AddExtension(X509* cert, int nid, const QByteArray& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    TExt ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData()));
    // X509_add_ext stores a copy, so `ext` is still freed here; -1 appends it after the existing
    // extensions.
    Check(ext && X509_add_ext(cert, ext.get(), -1) == 1, "extension");
}

} // namespace

TLoopbackCertificate TLoopbackCertificate::SelfSigned(const QStringList& names) {
    Check(!names.isEmpty(), "no names");
    TKey key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key");
    TCert cert(X509_new());
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    Check(cert && X509_set_version(cert.get(), 2) == 1, "version");
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starting an hour back accepts a client whose clock runs somewhat behind; the end is 86400
    // seconds from now, a day ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    Check(X509_set_pubkey(cert.get(), key.get()) == 1, "public key");
    // This name belongs to the certificate and is changed in place, so it must not be freed here.
    X509_NAME* subject = X509_get_subject_name(cert.get());
    const QByteArray common = names.first().toUtf8();
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common.constData()),
                               -1, -1, 0);
    Check(X509_set_issuer_name(cert.get(), subject) == 1, "issuer");

    QStringList alternatives;
    for (const QString& name : names) {
        alternatives << (IsIpAddress(name) ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + name;
    }
    AddExtension(cert.get(), NID_subject_alt_name, alternatives.join(',').toUtf8());
    // Marked as a CA so that the certificate can serve as its own trust anchor when loaded as a CA
    // file.
    AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    // X509_sign returns the signature's size, not 1, hence the test for more than zero.
    Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

    TLoopbackCertificate result;
    TBio certOut(BIO_new(BIO_s_mem()));
    TBio keyOut(BIO_new(BIO_s_mem()));
    Check(PEM_write_bio_X509(certOut.get(), cert.get()) == 1, "certificate PEM");
    // With no cipher given the key is written unencrypted, so loading it takes no passphrase.
    Check(PEM_write_bio_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    result.CertificatePem = Drain(certOut.get());
    result.PrivateKeyPem = Drain(keyOut.get());
    return result;
}

bool TLoopbackCertificate::WriteCertificate(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(CertificatePem) == CertificatePem.size();
}
