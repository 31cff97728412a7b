/*
 * Runs a loopback HTTP or HTTPS server that records each routed request and can be told, per exact
 * request path, to answer with an error, wait, drop the connection or send a very large answer.
 * Roles register handlers through route(), which wraps each one: the request is journalled first,
 * then checked against the failure table, then handled, and the final status is written back into
 * its journal entry. The journal, failure table and sequence counter are shared between server
 * threads under mu_. Control endpoints are added at construction. The catch-all 404 routes are
 * added by bind(), after all role routes, because httplib tries routes in registration order.
 */
#include "fakes/fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "common/http_client.h"

namespace fakes {

namespace {

// A self-signed certificate for 127.0.0.1 and localhost, valid for a month; it is its own
// CA, so a client trusts it by naming it as its CA file.
bool makeCertificate(EVP_PKEY*& key, X509*& cert, std::string& pem) {
    // Each early return leaves key and cert as far as they were made; the caller frees whatever is
    // non-null, and pem is left untouched on failure.
    key = EVP_RSA_gen(2048);
    cert = X509_new();
    if (!key || !cert) return false;
    // Version value 2 selects an X.509 v3 certificate, which the extensions below need.
    X509_set_version(cert, 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), (serial[0] << 16) | (serial[1] << 8) | serial[2]);
    // Valid from one hour before now until 31 days after, so a client whose clock is a little
    // behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 31L * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("tlv-fakes"), -1, -1, 0);
    // Issuer equals subject, and the extension context below names the certificate as its own
    // issuer, which makes it self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    const std::pair<int, const char*> exts[] = {
        {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,digitalSignature,keyEncipherment,keyCertSign"},
    };
    for (const auto& [nid, value] : exts) {
        X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // An extension string the library cannot parse aborts the whole certificate.
        if (!e) return false;
        X509_add_ext(cert, e, -1);
        X509_EXTENSION_free(e);
    }
    if (!X509_sign(cert, key, EVP_sha256())) return false;
    // The PEM text is written to an in-memory BIO and copied out by the length the BIO reports.
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    long len = BIO_get_mem_data(bio, &data);
    pem.assign(data, static_cast<size_t>(len));
    BIO_free(bio);
    return true;
}

// Drops the connection a request came on: the socket whose peer is the request's remote
// port is shut down, so the client sees the connection close without an answer.
void dropConnection(const httplib::Request& req) {
    // Scans descriptors from 3 upwards, past the standard streams; getpeername fails for
    // non-sockets and unconnected sockets, which are passed over. Above 1024 the first closed
    // descriptor ends the scan.
    for (int fd = 3; fd < 65536; ++fd) {
        sockaddr_storage peer{}, local{};
        socklen_t pl = sizeof peer, ll = sizeof local;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0) {
            if (errno == EBADF && fd > 1024) break;
            continue;
        }
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0) continue;
        // Port of either address family in host byte order; any other family gives 0, which
        // matches no request.
        auto port = [](const sockaddr_storage& a) {
            if (a.ss_family == AF_INET)
                return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
            if (a.ss_family == AF_INET6)
                return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
            return static_cast<uint16_t>(0);
        };
        // Both the peer and the local port must match the request's, so a connection to a
        // different local listener with the same client port is not hit.
        if (port(peer) == req.remote_port && port(local) == req.local_port) {
            ::shutdown(fd, SHUT_RDWR);
            // Only the first matching socket is shut down; shutdown rather than close leaves the
            // descriptor to the server, which still owns it.
            return;
        }
    }
}

// One piece of the large answer from `offset` on: the number of bytes written, 0 when the
// client has gone.
size_t writePiece(size_t total, size_t offset, httplib::DataSink& sink) {
    // The answer starts with a 24-byte XML prolog and opening tag, then repeats a 16 KiB block of
    // 'x' until total is reached.
    static const std::string head = "<?xml version=\"1.0\"?><x>";
    static const std::string block(16384, 'x');
    const bool inHead = offset < head.size();
    const std::string& from = inHead ? head : block;
    const size_t start = inHead ? offset : 0;
    // Never writes past total. With total 30000: offset 0 writes the 24 head bytes, offset 24
    // writes 16384, and offset 16408 writes the remaining 13592.
    const size_t n = std::min(from.size() - start, total - offset);
    // A failed sink write reports 0, which both providers below treat as the client having gone.
    return sink.write(from.data() + start, n) ? n : 0;
}

// An XML-looking answer of f.bytes bytes, made while it is sent: the fake never holds it
// whole, and stops as soon as the client has gone.
void serveLarge(httplib::Response& res, const Failure& f) {
    const size_t total = static_cast<size_t>(f.bytes);
    res.status = 200;
    // Header mode sends one 1000-byte filler header for each started 1000 bytes of total: total
    // 2500 gives X-Fill-0 to X-Fill-2, 3000 bytes in all, with a short body.
    if (f.inHeaders) {
        const std::string filler(1000, 'x');
        for (size_t i = 0; i * filler.size() < total; ++i)
            res.set_header("X-Fill-" + std::to_string(i), filler);
        res.set_content("<x/>", "application/xml");
    } else if (f.chunked) {
        // Chunked: no length is announced, the lambda counts what it has sent in its own state and
        // calls done() once total is reached; with total 0 the first call already ends the answer.
        res.set_chunked_content_provider(
            "application/xml", [total, sent = size_t{0}](size_t, httplib::DataSink& sink) mutable {
                if (sent >= total) {
                    sink.done();
                    return true;
                }
                size_t n = writePiece(total, sent, sink);
                sent += n;
                return n > 0;
            });
    } else {
        // Otherwise the length is announced up front and httplib asks for the data by offset.
        res.set_content_provider(total, "application/xml",
                                 [total](size_t offset, size_t, httplib::DataSink& sink) {
                                     return writePiece(total, offset, sink) > 0;
                                 });
    }
}

std::string jsonFields(const Fields& f) {
    std::string out = "[";
    for (size_t i = 0; i < f.size(); ++i)
        out += (i ? "," : "") + std::string("[") + jsonString(f[i].first) + "," +
               jsonString(f[i].second) + "]";
    return out + "]";
}

}  // namespace

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Returns the value of the first pair with that name; an absent name and an empty value both give
// "".
std::string field(const Fields& f, const std::string& name) {
    for (const auto& [k, v] : f)
        if (k == name) return v;
    return "";
}

// Looks through every Cookie header in turn, splitting each one on ';' and dropping leading spaces
// from each part; the first part whose text before '=' equals name wins. For "a=1; b=2" and name
// b, the part " b=2" becomes "b=2" and "2" is returned. Parts without '=' are skipped.
std::string cookie(const httplib::Request& req, const std::string& name) {
    auto n = req.get_header_value_count("Cookie");
    for (size_t i = 0; i < n; ++i) {
        std::string h = req.get_header_value("Cookie", i);
        size_t pos = 0;
        while (pos < h.size()) {
            size_t semi = h.find(';', pos);
            std::string part =
                h.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
            size_t b = part.find_first_not_of(' ');
            part = b == std::string::npos ? "" : part.substr(b);
            size_t eq = part.find('=');
            if (eq != std::string::npos && part.substr(0, eq) == name) return part.substr(eq + 1);
            if (semi == std::string::npos) break;
            pos = semi + 1;
        }
    }
    return "";
}

// Turns 16 bytes from the OpenSSL random generator into 32 lowercase hex digits, high nibble
// first.
std::string randomToken() {
    unsigned char b[16];
    RAND_bytes(b, sizeof b);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (unsigned char c : b) {
        s += hex[c >> 4];
        s += hex[c & 15];
    }
    return s;
}

// With TLS, the server exists only if the certificate was made. key and cert are freed on every
// path here, and a failure leaves svr_ null, so valid() reports false and no routes are added.
FakeServer::FakeServer(bool tls) {
    if (tls) {
        EVP_PKEY* key = nullptr;
        X509* cert = nullptr;
        if (makeCertificate(key, cert, certPem_))
            svr_ = std::make_unique<httplib::SSLServer>(cert, key);
        if (key) EVP_PKEY_free(key);
        if (cert) X509_free(cert);
        if (!svr_) return;
    } else {
        svr_ = std::make_unique<httplib::Server>();
    }
    // One keep-alive connection serves at most 20 requests before the server closes it.
    svr_->set_keep_alive_max_count(20);
    // Control endpoints bypass route(), so they are neither journalled nor subject to failures.
    installControl();
}

bool FakeServer::valid() const {
    return svr_ && svr_->is_valid();
}

std::string FakeServer::setting(const std::string& key, const std::string& fallback) const {
    auto it = settings_.find(key);
    return it == settings_.end() ? fallback : it->second;
}

// Builds the entry outside the lock and appends it under mu_. It returns the entry's index so the
// wrapper in route() can fill in the status after the handler has run; status stays 0 until then.
size_t FakeServer::record(const httplib::Request& req) {
    Entry e;
    e.method = req.method;
    e.path = req.path;
    auto q = req.target.find('?');
    e.query = q == std::string::npos ? "" : req.target.substr(q + 1);
    e.body = req.body;
    // httplib keeps the connection's addresses and ports as pseudo-headers; leaving them out keeps
    // only what the client sent.
    for (const auto& [k, v] : req.headers)
        if (k != "REMOTE_ADDR" && k != "REMOTE_PORT" && k != "LOCAL_ADDR" && k != "LOCAL_PORT")
            e.headers.emplace_back(k, v);
    e.status = 0;
    std::lock_guard<std::mutex> lock(mu_);
    // seq_ is never reset, not even by clearJournal, so sequence numbers stay unique for the
    // server's whole life while indexes restart from 0.
    e.seq = ++seq_;
    journal_.push_back(std::move(e));
    // The journal file gets one JSON line per request as it arrives, without the status, which is
    // not known yet. The file is reopened for each append, under the lock, so lines from parallel
    // requests do not interleave.
    if (!journalFile_.empty()) {
        const Entry& j = journal_.back();
        std::ofstream f(journalFile_, std::ios::app);
        f << "{\"seq\":" << j.seq << ",\"method\":" << jsonString(j.method)
          << ",\"path\":" << jsonString(j.path) << ",\"query\":" << jsonString(j.query)
          << ",\"headers\":" << jsonFields(j.headers) << ",\"body\":" << jsonString(j.body)
          << "}\n";
    }
    return journal_.size() - 1;
}

// An index that no longer exists, as after clearJournal, is ignored.
void FakeServer::setStatus(size_t index, int status) {
    std::lock_guard<std::mutex> lock(mu_);
    if (index < journal_.size()) journal_[index].status = status;
}

// Copies the failure set for this exact path. A positive count is used up one per request, and the
// entry is removed when it reaches 0: times 2 fails two requests and the third passes. A count of
// 0 or below is never decreased, so that failure stays until it is cleared.
bool FakeServer::takeFailure(const std::string& path, Failure& out) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = failures_.find(path);
    if (it == failures_.end()) return false;
    out = it->second;
    if (it->second.times > 0 && --it->second.times == 0) failures_.erase(it);
    return true;
}

// Replaces any failure already set for the path.
void FakeServer::fail(const std::string& path, const Failure& f) {
    std::lock_guard<std::mutex> lock(mu_);
    failures_[path] = f;
}

void FakeServer::clearFailures() {
    std::lock_guard<std::mutex> lock(mu_);
    failures_.clear();
}

// Only the entries go; seq_ keeps counting.
void FakeServer::clearJournal() {
    std::lock_guard<std::mutex> lock(mu_);
    journal_.clear();
}

// Same fields as the journal file lines, plus status: 0 while a handler still runs, -1 for a
// dropped connection, otherwise the HTTP status.
std::string FakeServer::journalJson() const {
    std::lock_guard<std::mutex> lock(mu_);
    std::string out = "[";
    for (size_t i = 0; i < journal_.size(); ++i) {
        const Entry& e = journal_[i];
        out += (i ? ",\n" : "") + std::string("{\"seq\":") + std::to_string(e.seq) +
               ",\"method\":" + jsonString(e.method) + ",\"path\":" + jsonString(e.path) +
               ",\"query\":" + jsonString(e.query) + ",\"headers\":" + jsonFields(e.headers) +
               ",\"body\":" + jsonString(e.body) + ",\"status\":" + std::to_string(e.status) + "}";
    }
    return out + "]";
}

// Methods other than the four listed are not registered. The pattern is only used for httplib's
// matching; failures are looked up by the request's actual path.
void FakeServer::route(const std::string& method, const std::string& pattern, Handler h) {
    auto wrapped = [this, h](const httplib::Request& req, httplib::Response& res) {
        size_t idx = record(req);
        Failure f;
        if (takeFailure(req.path, f)) {
            switch (f.mode) {
                case Failure::Mode::Status:
                    // A status failure answers at once and the role's handler never runs, so the
                    // role's state is left as it was.
                    res.status = f.status;
                    res.set_content("Szimulált hiba\n", "text/plain; charset=utf-8");
                    setStatus(idx, f.status);
                    return;
                case Failure::Mode::Drop:
                    // Journalled before the client can see the drop.
                    setStatus(idx, -1);
                    // Nothing is written to res; the shut-down socket makes the client see the
                    // connection close.
                    dropConnection(req);
                    return;
                case Failure::Mode::Large:
                    // The role's handler is skipped, and the status stored is the 200 that
                    // serveLarge sets.
                    serveLarge(res, f);
                    setStatus(idx, res.status);
                    return;
                case Failure::Mode::Delay: {
                    // Held back in short steps, so stopping the server is not kept waiting.
                    auto until =
                        std::chrono::steady_clock::now() + std::chrono::milliseconds(f.delayMs);
                    // stop() sets stopping_, so a pending delay ends within one 20 ms step. After
                    // the wait, the request goes on to the normal handler.
                    while (!stopping_ && std::chrono::steady_clock::now() < until)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    break;
                }
            }
        }
        h(req, res);
        setStatus(idx, res.status);
    };
    if (method == "GET")
        svr_->Get(pattern, wrapped);
    else if (method == "POST")
        svr_->Post(pattern, wrapped);
    else if (method == "PUT")
        svr_->Put(pattern, wrapped);
    else if (method == "DELETE")
        svr_->Delete(pattern, wrapped);
}

void FakeServer::installControl() {
    svr_->Get("/_health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    svr_->Get("/_journal", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(journalJson(), "application/json");
    });
    // The form-encoded body must name path and mode; other fields keep the Failure defaults when
    // absent, and a non-numeric number reads as 0 through atoi.
    svr_->Post("/_control/fail", [this](const httplib::Request& req, httplib::Response& res) {
        Fields f = tlv::HttpClient::formDecode(req.body);
        std::string path = field(f, "path"), mode = field(f, "mode");
        Failure fl;
        if (mode == "status")
            fl.mode = Failure::Mode::Status;
        else if (mode == "delay")
            fl.mode = Failure::Mode::Delay;
        else if (mode == "drop")
            fl.mode = Failure::Mode::Drop;
        else if (mode == "large")
            fl.mode = Failure::Mode::Large;
        else
            path.clear();
        // An unknown mode also ends here, because the branch above cleared path.
        if (path.empty()) {
            res.status = 400;
            res.set_content("path and mode (status|delay|drop|large) needed\n", "text/plain");
            return;
        }
        if (!field(f, "status").empty()) fl.status = std::atoi(field(f, "status").c_str());
        if (!field(f, "delay_ms").empty()) fl.delayMs = std::atoi(field(f, "delay_ms").c_str());
        if (!field(f, "times").empty()) fl.times = std::atoi(field(f, "times").c_str());
        if (!field(f, "bytes").empty()) fl.bytes = std::atoll(field(f, "bytes").c_str());
        // chunked defaults to true and is turned off only by "0"; headers is on only for "1".
        fl.chunked = field(f, "chunked") != "0";
        fl.inHeaders = field(f, "headers") == "1";
        // A delay never holds a connection for more than a minute.
        if (fl.delayMs > 60000) fl.delayMs = 60000;
        fail(path, fl);
        res.set_content("ok", "text/plain");
    });
    svr_->Post("/_control/clear", [this](const httplib::Request&, httplib::Response& res) {
        clearFailures();
        res.set_content("ok", "text/plain");
    });
    // Reset clears failures and journal, then runs each role's hook in the order the hooks were
    // registered.
    svr_->Post("/_control/reset", [this](const httplib::Request&, httplib::Response& res) {
        clearFailures();
        clearJournal();
        for (auto& r : resetters_) r();
        res.set_content("ok", "text/plain");
    });
}

// Unknown paths are journalled too (a wrong address is something a test wants to see).
void FakeServer::installFallback() {
    // Installed through route(), so requests to unknown paths are journalled and can be given
    // failures. The ".*" pattern must follow every role route, since httplib uses the first match.
    for (const char* m : {"GET", "POST", "PUT", "DELETE"})
        route(m, ".*", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("Not Found\n", "text/plain");
        });
}

// Adds the fallback, so it must run once, after all roles are installed. It always binds to
// loopback: port 0 returns the free port httplib picked, or -1, and any other port returns that
// port or -1.
int FakeServer::bind(int port) {
    installFallback();
    if (port == 0) return svr_->bind_to_any_port("127.0.0.1");
    return svr_->bind_to_port("127.0.0.1", port) ? port : -1;
}

void FakeServer::serve() {
    // Serves on the socket that bind() opened.
    svr_->listen_after_bind();
}

void FakeServer::stop() {
    // Set before httplib stops, so handlers still waiting on a delay give up their wait.
    stopping_ = true;
    svr_->stop();
}

}  // namespace fakes
