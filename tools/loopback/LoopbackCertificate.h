#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A self-signed TLS certificate made in memory for one run of the server (EC P-256, valid one day).
// Names that parse as IP addresses become IP entries of the subject alternative names,
// the others DNS entries; the first name is also the common name.
struct TLoopbackCertificate {
    QByteArray CertificatePem;
    QByteArray PrivateKeyPem;

    static TLoopbackCertificate SelfSigned(const QStringList& names = {QStringLiteral("127.0.0.1")});

    // Writes the certificate (PEM) to `path`, e.g. to trust it as a CA file; false on failure.
    bool WriteCertificate(const QString& path) const;
};
