// HTTPS: the server serves TLS with the certificate it is given.

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>

#include "tests/server/server_fixture.hpp"

namespace tw::server::test {
namespace {

// A self-signed certificate for 127.0.0.1 and its key, as PEM files.
bool make_certificate(const std::string& cert_path, const std::string& key_path) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // Versions count from zero in the encoding, so 2 means X.509 version 3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago to an hour ahead on the real clock; the fixture's manual clock
        // plays no part in it.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, which together with signing by its own key makes
        // the certificate self-signed.
        X509_set_issuer_name(cert, name);
        // Signing comes last because the signature covers every field set above. X509_sign returns
        // the signature's length, or 0 on failure.
        ok = X509_sign(cert, key, EVP_sha256()) > 0;
    }
    FILE* c = ok ? std::fopen(cert_path.c_str(), "w") : nullptr;
    FILE* k = ok ? std::fopen(key_path.c_str(), "w") : nullptr;
    ok = c && k && PEM_write_X509(c, cert) &&
         PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
    // The certificate holds its own reference to the key, so both are freed here. Both calls
    // accept null, which covers a failed creation.
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

class TlsTest : public ServerFixture {};

TEST_F(TlsTest, ServesTheApiOverHttpsWithTheGivenCertificate) {
    std::string cert = dir_.file("cert.pem"), key = dir_.file("key.pem");
    ASSERT_TRUE(make_certificate(cert, key));
    ServerOptions o = options_;
    o.tls_cert = cert;
    o.tls_key = key;
    start(o);
    // rfind with position 0 matches only at the start, so this checks the prefix.
    EXPECT_EQ(app_->address().rfind("https://127.0.0.1:", 0), 0u);
    ClientResponse login = https_request(port(), cert, "POST", "/api/auth/guest",
                                         R"({"deviceId":"tls-device-00001"})");
    ASSERT_EQ(login.status, 200) << login.body;
    ClientResponse st =
        https_request(port(), cert, "GET", "/api/me/state", {}, json::str(login.json, "token"));
    EXPECT_EQ(st.status, 200);
    EXPECT_TRUE(json::has(st.json, "serverTime"));
    // Plain HTTP on the TLS port gets no answer.
    EXPECT_EQ(http_request(port(), "GET", "/api/season").status, 0);
}

TEST_F(TlsTest, AMissingKeyIsAStartError) {
    // Calls ServerApp::start directly, since the fixture's start() would report the expected
    // failure as a failed test.
    ServerOptions o = options_;
    o.tls_cert = dir_.file("nothing.pem");
    o.tls_key = dir_.file("nothing.key");
    std::string error;
    EXPECT_FALSE(ServerApp::start(o, clock_, error));
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;
}

}  // namespace
}  // namespace tw::server::test
