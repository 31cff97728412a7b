#pragma once
// The online-invoice client's files: the trace, error and warning logs and the XML archive
// below the work folder ("Xml/NAV3", a test session "Xml/NAV3-TESZT"; the version-2
// requests "Xml/NAV" and "Xml/NAV-TESZT"). Folders are private to the user (0700);
// credentials are shortened before anything reaches a file.
#include <filesystem>
#include <string>
#include <string_view>

namespace taxauthority {

enum class Api { V2, V3 };

// The archive root of an interface version for the session's environment.
std::filesystem::path navDir(Api api);
// Creates the log folders and, under both environments' roots, the archive categories.
void ensureNavFolders(Api api);

// The log files of this month: NavRestApiV2[_ERROR|_WARNING]_<user>_<year>_<month>.log.
enum class LogKind { Trace, Error, Warning };
std::filesystem::path navLogPath(Api api, LogKind kind);

// One entry: "YYYY-MM-DD hh:mm:ss.fff: <login> : <text>", line breaks as blanks. The error
// and warning entries raise the session's sticky flags.
void navLog(Api api, LogKind kind, const std::string& text);
inline void navTraceLog(Api api, const std::string& t) { navLog(api, LogKind::Trace, t); }
inline void navErrorLog(Api api, const std::string& t) { navLog(api, LogKind::Error, t); }
inline void navWarningLog(Api api, const std::string& t) { navLog(api, LogKind::Warning, t); }
void NAVLOGV3(const std::string& text);
void NAVERRORLOGV3(const std::string& text);
void NAVWARNINGLOGV3(const std::string& text);

// A failed step: three lines in the trace ("  * * * ERROR * * * <where> -> <step>" ...) and
// the same three in the error log.
void navStepError(Api api, const std::string& where, const std::string& step,
                  const std::string& errorText, const std::string& description);

// Saves a request or answer in <root>/<category>/<file name>, exactly as exchanged apart from
// the credentials. A name already taken gets a counter, so nothing is overwritten.
void navArchive(Api api, const std::string& fileName, const std::string& xml,
                const std::string& category);
void XMLLOGV3(const std::string& fileName, const std::string& xml, const std::string& category);

// The first 4 characters of a credential and "…".
std::string maskSecret(std::string_view value);
// The text with the values of passwordHash, exchangeToken and encodedExchangeToken elements
// (any prefix) shortened by maskSecret; every other byte unchanged.
std::string maskSecrets(std::string_view xml);
// True for the element names whose values are credentials.
bool isSecretElement(std::string_view localName);

// A file-name part from outside input: letters, digits, '-', '_', '.' stay, anything else
// becomes '_'.
std::string safeFilePart(std::string_view s);

}  // namespace taxauthority
