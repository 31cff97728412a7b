#pragma once
// The program's one HTTP(S) client, over libcurl: synchronous requests with time-outs,
// TLS verified against the system's certificate store (or a configured CA file), the
// proxy from the environment, cookies kept for the life of the client object, and answers
// bounded in size (the installation setting HttpMaxAnswer, in bytes).
#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tlv {

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    enum class Failure { None, Connect, Timeout, Tls, Transport, Cancelled, TooLarge };

    bool ok = false;         // a complete answer arrived (whatever its status)
    bool connected = false;  // the server accepted a connection
    long status = 0;         // HTTP status, 0 without an answer
    std::string reason;      // the status line's text ("Internal Server Error")
    std::string body;        // never more than the client's answer bound
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
    Failure failure = Failure::None;
    std::string error;  // transport error text; "" when an answer arrived

    std::string url;  // where the answer came from (after any redirects followed)
    // An answer with a 2xx status. A redirect not followed is no success: the peer did not
    // say it had done what was asked.
    bool success() const { return ok && status >= 200 && status < 300; }
    // The first header of that name (any letter case), "" when none.
    std::string header(std::string_view name) const;
    // "500 Internal Server Error", or the transport error.
    std::string reply() const;
};

struct HttpCookie {
    std::string domain, path, name, value;
};

class HttpClient {
  public:
    // Time-outs from the session (tlv::S().ATIMEOUT: name resolution + connect for
    // connecting, all four for the whole exchange); the CA file from the installation
    // setting CAFILE (environment TLV_CAFILE), else the system store.
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void setConnectTimeoutMs(long ms) { connectTimeoutMs_ = ms; }
    void setTimeoutMs(long ms) { timeoutMs_ = ms; }
    void setUserAgent(std::string ua) { userAgent_ = std::move(ua); }
    void setCaFile(std::string path) { caFile_ = std::move(path); }
    // The largest answer body taken, in bytes: a longer answer is abandoned while it arrives
    // (Failure::TooLarge), never held whole.
    void setMaxAnswerBytes(long long bytes) { maxAnswer_ = bytes > 0 ? bytes : kDefaultMaxAnswer; }
    long long maxAnswerBytes() const { return maxAnswer_; }
    static constexpr long long kDefaultMaxAnswer = 8LL * 1024 * 1024;
    // HttpMaxAnswer of the installation settings, the default when missing or not a
    // positive number of bytes.
    static long long configuredMaxAnswer();
    // Follows up to 5 redirects (a form POST answered by 302/303 continues as a GET, as a
    // browser does). Off by default.
    void setFollowRedirects(bool on) { followRedirects_ = on; }
    void setBasicAuth(std::string user, std::string password);
    // A header sent with every following request ("Name", "value").
    void setHeader(std::string name, std::string value);
    void clearHeaders() { headers_.clear(); }
    // A flag another thread may raise to abandon the request under way (Failure::Cancelled);
    // nullptr: none.
    void setCancelFlag(const std::atomic<bool>* flag) { cancel_ = flag; }

    // Cookies the servers set so far (sent back automatically where domain and path match).
    std::vector<HttpCookie> cookies() const;
    // "name=value; name2=value2" of the kept cookies (for a peer that wants them by hand).
    std::string cookieHeader() const;
    void clearCookies();

    HttpResponse get(const std::string& url);
    // POST of URL-encoded form fields.
    HttpResponse postForm(const std::string& url, const FormFields& fields);
    // POST of a prepared body (an XML or SOAP document, a prepared form).
    HttpResponse post(const std::string& url, const std::string& body,
                      const std::string& contentType);

    // Text of the last transport error ("" after an answer).
    const std::string& lastError() const { return lastError_; }

    // True when the library speaks TLS.
    static bool tlsSupported();
    // Plain http:// is refused except towards this machine (127.0.0.0/8, ::1, localhost):
    // passwords and subscriber data never cross a network unencrypted. The address is read
    // by the transfer library's own parser, so what is checked is what it would connect to;
    // an address with a user name or password in it is refused too (credentials are set
    // apart, never written into addresses that reach logs). Such a request fails without
    // connecting, with the Hungarian reason of addressProblem ("" when allowed).
    static std::string addressProblem(const std::string& url);
    static bool addressAllowed(const std::string& url) { return addressProblem(url).empty(); }
    static bool isLoopbackUrl(const std::string& url);
    // application/x-www-form-urlencoded encoding of one value (blank as "+").
    static std::string urlEncode(std::string_view s);
    static std::string formEncode(const FormFields& fields);
    // The reverse: "+" as blank, %XX as its byte (a malformed escape stays as typed).
    static std::string urlDecode(std::string_view s);
    static FormFields formDecode(std::string_view body);

  private:
    HttpResponse perform(const std::string& method, const std::string& url, const std::string* body,
                         const std::string& contentType);

    void* curl_ = nullptr;
    long connectTimeoutMs_;
    long timeoutMs_;
    std::string userAgent_;
    std::string caFile_;
    std::string defaultCaFile_, defaultCaPath_;  // the library's own, restored per request
    long long maxAnswer_ = kDefaultMaxAnswer;
    std::string authUser_, authPassword_;
    bool basicAuth_ = false;
    bool followRedirects_ = false;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string lastError_;
    const std::atomic<bool>* cancel_ = nullptr;
};

// {the part before the first "/" at or after position 10 (1-based), the rest from that "/"};
// {address, ""} when there is none.
std::pair<std::string, std::string> SPLITURL(std::string_view address);
// The same split at the first "/admin" at or after position 10.
std::pair<std::string, std::string> SPLITURLADMIN(std::string_view address);

}  // namespace tlv
