#pragma once
// Reads back what the identity built, through OpenSSL's parser, for the tests.
#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

#include "core/protocol/bytes.h"

namespace tidewell::testing {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using ParsedCertificate = std::unique_ptr<X509, X509Free>;

inline ParsedCertificate parse(const Bytes& der) {
    const unsigned char* at = der.data();
    return ParsedCertificate(d2i_X509(nullptr, &at, static_cast<long>(der.size())));
}

// Seconds from now to an ASN1 time (negative when it lies in the past).
inline long secondsFromNow(const ASN1_TIME* time) {
    int days = 0, seconds = 0;
    ASN1_TIME_diff(&days, &seconds, nullptr, time);
    return days * 86'400L + seconds;
}

// The DER content octets of the serial number INTEGER.
inline Bytes serialContent(X509* certificate) {
    const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
    unsigned char* der = nullptr;
    const int length = i2d_ASN1_INTEGER(serial, &der);
    Bytes all(der, der + length);
    OPENSSL_free(der);
    // tag 0x02, one length byte (the content is at most 21 bytes)
    return Bytes(all.begin() + 2, all.end());
}

}  // namespace tidewell::testing
