/*
 * Implements an HTTP client over one libcurl easy handle that lives as long as the HttpClient.
 * Cookies, cached connections and TLS sessions therefore carry from one request to the next. get,
 * postForm and post all go through perform, which first refuses addresses with credentials and
 * plain http to any host but loopback. perform then sets every option for this request and runs
 * the transfer into size-bounded body and header sinks. Afterwards it unhooks its local buffers
 * from the handle and turns the outcome into an HttpResponse with a Failure class.
 */
#include "common/http_client.h"

#include <cctype>

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "common/session.h"
#include "common/text.h"
#include "common/workdir.h"

namespace tlv {

namespace {

void globalInit() {
    static std::once_flag once;
    // call_once makes the library's global setup happen exactly once, before any handle exists,
    // even when clients are made on several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL* handle(void* p) {
    return static_cast<CURL*>(p);
}

// Lowers ASCII letters only; other bytes pass through unchanged.
std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// The answer body, up to the client's bound: a longer answer stops the transfer as soon as
// it passes the bound (returning less than offered aborts it), so it is never held whole.
struct BodySink {
    std::string* body;
    size_t max;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t n, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    size_t len = size * n;
    // Room left is max minus what is held; the min keeps the subtraction from underflowing. With
    // max 10, 8 bytes held and 3 offered, room is 2, so the transfer is refused.
    if (len > sink->max - std::min(sink->max, sink->body->size())) {
        sink->tooLarge = true;
        return 0;
    }
    sink->body->append(data, len);
    return len;
}

// The answer's headers, bounded like its body: a peer sending header lines without end
// stops the transfer instead of filling the memory.
struct HeaderSink {
    HttpResponse* r;
    size_t max;
    size_t seen = 0;
    bool tooLarge = false;
};

size_t onHeader(char* data, size_t size, size_t n, void* user) {
    auto* sink = static_cast<HeaderSink*>(user);
    // The count covers every header set of the transfer, redirects included, against the same
    // bound as the body.
    sink->seen += size * n;
    if (sink->seen > sink->max) {
        sink->tooLarge = true;
        return 0;
    }
    HttpResponse* r = sink->r;
    std::string line = rtrim(std::string_view(data, size * n));
    if (startsWith(line, "HTTP/")) {
        // A new status line (after "100 Continue" or a redirect) starts a new header set.
        r->headers.clear();
        // The reason phrase is everything after the second space: "HTTP/1.1 404 Not Found" gives
        // "Not Found", while "HTTP/2 200" gives "".
        size_t sp = line.find(' ');
        size_t sp2 = sp == std::string::npos ? sp : line.find(' ', sp + 1);
        r->reason = sp2 == std::string::npos ? "" : line.substr(sp2 + 1);
    } else if (size_t colon = line.find(':'); colon != std::string::npos) {
        // Lines without a colon, such as the blank line ending the headers, are skipped. Names are
        // kept as sent; header() matches them case-insensitively.
        r->headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
    }
    return size * n;
}

// Loopback never goes through a proxy: tests and the demo talk to the local fakes even on
// a machine whose environment names a proxy.
std::string noProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* v : {"no_proxy", "NO_PROXY"})
        if (const char* e = std::getenv(v); e && *e) return std::string(e) + "," + list;
    return list;
}

int onProgress(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return aborts the transfer as CURLE_ABORTED_BY_CALLBACK, which classify reports as
    // Cancelled.
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

HttpResponse::Failure classify(CURLcode c) {
    switch (c) {
        case CURLE_ABORTED_BY_CALLBACK:
            return HttpResponse::Failure::Cancelled;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpResponse::Failure::Connect;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpResponse::Failure::Timeout;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return HttpResponse::Failure::Tls;
        default:
            return HttpResponse::Failure::Transport;
    }
}

}  // namespace

std::string HttpResponse::header(std::string_view name) const {
    std::string want = lower(name);
    // Returns the first match. Only the last header set is present, because onHeader clears
    // headers at each status line.
    for (const auto& [n, v] : headers)
        if (lower(n) == want) return v;
    return "";
}

std::string HttpResponse::reply() const {
    if (!ok) return error;
    return std::to_string(status) + (reason.empty() ? "" : " " + reason);
}

HttpClient::HttpClient() {
    globalInit();
    curl_ = curl_easy_init();
    const auto& t = S().ATIMEOUT;
    // The connect limit is the sum of the first two ATIMEOUT entries and the whole-transfer limit
    // the sum of all four, in milliseconds. For example, {1000, 2000, 3000, 4000} gives 3000 and
    // 10000.
    connectTimeoutMs_ = static_cast<long>(t[0]) + t[1];
    timeoutMs_ = static_cast<long>(t[0]) + t[1] + t[2] + t[3];
    caFile_ = InstallSettings::get("CAFILE");
    maxAnswer_ = configuredMaxAnswer();
    // Without a handle the settings are still stored; perform then reports a Transport failure.
    if (!curl_) return;
    // The handle is set up afresh for every request without curl_easy_reset: a reset
    // switches the cookie engine off and drops (leaks) the library's list of cookie files,
    // so the engine is switched on once here, for the life of the client. An empty cookie
    // file switches it on without reading any file.
    curl_easy_setopt(handle(curl_), CURLOPT_COOKIEFILE, "");
    // The library's built-in certificate store, put back for a request without a CA file.
    char* p = nullptr;
    // The library's strings are copied, since the handle's options are overwritten on later
    // requests.
    if (curl_easy_getinfo(handle(curl_), CURLINFO_CAINFO, &p) == CURLE_OK && p) defaultCaFile_ = p;
    p = nullptr;
    if (curl_easy_getinfo(handle(curl_), CURLINFO_CAPATH, &p) == CURLE_OK && p) defaultCaPath_ = p;
}

long long HttpClient::configuredMaxAnswer() {
    std::string v = trim(InstallSettings::get("HttpMaxAnswer"));
    // Only 1 to 15 decimal digits are accepted, so stoll can neither throw nor overflow. "0" falls
    // back to the default on the next line.
    if (v.empty() || v.size() > 15 || v.find_first_not_of("0123456789") != std::string::npos)
        return kDefaultMaxAnswer;
    long long n = std::stoll(v);
    return n > 0 ? n : kDefaultMaxAnswer;
}

HttpClient::~HttpClient() {
    if (curl_) curl_easy_cleanup(handle(curl_));
}

void HttpClient::setBasicAuth(std::string user, std::string password) {
    authUser_ = std::move(user);
    authPassword_ = std::move(password);
    basicAuth_ = true;
}

void HttpClient::setHeader(std::string name, std::string value) {
    for (auto& h : headers_)
        if (lower(h.first) == lower(name)) {
            h.second = std::move(value);
            return;
        }
    headers_.emplace_back(std::move(name), std::move(value));
}

std::vector<HttpCookie> HttpClient::cookies() const {
    std::vector<HttpCookie> out;
    if (!curl_) return out;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(handle(curl_), CURLINFO_COOKIELIST, &list) != CURLE_OK) return out;
    for (curl_slist* p = list; p; p = p->next) {
        // Netscape format: domain, subdomains, path, secure, expiry, name, value.
        auto f = split(p->data, '\t');
        // Lines with fewer than the seven tab-separated fields are skipped.
        if (f.size() < 7) continue;
        std::string domain = f[0];
        // The library marks HttpOnly cookies by prefixing their domain; 10 is the prefix's length,
        // so the rest is the plain domain.
        if (startsWith(domain, "#HttpOnly_")) domain = domain.substr(10);
        out.push_back({domain, f[2], f[5], f[6]});
    }
    // The list from CURLINFO_COOKIELIST belongs to the caller and is freed here.
    curl_slist_free_all(list);
    return out;
}

std::string HttpClient::cookieHeader() const {
    std::string h;
    // Builds "a=1; b=2" from every cookie the handle holds, in the library's order, with no
    // filtering by domain or path.
    for (const auto& c : cookies()) h += (h.empty() ? "" : "; ") + c.name + "=" + c.value;
    return h;
}

void HttpClient::clearCookies() {
    // "ALL" erases the cookies in memory; the cookie engine stays switched on.
    if (curl_) curl_easy_setopt(handle(curl_), CURLOPT_COOKIELIST, "ALL");
}

HttpResponse HttpClient::get(const std::string& url) {
    return perform("GET", url, nullptr, "");
}

HttpResponse HttpClient::postForm(const std::string& url, const FormFields& fields) {
    std::string body = formEncode(fields);
    return perform("POST", url, &body, "application/x-www-form-urlencoded");
}

HttpResponse HttpClient::post(const std::string& url, const std::string& body,
                              const std::string& contentType) {
    return perform("POST", url, &body, contentType);
}

HttpResponse HttpClient::perform(const std::string& method, const std::string& url,
                                 const std::string* body, const std::string& contentType) {
    HttpResponse r;
    if (!curl_) {
        r.failure = HttpResponse::Failure::Transport;
        r.error = lastError_ = "HTTP kliens nem indítható";
        return r;
    }
    // Checked before the handle is touched, so a refused address never starts a transfer; it is
    // reported as a Tls failure.
    if (std::string problem = addressProblem(url); !problem.empty()) {
        r.failure = HttpResponse::Failure::Tls;
        r.error = lastError_ = problem;
        return r;
    }
    const bool loopback = isLoopbackUrl(url);
    CURL* c = handle(curl_);
    // Every option a request uses is set here, each time, to this request's value: the handle
    // keeps options between requests (and with them the cookies, the connection cache and the
    // TLS sessions).
    char errbuf[CURL_ERROR_SIZE] = {0};
    std::string noProxy = noProxyList();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // errbuf lives on this stack frame, so it is unhooked again after the transfer.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs_);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs_);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile_.c_str());
    } else {
        // Restores the library's own store when no CA file is configured; nullptr clears any value
        // left by an earlier request.
        curl_easy_setopt(c, CURLOPT_CAINFO,
                         defaultCaFile_.empty() ? nullptr : defaultCaFile_.c_str());
        curl_easy_setopt(c, CURLOPT_CAPATH,
                         defaultCaPath_.empty() ? nullptr : defaultCaPath_.c_str());
    }
    curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent_.empty() ? nullptr : userAgent_.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    // nullptr clears credentials, so Basic authentication is sent only after setBasicAuth.
    curl_easy_setopt(c, CURLOPT_USERNAME, basicAuth_ ? authUser_.c_str() : nullptr);
    curl_easy_setopt(c, CURLOPT_PASSWORD, basicAuth_ ? authPassword_.c_str() : nullptr);
    // Limits transfers to https except for loopback addresses, matching what addressProblem
    // allows.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, loopback ? "http,https" : "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, followRedirects_ ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // A redirect may not lead an encrypted exchange to plain text elsewhere.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, loopback ? "http,https" : "https");
    // An announced length over the bound is refused before the body; an unannounced one is
    // cut off by the body sink.
    BodySink sink{&r.body, static_cast<size_t>(maxAnswer_)};
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxAnswer_));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    HeaderSink headerSink{&r, static_cast<size_t>(maxAnswer_)};
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &headerSink);
    if (cancel_) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
        // The const_cast only passes the flag through the library's void pointer; onProgress only
        // reads it.
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel_));
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    } else {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 1L);
    }

    curl_slist* hdrs = nullptr;
    // An empty "Expect:" removes the header the library would add for a POST body.
    hdrs = curl_slist_append(hdrs, "Expect:");  // no 100-continue round trip
    if (body) {
        // Clearing the custom verb stops a verb left from an earlier request from replacing POST.
        // For requests with a body, `method` is not used.
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        if (!contentType.empty())
            hdrs = curl_slist_append(hdrs, ("Content-Type: " + contentType).c_str());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        // A bodyless request other than GET is sent as a GET transfer with the method name as its
        // verb.
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method == "GET" ? nullptr : method.c_str());
    }
    for (const auto& [n, v] : headers_) {
        // A header with an empty value is written as "Name;", which the library sends as an empty
        // header; "Name:" would remove the header instead.
        std::string line = v.empty() ? n + ";" : n + ": " + v;
        hdrs = curl_slist_append(hdrs, line.c_str());
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, hdrs);

    CURLcode rc = curl_easy_perform(c);
    // Nothing of this request's own memory stays referenced by the handle.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(hdrs);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, nullptr);
    if (body) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, nullptr);
        // -1 is the size option's unset value, so the next request does not reuse this body's
        // length.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
    }

    curl_off_t connectTime = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectTime);
    // On failure, this records whether a connection had been made before the failure.
    r.connected = connectTime > 0;
    if (rc == CURLE_OK) {
        r.ok = true;
        // On success, the request counts as connected whatever connect time was measured.
        r.connected = true;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
        char* effective = nullptr;
        if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            r.url = effective;
        lastError_.clear();
    } else {
        // A sink that refuses data makes the library report a write error, so the TooLarge flags
        // are checked before the code is classified.
        if (sink.tooLarge || headerSink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
            r.failure = HttpResponse::Failure::TooLarge;
            r.error = "A kiszolgáló válasza túl nagy (a megengedett legfeljebb " +
                      std::to_string(maxAnswer_) + " bájt), a fogadását megszakítottuk.";
        } else {
            r.failure = classify(rc);
            // The error buffer holds the more specific text; the generic message for the code is
            // the fallback.
            r.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
        }
        // Swapping with an empty string releases the capacity as well, which clear would keep.
        std::string().swap(r.body);  // the part received is let go, not kept
        r.status = 0;
        lastError_ = r.error;
    }
    return r;
}

namespace {

// An address as the transfer library reads it; nullopt when it cannot read one.
struct UrlParts {
    std::string scheme, host;
    bool credentials = false;  // user name, password or login options
    std::string shown;         // the address without any credentials, for messages
};

std::optional<UrlParts> parseUrl(const std::string& url) {
    // Parsing with the library's own URL parser makes these checks see the same scheme and host
    // the transfer will use.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto part = [&](CURLUPart what, std::string& out) {
        char* v = nullptr;
        if (curl_url_get(u.get(), what, &v, 0) != CURLUE_OK || !v) return false;
        out = v;
        curl_free(v);
        return true;
    };
    UrlParts p;
    std::string ignored;
    if (!part(CURLUPART_SCHEME, p.scheme) || !part(CURLUPART_HOST, p.host) || p.host.empty())
        return std::nullopt;
    p.scheme = lower(p.scheme);
    p.host = lower(p.host);
    // Any one of user name, password or login options counts as credentials.
    p.credentials = part(CURLUPART_USER, ignored) || part(CURLUPART_PASSWORD, ignored) ||
                    part(CURLUPART_OPTIONS, ignored);
    // The credentials are removed before the address is rebuilt, so `shown` never contains them.
    curl_url_set(u.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(u.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(u.get(), CURLUPART_OPTIONS, nullptr, 0);
    part(CURLUPART_URL, p.shown);
    return p;
}

// localhost, ::1 and 127.0.0.0/8; the parser has already written an IPv4 address in its
// four-number form ("127.1" is 127.0.0.1).
bool loopbackHost(const std::string& host) {
    // IPv6 hosts come from the parser in brackets.
    if (host == "localhost" || host == "[::1]") return true;
    if (host.rfind("127.", 0) != 0) return false;
    int dots = 0;
    for (char ch : host) {
        if (ch == '.')
            ++dots;
        else if (ch < '0' || ch > '9')
            return false;
    }
    return dots == 3;
}

}  // namespace

bool HttpClient::isLoopbackUrl(const std::string& url) {
    auto p = parseUrl(url);
    // Loopback here also means http or https and no credentials in the address.
    return p && !p->credentials && (p->scheme == "http" || p->scheme == "https") &&
           loopbackHost(p->host);
}

std::string HttpClient::addressProblem(const std::string& url) {
    globalInit();
    auto p = parseUrl(url);
    // Not echoed: an address the parser cannot read may still carry a password.
    if (!p) return "A cím nem értelmezhető, https://gépnév/... alakú címet kérek.";
    // Only the cleaned address is echoed back.
    if (p->credentials) return "A cím nem tartalmazhat felhasználónevet vagy jelszót: " + p->shown;
    if (p->scheme == "https") return "";
    if (p->scheme == "http" && loopbackHost(p->host)) return "";
    return "Titkosítatlan (http://) kapcsolat csak a helyi gépre engedélyezett, ez a cím "
           "https:// kell legyen: " +
           p->shown;
}

bool HttpClient::tlsSupported() {
    globalInit();
    const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
    // Reports whether the linked library was built with any TLS support.
    return v && (v->features & CURL_VERSION_SSL);
}

std::string HttpClient::urlEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Form encoding: letters, digits and "-_.*" are kept, a space becomes '+', and every other
    // byte becomes %XX in upper-case hex. "a b&" becomes "a+b%26".
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string HttpClient::formEncode(const FormFields& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        if (!out.empty()) out += '&';
        out += urlEncode(k) + "=" + urlEncode(v);
    }
    return out;
}

std::string HttpClient::urlDecode(std::string_view s) {
    auto hexValue = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 &&
                   hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

FormFields HttpClient::formDecode(std::string_view body) {
    FormFields f;
    size_t start = 0;
    // Empty pairs, as in "a=1&&b=2" or a trailing '&', are skipped. A pair without '=' gets an
    // empty value.
    while (start <= body.size()) {
        size_t amp = body.find('&', start);
        std::string_view pair = body.substr(
            start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            f.emplace_back(urlDecode(pair.substr(0, eq)),
                           eq == std::string_view::npos ? "" : urlDecode(pair.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return f;
}

static std::pair<std::string, std::string> splitAt(std::string_view a, std::string_view what) {
    size_t p = a.size() > 9 ? a.find(what, 9) : std::string_view::npos;
    if (p == std::string_view::npos) return {std::string(a), ""};
    return {std::string(a.substr(0, p)), std::string(a.substr(p))};
}

std::pair<std::string, std::string> SPLITURL(std::string_view address) {
    // Splits at the first '/' after the scheme, giving the base address and the path.
    return splitAt(address, "/");
}

std::pair<std::string, std::string> SPLITURLADMIN(std::string_view address) {
    return splitAt(address, "/admin");
}

}  // namespace tlv
