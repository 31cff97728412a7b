#pragma once
// The program's log files: Windows-1250 text, CR LF between lines and no line break at
// the end, in the folder "LOG" (a test session: "LOG-TESZT") of the work folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace tlv {

// The log folder of the session (created when missing).
std::filesystem::path logDir();

// Appends a line to <login name>_<file> (or <login name>_sql.log). Mode "NoTime" writes the
// text as it is; otherwise "" or blanks give one blank, "-", "=" and "#" a rule of 132
// characters, anything else "yyyy.mm.dd hh:mm:ss: text". Never fails towards the caller.
void SQLLOG(const std::string& text, const std::string& file = "", const std::string& mode = "");
// Appends "yyyy.mm.dd hh:mm:ss: text" (or the text alone in mode "NoTime") to
// telvario_error.log in the log folder.
void ERRORLOG(const std::string& text, const std::string& mode = "");

// The file SQLLOG writes for a given file name (login name reduced to safe characters).
std::filesystem::path sqlLogPath(const std::string& file = "");

// Opens a log file for appending: the one way every log of the program is made. A new
// file is created 0600, an older one is set to 0600, and its folder (created when missing)
// is 0700: logs hold names, amounts and statements. A symbolic link in the file's place is
// refused. Returns the descriptor (close it), or -1 with errno set.
int openLogFile(const std::filesystem::path& file);

// The text with every quoted value masked ('***') when it names a secret (a password, a
// key, a token: "jelszo", "SQLPassw", "ChannelsLoginPassword", "SignKey", ...), so that a
// statement or a server message carrying one can be logged. Other text is unchanged.
// SQLLOG and ERRORLOG apply it to every line.
std::string maskSecrets(std::string_view text);

}  // namespace tlv
