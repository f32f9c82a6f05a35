/*
 * Runs a loopback TCP listener that carries out the device side of adb's pairing with a host that
 * knows a code. start binds the socket and spawns one thread running serve, and the destructor
 * wakes that thread through an eventfd and joins it. serve makes a throwaway self-signed identity
 * and a TLS 1.3 context, then handles one host at a time. For each host, pair runs SPAKE2 over a
 * password built from the code and exported TLS key material, and derives an AES-128-GCM key with
 * HKDF. It then sends the device's sealed GUID and checks that the host's sealed PeerInfo opens
 * with that key.
 */
#include "services/PairingService.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <openssl/aead.h>
#include <openssl/curve25519.h>
#include <openssl/ec_key.h>
#include <openssl/evp.h>
#include <openssl/hkdf.h>
#include <openssl/obj.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace devicesim {

namespace {

using Bytes = std::vector<uint8_t>;

// The names and sizes adb's pairing code uses; the names are sent with their final NUL.
constexpr char clientName[] = "adb pair client";
constexpr char serverName[] = "adb pair server";
constexpr char exportLabel[] = "adb-label";
// Bytes of TLS keying material appended to the code to form the SPAKE2 password.
constexpr size_t exportedKeySize = 64;
// HKDF uses this without its NUL, unlike the role names.
constexpr char keyInfo[] = "adb pairing_auth aes-128-gcm key";
constexpr size_t aesKeySize = 16;

// Packet header: version, type, big-endian payload size.
constexpr uint8_t packetVersion = 1;
constexpr uint8_t spake2Message = 0;
constexpr uint8_t peerInfoMessage = 1;
constexpr size_t headerSize = 6;
// The fixed size of a PeerInfo record, type byte included; each side seals exactly this many
// bytes.
constexpr size_t peerInfoSize = 8192;
// Larger payloads are refused before any buffer is allocated for them.
constexpr uint32_t maximumPayload = peerInfoSize * 2;
constexpr uint8_t deviceGuidType = 1;

// A host that stops talking mid-pairing does not hold the service for long.
constexpr int silenceSeconds = 10;

struct Identity {
    bssl::UniquePtr<EVP_PKEY> key;
    bssl::UniquePtr<X509> certificate;
};

// Generates a fresh P-256 key and a certificate signed with that same key, with issuer equal to
// subject, valid from now for ten years. Any failure returns an empty Identity, which serve
// detects through key.
Identity selfSignedIdentity() {
    Identity identity;
    bssl::UniquePtr<EC_KEY> ec(EC_KEY_new_by_curve_name(NID_X9_62_prime256v1));
    identity.key.reset(EVP_PKEY_new());
    if (!ec || !EC_KEY_generate_key(ec.get()) ||
        !EVP_PKEY_assign_EC_KEY(identity.key.get(), ec.release())) {
        return {};
    }
    bssl::UniquePtr<X509> certificate(X509_new());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    // Version value 2 means an X.509 v3 certificate.
    if (!X509_set_version(certificate.get(), 2) ||
        !ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1) ||
        !X509_gmtime_adj(X509_get_notBefore(certificate.get()), 0) ||
        !X509_gmtime_adj(X509_get_notAfter(certificate.get()), 10L * 365 * 24 * 3600) ||
        !X509_set_pubkey(certificate.get(), identity.key.get()) ||
        !X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                    reinterpret_cast<const uint8_t*>("pavrel-device-sim"), -1, -1,
                                    0) ||
        !X509_set_issuer_name(certificate.get(), name) ||
        !X509_sign(certificate.get(), identity.key.get(), EVP_sha256())) {
        return {};
    }
    identity.certificate = std::move(certificate);
    return identity;
}

// Succeeds only when one SSL_write reports the full size; a partial or failed write gives false.
bool writeAllTls(SSL* ssl, const Bytes& data) {
    return SSL_write(ssl, data.data(), static_cast<int>(data.size())) ==
           static_cast<int>(data.size());
}

// Loops because one SSL_read may return fewer bytes than asked. An error, a closed connection or a
// timeout from SO_RCVTIMEO returns false.
bool readAllTls(SSL* ssl, uint8_t* data, size_t size) {
    while (size > 0) {
        const int n = SSL_read(ssl, data, static_cast<int>(size));
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Example: a 32-byte payload of type 0 goes out as 01 00 00 00 00 20 followed by the payload.
bool sendPacket(SSL* ssl, uint8_t type, const Bytes& payload) {
    Bytes packet = {packetVersion, type};
    const uint32_t size = htonl(static_cast<uint32_t>(payload.size()));
    const auto* sizeBytes = reinterpret_cast<const uint8_t*>(&size);
    packet.insert(packet.end(), sizeBytes, sizeBytes + 4);
    packet.insert(packet.end(), payload.begin(), payload.end());
    return writeAllTls(ssl, packet);
}

// The payload of the next packet when it has the expected type; nothing otherwise.
Bytes receivePacket(SSL* ssl, uint8_t type) {
    std::array<uint8_t, headerSize> header{};
    if (!readAllTls(ssl, header.data(), header.size()) || header[0] != packetVersion ||
        header[1] != type) {
        return {};
    }
    uint32_t size = 0;
    std::memcpy(&size, header.data() + 2, 4);
    size = ntohl(size);
    // A zero size is refused too, so an empty result always means that no valid packet arrived.
    if (size == 0 || size > maximumPayload) {
        return {};
    }
    Bytes payload(size);
    return readAllTls(ssl, payload.data(), payload.size()) ? payload : Bytes();
}

// adb's nonce: the message counter in the first eight bytes, the rest zero.
Bytes nonce(const EVP_AEAD_CTX* context, uint64_t counter) {
    // The nonce length comes from the AEAD in use, and the counter is copied in host byte order.
    // Each side seals just one message here, so both directions use counter 0.
    Bytes bytes(EVP_AEAD_nonce_length(EVP_AEAD_CTX_aead(context)), 0);
    std::memcpy(bytes.data(), &counter, sizeof counter);
    return bytes;
}

// True when the host proved that it knows the code.
bool pair(SSL* ssl, const std::string& code, const std::string& guid) {
    if (SSL_do_handshake(ssl) != 1) {
        return false;
    }
    Bytes password(code.begin(), code.end());
    Bytes exported(exportedKeySize);
    if (!SSL_export_keying_material(ssl, exported.data(), exported.size(), exportLabel,
                                    sizeof exportLabel, nullptr, 0, 0)) {
        return false;
    }
    password.insert(password.end(), exported.begin(), exported.end());

    bssl::UniquePtr<SPAKE2_CTX> spake(SPAKE2_CTX_new(
        spake2_role_bob, reinterpret_cast<const uint8_t*>(serverName), sizeof serverName,
        reinterpret_cast<const uint8_t*>(clientName), sizeof clientName));
    Bytes ours(SPAKE2_MAX_MSG_SIZE);
    size_t oursSize = 0;
    if (!spake || !SPAKE2_generate_msg(spake.get(), ours.data(), &oursSize, ours.size(),
                                       password.data(), password.size())) {
        return false;
    }
    ours.resize(oursSize);
    if (!sendPacket(ssl, spake2Message, ours)) {
        return false;
    }
    const Bytes theirs = receivePacket(ssl, spake2Message);
    Bytes material(SPAKE2_MAX_KEY_SIZE);
    size_t materialSize = 0;
    // The host's message must be non-empty and no longer than a SPAKE2 message; materialSize then
    // holds the length of the shared key.
    if (theirs.empty() || theirs.size() > SPAKE2_MAX_MSG_SIZE ||
        !SPAKE2_process_msg(spake.get(), material.data(), &materialSize, material.size(),
                            theirs.data(), theirs.size())) {
        return false;
    }
    std::array<uint8_t, aesKeySize> key{};
    bssl::ScopedEVP_AEAD_CTX cipher;
    // HKDF without salt turns the SPAKE2 key into the 16 bytes of the AES-128-GCM key, used with
    // the default tag length.
    if (!HKDF(key.data(), key.size(), EVP_sha256(), material.data(), materialSize, nullptr, 0,
              reinterpret_cast<const uint8_t*>(keyInfo), sizeof keyInfo - 1) ||
        !EVP_AEAD_CTX_init(cipher.get(), EVP_aead_aes_128_gcm(), key.data(), key.size(),
                           EVP_AEAD_DEFAULT_TAG_LENGTH, nullptr)) {
        return false;
    }

    // The zero-filled record holds the type in byte 0 and then the GUID, cut to at most 8190
    // bytes, so the last byte always stays zero.
    Bytes info(peerInfoSize, 0);
    info[0] = deviceGuidType;
    std::memcpy(info.data() + 1, guid.data(), std::min(guid.size(), peerInfoSize - 2));
    // The buffer allows for the AEAD's maximum overhead; seal reports the real size, and sealed is
    // trimmed to it.
    Bytes sealed(info.size() + EVP_AEAD_max_overhead(EVP_AEAD_CTX_aead(cipher.get())));
    size_t sealedSize = 0;
    const Bytes sendNonce = nonce(cipher.get(), 0);
    if (!EVP_AEAD_CTX_seal(cipher.get(), sealed.data(), &sealedSize, sealed.size(),
                           sendNonce.data(), sendNonce.size(), info.data(), info.size(), nullptr,
                           0)) {
        return false;
    }
    sealed.resize(sealedSize);
    if (!sendPacket(ssl, peerInfoMessage, sealed)) {
        return false;
    }
    // The host's PeerInfo carries its public key; opening it proves the host knew the code.
    const Bytes hostInfo = receivePacket(ssl, peerInfoMessage);
    // opened is sized to the ciphertext, which bounds the plaintext. The size check demands a full
    // PeerInfo record, and the record's contents are not used further.
    Bytes opened(hostInfo.size());
    size_t openedSize = 0;
    const Bytes receiveNonce = nonce(cipher.get(), 0);
    return !hostInfo.empty() &&
           EVP_AEAD_CTX_open(cipher.get(), opened.data(), &openedSize, opened.size(),
                             receiveNonce.data(), receiveNonce.size(), hostInfo.data(),
                             hostInfo.size(), nullptr, 0) &&
           openedSize == peerInfoSize;
}

} // namespace

PairingService::PairingService(std::string code, std::string guid)
    : code_(std::move(code)), guid_(std::move(guid)) {}

// Writing to the eventfd makes serve's poll return so that the join finishes; this happens only
// when start launched the thread.
PairingService::~PairingService() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stop_.get(), &one, sizeof one);
        thread_.join();
    }
}

bool PairingService::start(uint16_t port, std::string& error) {
    socket_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    stop_.reset(::eventfd(0, EFD_CLOEXEC));
    const int yes = 1;
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!socket_.valid() || !stop_.valid() ||
        ::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_.get(), 4) != 0) {
        error = "cannot listen for pairing on 127.0.0.1:" + std::to_string(port) + ": " +
                std::strerror(errno);
        return false;
    }
    thread_ = std::thread([this] { serve(); });
    return true;
}

void PairingService::serve() {
    // Termination signals are the main loop's to take.
    sigset_t signals;
    ::sigemptyset(&signals);
    // Blocking them in this thread alone leaves their delivery to threads that keep them
    // unblocked.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaddset(&signals, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A new key and certificate are made each time serve starts; if TLS cannot be set up, the
    // thread returns and no host is served.
    const Identity identity = selfSignedIdentity();
    bssl::UniquePtr<SSL_CTX> context(SSL_CTX_new(TLS_method()));
    if (!identity.key || !context ||
        !SSL_CTX_set_min_proto_version(context.get(), TLS1_3_VERSION) ||
        !SSL_CTX_set_max_proto_version(context.get(), TLS1_3_VERSION) ||
        !SSL_CTX_use_certificate(context.get(), identity.certificate.get()) ||
        !SSL_CTX_use_PrivateKey(context.get(), identity.key.get())) {
        std::fprintf(stderr, "pavrel-device-sim: the pairing service cannot set up TLS\n");
        return;
    }
    // Any certificate will do: the code, not the certificate, proves who the host is.
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    // The host must still send a certificate, and the callback returning 1 skips every check on
    // it.
    SSL_CTX_set_cert_verify_callback(
        context.get(), [](X509_STORE_CTX*, void*) { return 1; }, nullptr);
    // Hosts are handled one at a time: the next accept waits until pair finishes or times out.
    for (;;) {
        pollfd descriptors[] = {{socket_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
        // A poll interrupted by a signal is retried; any other poll failure ends the thread.
        if (::poll(descriptors, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        // The stop event is checked before new hosts, so a waiting connection does not delay
        // shutdown.
        if (descriptors[1].revents != 0) {
            return;
        }
        if (descriptors[0].revents == 0) {
            continue;
        }
        UniqueFd host(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!host.valid()) {
            continue;
        }
        // A blocking read or write on the host socket gives up after ten seconds, which makes
        // SSL_read or SSL_write fail and pair return false.
        const timeval timeout{silenceSeconds, 0};
        ::setsockopt(host.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(host.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        bssl::UniquePtr<SSL> ssl(SSL_new(context.get()));
        if (ssl && SSL_set_fd(ssl.get(), host.get())) {
            SSL_set_accept_state(ssl.get());
            // Only a successful pairing sends a TLS close_notify; otherwise the connection is
            // simply closed when ssl and host go out of scope.
            if (pair(ssl.get(), code_, guid_)) {
                SSL_shutdown(ssl.get());
            }
        }
    }
}

} // namespace devicesim
