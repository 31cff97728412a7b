/*
 * Wraps one MariaDB client handle, h_. open sets timeouts, character set and, when configured,
 * enforced TLS, taking them from LinkOptions (read from InstallSettings unless given). It then
 * connects to the host and port parsed from the server text and sets the session's names,
 * collation, sql_mode and @username. exec, query and scalar send text SQL and drain every result
 * set. lastErrno_ and lastError_ keep the last outcome, also after close. Free functions parse
 * server addresses and check or quote plain identifiers.
 */
#include "data/connection.h"

#include <errmsg.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>

#include "common/workdir.h"

namespace data {

LinkOptions LinkOptions::fromSettings() {
    auto seconds = [](const char* key, unsigned fallback) {
        std::string v = tlv::InstallSettings::get(key);
        char* end = nullptr;
        unsigned long n = std::strtoul(v.c_str(), &end, 10);
        // Only a whole decimal from 1 to 86400 seconds is taken: "90" gives 90, while "90s", "0"
        // or an empty value keep the default.
        return v.empty() || *end || n == 0 || n > 86400 ? fallback : static_cast<unsigned>(n);
    };
    LinkOptions o;
    o.connectTimeout = seconds("DbConnectTimeout", o.connectTimeout);
    o.readTimeout = seconds("DbReadTimeout", o.readTimeout);
    o.writeTimeout = seconds("DbWriteTimeout", o.writeTimeout);
    o.tlsCa = tlv::InstallSettings::get("DbTlsCa");
    o.tlsCert = tlv::InstallSettings::get("DbTlsCert");
    o.tlsKey = tlv::InstallSettings::get("DbTlsKey");
    o.tlsVerify = tlv::InstallSettings::get("DbTlsVerify", "1") != "0";
    return o;
}

ServerAddress parseServer(const std::string& server) {
    ServerAddress a;
    std::string s = server;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    // A port is split off only when there is exactly one colon, so an IPv6 address such as "::1"
    // stays whole. The port must be one to five digits; "host:" keeps its colon in the host.
    auto colon = s.rfind(':');
    if (colon != std::string::npos && s.find(':') == colon) {
        std::string port = s.substr(colon + 1);
        bool digits = !port.empty() && port.size() <= 5;
        for (char c : port) digits = digits && c >= '0' && c <= '9';
        if (digits) {
            a.port = static_cast<unsigned>(std::stoul(port));
            s = s.substr(0, colon);
        }
    }
    a.host = s.empty() ? "127.0.0.1" : s;
    if (a.host == "localhost" || a.host == "Localhost") a.host = "127.0.0.1";
    return a;
}

Connection::~Connection() {
    close();
}

void Connection::close() {
    // What the link last said stays readable after it is closed.
    if (h_) {
        remember();
        mysql_close(h_);
    }
    h_ = nullptr;
}

void Connection::noteOutcome(unsigned errorNumber, const std::string& errorText) {
    lastErrno_ = errorNumber;
    lastError_ = errorNumber || !errorText.empty() ? errorText : std::string();
}

void Connection::remember() {
    if (h_) {
        lastErrno_ = mysql_errno(h_);
        lastError_ = mysql_error(h_);
    }
}

bool Connection::open(const std::string& server, const std::string& user,
                      const std::string& password, const std::string& database,
                      const std::string& username) {
    return open(LinkOptions::fromSettings(), server, user, password, database, username);
}

bool Connection::open(const LinkOptions& link, const std::string& server, const std::string& user,
                      const std::string& password, const std::string& database,
                      const std::string& username) {
    // Reopening drops any earlier link first, so one Connection never holds two handles.
    close();
    h_ = mysql_init(nullptr);
    if (!h_) {
        // There is no handle to ask for the error, so the client's out-of-memory code and text are
        // set directly.
        lastErrno_ = 2008;
        lastError_ = "Out of memory";
        return false;
    }
    mysql_optionsv(h_, MYSQL_OPT_CONNECT_TIMEOUT, &link.connectTimeout);
    mysql_optionsv(h_, MYSQL_OPT_READ_TIMEOUT, &link.readTimeout);
    mysql_optionsv(h_, MYSQL_OPT_WRITE_TIMEOUT, &link.writeTimeout);
    mysql_optionsv(h_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (link.tls()) {
        // Encrypted or nothing: a link that silently falls back to plain text is refused.
        my_bool on = 1, verify = link.tlsVerify ? 1 : 0;
        mysql_optionsv(h_, MYSQL_OPT_SSL_ENFORCE, &on);
        mysql_optionsv(h_, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
        if (!link.tlsCa.empty()) mysql_optionsv(h_, MYSQL_OPT_SSL_CA, link.tlsCa.c_str());
        if (!link.tlsCert.empty()) mysql_optionsv(h_, MYSQL_OPT_SSL_CERT, link.tlsCert.c_str());
        if (!link.tlsKey.empty()) mysql_optionsv(h_, MYSQL_OPT_SSL_KEY, link.tlsKey.c_str());
    }
    // A silent reconnect would bring up a session without the names, sql_mode and @username set
    // below, and would lose any open transaction.
    my_bool noReconnect = 0;
    mysql_optionsv(h_, MYSQL_OPT_RECONNECT, &noReconnect);
    ServerAddress a = parseServer(server);
    if (!mysql_real_connect(h_, a.host.c_str(), user.c_str(), password.c_str(),
                            database.empty() ? nullptr : database.c_str(), a.port, nullptr,
                            CLIENT_MULTI_RESULTS)) {
        remember();
        mysql_close(h_);
        h_ = nullptr;
        return false;
    }
    // A successful connect records errno 0, clearing an older error before the session settings
    // run.
    remember();
    return applySessionState(username);
}

bool Connection::applySessionState(const std::string& username) {
    std::string sql = "SET NAMES utf8mb4 COLLATE utf8mb4_hungarian_ci, sql_mode='" +
                      sessionSqlMode() + "', @username=" + quote(username);
    return exec(sql);
}

// One mode string is shared by the whole process; a change affects only links opened afterwards.
std::string& Connection::sessionSqlMode() {
    static std::string mode = kSqlMode;
    return mode;
}

bool Connection::selectDatabase(const std::string& db) {
    if (!h_) return false;
    const bool ok = mysql_select_db(h_, db.c_str()) == 0;
    remember();
    return ok;
}

std::string Connection::cipher() const {
    const char* c = h_ ? mysql_get_ssl_cipher(h_) : nullptr;
    return c ? c : "";
}

bool Connection::idleLinkAlive() const {
    if (!h_) return false;
    my_socket fd = mysql_get_socket(h_);
    if (fd < 0) return false;
    // A zero timeout only looks at the socket. A poll error gives n < 0 and so reports the link as
    // dead.
    pollfd p{fd, static_cast<short>(POLLIN | POLLRDHUP), 0};
    int n = ::poll(&p, 1, 0);
    if (n <= 0) return n == 0;  // nothing pending: nobody closed it
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) return false;
    // Bytes waiting on an idle link: an end-of-file means the server has closed it. Other
    // bytes (an encrypted link's housekeeping) say nothing; the link is taken as alive.
    char b;
    // MSG_PEEK leaves the byte for the client library to read. A failed peek (-1) is taken as
    // alive; only an end-of-file (0) is not.
    ssize_t got = ::recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
    return got != 0;
}

bool Connection::ping() {
    if (!h_) return false;
    const bool ok = mysql_ping(h_) == 0;
    remember();
    return ok;
}

bool Connection::exec(std::string_view sql) {
    if (!h_) return false;
    // The length is passed explicitly, so the SQL may contain NUL bytes.
    if (mysql_real_query(h_, sql.data(), sql.size()) != 0) {
        remember();
        return false;
    }
    // Drain every result (procedures may return several).
    do {
        if (MYSQL_RES* r = mysql_store_result(h_)) mysql_free_result(r);
    } while (mysql_next_result(h_) == 0);
    lastErrno_ = mysql_errno(h_);
    lastError_ = mysql_error(h_);
    return lastErrno_ == 0;
}

std::optional<Connection::Rows> Connection::query(std::string_view sql) {
    if (!h_) return std::nullopt;
    if (mysql_real_query(h_, sql.data(), sql.size()) != 0) {
        remember();
        return std::nullopt;
    }
    Rows out;
    // A statement without a result set gives a null result, leaving Rows with no columns and no
    // rows. Only the first result set is kept.
    MYSQL_RES* r = mysql_store_result(h_);
    if (r) {
        unsigned n = mysql_num_fields(r);
        MYSQL_FIELD* f = mysql_fetch_fields(r);
        for (unsigned i = 0; i < n; ++i) out.columns.emplace_back(f[i].name);
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            unsigned long* len = mysql_fetch_lengths(r);
            std::vector<std::optional<std::string>> v;
            v.reserve(n);
            // The lengths keep values containing NUL bytes whole, and SQL NULL becomes nullopt.
            for (unsigned i = 0; i < n; ++i)
                v.push_back(row[i] ? std::optional<std::string>(std::string(row[i], len[i]))
                                   : std::nullopt);
            out.rows.push_back(std::move(v));
        }
        mysql_free_result(r);
    }
    while (mysql_next_result(h_) == 0) {
        if (MYSQL_RES* extra = mysql_store_result(h_)) mysql_free_result(extra);
    }
    remember();
    // An error in any later result set makes the whole query fail, even though the first rows were
    // read.
    if (lastErrno_ != 0) return std::nullopt;
    return out;
}

std::optional<std::string> Connection::scalar(std::string_view sql) {
    auto rows = query(sql);
    // nullopt covers an error, an empty result and a NULL first value alike; errorNumber tells the
    // first apart.
    if (!rows || rows->rows.empty() || rows->rows[0].empty()) return std::nullopt;
    return rows->rows[0][0];
}

std::string Connection::escape(std::string_view s) const {
    // Twice the input plus one is the room mysql_real_escape_string needs when every byte is
    // escaped. The result is trimmed to the length actually written.
    std::string out(s.size() * 2 + 1, '\0');
    unsigned long n;
    if (h_) {
        n = mysql_real_escape_string(h_, out.data(), s.data(), s.size());
    } else {
        // No connection: escape the characters that matter for utf8mb4 literals.
        n = 0;
        for (char c : s) {
            switch (c) {
                case '\0':
                    out[n++] = '\\';
                    out[n++] = '0';
                    break;
                case '\n':
                    out[n++] = '\\';
                    out[n++] = 'n';
                    break;
                case '\r':
                    out[n++] = '\\';
                    out[n++] = 'r';
                    break;
                case '\\':
                    out[n++] = '\\';
                    out[n++] = '\\';
                    break;
                case '\'':
                    out[n++] = '\\';
                    out[n++] = '\'';
                    break;
                case '"':
                    out[n++] = '\\';
                    out[n++] = '"';
                    break;
                case '\x1a':
                    out[n++] = '\\';
                    out[n++] = 'Z';
                    break;
                default:
                    out[n++] = c;
            }
        }
    }
    out.resize(n);
    return out;
}

unsigned Connection::errorNumber() const {
    return lastErrno_;
}
std::string Connection::errorText() const {
    return lastError_;
}
uint64_t Connection::insertId() const {
    // Without a connection both counters read 0.
    return h_ ? mysql_insert_id(h_) : 0;
}
uint64_t Connection::affectedRows() const {
    return h_ ? mysql_affected_rows(h_) : 0;
}

bool isPlainName(std::string_view name) {
    // 64 characters is the MySQL limit for identifiers. Only ASCII letters, digits, "_" and "$"
    // pass.
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '$';
        if (!ok) return false;
    }
    return true;
}

std::string quoteName(std::string_view name) {
    // A name that is not plain is refused rather than escaped, so callers must check for "".
    // "subs" gives "`subs`".
    if (!isPlainName(name)) return "";
    return "`" + std::string(name) + "`";
}

}  // namespace data
