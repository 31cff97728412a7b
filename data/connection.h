#pragma once
// A thin owner of one MariaDB Connector/C connection. Everything above it (the query
// results, the statement helpers, recovery) builds on this class.
#include <mysql.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

// "host", "host:port" or "" (the local server); port 3306 by default.
struct ServerAddress {
    std::string host;
    unsigned port = 3306;
};
ServerAddress parseServer(const std::string& server);

// How a link to a server is made: time-outs and encryption. From the installation
// settings (telvario.conf or TLV_<KEY>), the same for all four connection families:
//   DbConnectTimeout (s, default 10), DbReadTimeout (s, default 600), DbWriteTimeout
//   (s, default 60): a server that stops answering costs at most that long per attempt.
//   DbTlsCa: CA file; set, the link is encrypted and refused without TLS.
//   DbTlsVerify: 1 (default when DbTlsCa is set) checks the server's certificate and name.
//   DbTlsCert, DbTlsKey: client certificate and key, when the server asks for one.
// Nothing set means a plain link (the private local server).
struct LinkOptions {
    unsigned connectTimeout = 10;
    unsigned readTimeout = 600;
    unsigned writeTimeout = 60;
    std::string tlsCa, tlsCert, tlsKey;
    bool tlsVerify = true;
    bool tls() const { return !tlsCa.empty() || !tlsCert.empty(); }
    static LinkOptions fromSettings();
};

class Connection {
  public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects (time-outs and TLS from LinkOptions::fromSettings(), utf8mb4, multiple
    // result sets for procedures but no multi-statement text) and sets the session state:
    // SET NAMES, sql_mode, @username.
    bool open(const std::string& server, const std::string& user, const std::string& password,
              const std::string& database = "", const std::string& username = "");
    bool open(const LinkOptions& link, const std::string& server, const std::string& user,
              const std::string& password, const std::string& database = "",
              const std::string& username = "");
    // The cipher of an encrypted link; "" for a plain one.
    std::string cipher() const;
    // False when the server has closed its end while the link was idle (a killed or
    // timed-out session): such a link is known to be gone before anything is sent on it.
    bool idleLinkAlive() const;
    void close();
    bool isOpen() const { return h_ != nullptr; }
    bool selectDatabase(const std::string& db);
    bool ping();

    // Runs a statement and discards any result.
    bool exec(std::string_view sql);

    struct Rows {
        std::vector<std::string> columns;
        std::vector<std::vector<std::optional<std::string>>> rows;
    };
    // Runs a statement that returns rows; nullopt on error.
    std::optional<Rows> query(std::string_view sql);
    // The first column of the first row, or nullopt.
    std::optional<std::string> scalar(std::string_view sql);

    std::string escape(std::string_view s) const;
    // 'escaped' with single quotes.
    std::string quote(std::string_view s) const { return "'" + escape(s) + "'"; }

    // The outcome of the last thing done on this link: 0 and "" after a success, so an
    // earlier failure never shows through a later one's message. The statement runners
    // record their result here too (noteOutcome).
    unsigned errorNumber() const;
    std::string errorText() const;
    void noteOutcome(unsigned errorNumber, const std::string& errorText);
    uint64_t insertId() const;
    uint64_t affectedRows() const;
    MYSQL* handle() const { return h_; }

    // The session state every (re)connect sets: modes that MariaDB and MySQL 8 both accept
    // (MySQL 8 refuses NO_AUTO_CREATE_USER), never ANSI_QUOTES or ONLY_FULL_GROUP_BY.
    static constexpr const char* kSqlMode =
        "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";
    bool applySessionState(const std::string& username);
    // The sql_mode sent; tests give one the server refuses.
    static std::string& sessionSqlMode();

  private:
    MYSQL* h_ = nullptr;
    unsigned lastErrno_ = 0;
    std::string lastError_;
    void remember();
};

// Quotes a name (table, column, database) with backticks after checking it is a plain name.
// Returns "" for anything that is not [A-Za-z0-9_$]+.
std::string quoteName(std::string_view name);
bool isPlainName(std::string_view name);

}  // namespace data
