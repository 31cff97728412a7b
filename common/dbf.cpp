/*
 * Reads and writes a table of fixed-width character fields directly through a file descriptor,
 * using positional reads and writes so that no shared file offset is involved. The header holds
 * the header length, the record length and the record count. readHeader turns the 32-byte
 * descriptors into names, widths and byte offsets. Every record access computes headerLen_ +
 * (recno-1)*recordLen_ plus the field's offset. Writes go through a writer that can be replaced
 * and through pwriteAll. Locks are fcntl write locks whose range is kept in lockStart_/lockLen_,
 * and ZLOCK retries an attempt, with a message between tries.
 */
#include "common/dbf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "common/clock.h"
#include "ui/notifier.h"

namespace tlv {

namespace {
// Header numbers are little-endian: le16/le32 store them and rd16/rd32 load them.
void le16(unsigned char* p, int v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}
void le32(unsigned char* p, long v) {
    for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}
int rd16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}
long rd32(const unsigned char* p) {
    // The top byte is widened to long before the shift, so bit 31 does not land in an int's sign.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (long(p[3]) << 24);
}

DbfFile::Writer& writer() {
    // The default is the system pwrite. setWriter swaps it, and a null writer restores the
    // default.
    static DbfFile::Writer w = ::pwrite;
    return w;
}

// The whole buffer or false: a short write is continued, and one that cannot go on (a full
// disk, a file-size limit) is a failure, never taken for done.
bool pwriteAll(int fd, const void* buf, size_t n, off_t off) {
    const char* p = static_cast<const char*>(buf);
    while (n > 0) {
        // EINTR retries the same chunk. A write of zero bytes counts as failure, since otherwise
        // the loop would never end.
        ssize_t w = writer()(fd, p, n, off);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
        off += w;
    }
    return true;
}

// ASCII-only upper case for field names. create stores names in this form, and fieldIndex compares
// names through it, so lookups ignore case.
std::string upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c -= 32;
    return s;
}
}  // namespace

DbfFile::~DbfFile() {
    close();
}

bool DbfFile::create(const std::filesystem::path& path, const std::vector<DbfField>& fields,
                     unsigned mode) {
    // The header is a 32-byte block, one 32-byte descriptor per field and one terminator byte.
    // Each record starts with one flag byte before its fields. Fields of widths 10 and 5 give
    // headerLen 97 and recLen 16.
    int headerLen = 32 + 32 * static_cast<int>(fields.size()) + 1;
    int recLen = 1;
    for (const auto& f : fields) recLen += f.width;
    std::string h(headerLen, '\0');
    auto* p = reinterpret_cast<unsigned char*>(h.data());
    p[0] = 0x03;
    std::time_t t = std::chrono::system_clock::to_time_t(Clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    // The date bytes hold years since 1900 and a month counted from 1.
    p[1] = static_cast<unsigned char>(tm.tm_year);
    p[2] = static_cast<unsigned char>(tm.tm_mon + 1);
    p[3] = static_cast<unsigned char>(tm.tm_mday);
    // A new table has zero records.
    le32(p + 4, 0);
    le16(p + 8, headerLen);
    le16(p + 10, recLen);
    for (size_t i = 0; i < fields.size(); ++i) {
        unsigned char* d = p + 32 + 32 * i;
        // Names are upper-cased and cut to 10 bytes. The rest of the 11-byte name area stays zero,
        // which the strnlen in readHeader relies on.
        std::string n = upper(fields[i].name).substr(0, 10);
        std::memcpy(d, n.data(), n.size());
        // Every field is written as type 'C' with its width; the other descriptor bytes stay zero.
        d[11] = 'C';
        d[16] = static_cast<unsigned char>(fields[i].width);
    }
    // The byte after the last descriptor ends the list, and readHeader stops there. The byte
    // appended after the header is the same trailing marker that append and appendRecord write
    // after the last record.
    p[headerLen - 1] = 0x0D;
    h += '\x1A';
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // The file is built under path + ".new" and linked into place only when it is complete, so
    // path never shows a partial header.
    const std::filesystem::path tmp = path.string() + ".new";
    // Because of O_EXCL and O_NOFOLLOW, open fails when anything, even a symlink, already sits at
    // the temporary name.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(tmp.c_str(), flags, mode);
    if (fd < 0 && errno == EEXIST) {
        // Left by a creation that was cut off; unlink() removes a link itself, never its target.
        ::unlink(tmp.c_str());
        fd = ::open(tmp.c_str(), flags, mode);
    }
    if (fd < 0) return false;
    // fchmod sets the mode exactly, since the umask reduces open's mode. fsync makes the header
    // durable before the name appears.
    bool ok = ::fchmod(fd, mode) == 0 && pwriteAll(fd, h.data(), h.size(), 0) && ::fsync(fd) == 0;
    // close always runs, and a failing close also fails the creation.
    ok = ::close(fd) == 0 && ok;
    // link() takes the name only when nothing, not even a dangling link, is there.
    ok = ok && ::link(tmp.c_str(), path.c_str()) == 0;
    ::unlink(tmp.c_str());
    // An existing file at path makes link fail, so create returns false and leaves that table
    // alone; the temporary name is removed in every case.
    return ok;
}

void DbfFile::setWriter(Writer w) {
    writer() = w ? w : ::pwrite;
}

// Any file already open is closed first. On a header failure the descriptor is closed again, and
// error_ names the path unless readHeader left a more specific message.
bool DbfFile::open(const std::filesystem::path& path) {
    close();
    error_.clear();
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "A fájl nem nyitható meg: " + path.string();
        return false;
    }
    if (!readHeader()) {
        if (error_.empty()) error_ = "A fájl fejléce hibás: " + path.string();
        close();
        return false;
    }
    return true;
}

void DbfFile::close() {
    if (fd_ >= 0) {
        unlock();
        ::close(fd_);
    }
    fd_ = -1;
    fields_.clear();
    offsets_.clear();
}

bool DbfFile::readHeader() {
    unsigned char h[32];
    if (::pread(fd_, h, 32, 0) != 32) return false;
    headerLen_ = rd16(h + 8);
    recordLen_ = rd16(h + 10);
    if (headerLen_ < 33 || recordLen_ < 1) return false;
    // The number of descriptors follows from the header length, and the loop also stops early at
    // the terminator byte.
    int nfields = (headerLen_ - 33) / 32;
    int off = 1;
    for (int i = 0; i < nfields; ++i) {
        unsigned char d[32];
        if (::pread(fd_, d, 32, 32 + 32 * i) != 32) return false;
        if (d[0] == 0x0D) break;
        DbfField f;
        // A name is read up to its first zero byte, at most 11 bytes.
        f.name.assign(reinterpret_cast<char*>(d), strnlen(reinterpret_cast<char*>(d), 11));
        f.width = d[16];
        fields_.push_back(f);
        offsets_.push_back(off);
        off += f.width;
    }
    // The field widths plus the flag byte must add up to the declared record length, or the header
    // is rejected.
    if (off != recordLen_) return false;
    // The record count must fit in the file: a count from a damaged header would make
    // every later read and append land outside the records.
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return false;
    long count = rd32(h + 4);
    // The product is computed in long long, so a large count times the record length cannot
    // overflow.
    if (count < 0 || headerLen_ + static_cast<long long>(count) * recordLen_ > st.st_size) {
        error_ = "A fájl sérült: a fejléce " + std::to_string(count) +
                 " rekordot jelez, de ennyit nem tartalmaz.";
        return false;
    }
    return true;
}

// The count is read fresh from the file on every call and capped at the whole records the file
// holds. With headerLen 97, recordLen 16 and size 145, the file holds 3 records, so a header
// saying 5 gives 3.
int DbfFile::recordCount() const {
    unsigned char h[8];
    if (fd_ < 0 || ::pread(fd_, h, 8, 0) != 8) return 0;
    // Another workstation appends through the same header; never trust it past the file.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size < headerLen_) return 0;
    long long held = (st.st_size - headerLen_) / recordLen_;
    return static_cast<int>(std::min<long long>(rd32(h + 4), held));
}

bool DbfFile::writeCount(int n) {
    unsigned char c[4];
    le32(c, n);
    return pwriteAll(fd_, c, 4, 4);
}

int DbfFile::fieldIndex(const std::string& name) const {
    std::string u = upper(name);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (upper(fields_[i].name) == u) return static_cast<int>(i);
    return -1;
}

// Records are numbered from 1, and an out-of-range number counts as deleted. Only the flag byte
// '*' marks a deletion.
bool DbfFile::deleted(int recno) const {
    if (recno < 1 || recno > recordCount()) return true;
    char flag = ' ';
    ::pread(fd_, &flag, 1, headerLen_ + static_cast<off_t>(recno - 1) * recordLen_);
    return flag == '*';
}

std::string DbfFile::get(int recno, const std::string& field) const {
    int i = fieldIndex(field);
    // An unknown field, a bad record number or a short read gives ""; otherwise the value comes
    // back with its stored padding.
    if (i < 0 || recno < 1 || recno > recordCount()) return "";
    std::string v(fields_[i].width, ' ');
    off_t at = headerLen_ + static_cast<off_t>(recno - 1) * recordLen_ + offsets_[i];
    if (::pread(fd_, v.data(), v.size(), at) != static_cast<ssize_t>(v.size())) return "";
    return v;
}

bool DbfFile::put(int recno, const std::string& field, const std::string& bytes) {
    int i = fieldIndex(field);
    if (i < 0 || recno < 1 || recno > recordCount()) return false;
    // The value is cut or blank-padded to the field width, so a longer value loses its tail.
    std::string v = bytes.substr(0, fields_[i].width);
    v.resize(fields_[i].width, ' ');
    off_t at = headerLen_ + static_cast<off_t>(recno - 1) * recordLen_ + offsets_[i];
    return pwriteAll(fd_, v.data(), v.size(), at);
}

bool DbfFile::setDeleted(int recno, bool del) {
    if (recno < 1 || recno > recordCount()) return false;
    char flag = del ? '*' : ' ';
    return pwriteAll(fd_, &flag, 1, headerLen_ + static_cast<off_t>(recno - 1) * recordLen_);
}

// Writes a blank record at the next number, followed by the trailing marker, and only then raises
// the count. It returns the new number, or 0 on failure.
int DbfFile::append() {
    if (fd_ < 0) return 0;
    int n = recordCount() + 1;
    std::string rec(recordLen_, ' ');
    rec += '\x1A';
    if (!pwriteAll(fd_, rec.data(), rec.size(),
                   headerLen_ + static_cast<off_t>(n - 1) * recordLen_))
        return 0;
    if (!writeCount(n)) return 0;
    return n;
}

int DbfFile::appendRecord(const FieldValues& values, const std::string& numberField) {
    if (fd_ < 0) return 0;
    // The record is built in memory first, and fields left unnamed stay blank. An unknown name
    // returns 0 before anything is written. numberField, if given, receives the record number as
    // decimal text.
    const int n = recordCount() + 1;
    std::string rec(recordLen_, ' ');
    for (const auto& [name, bytes] : values) {
        int i = fieldIndex(name);
        if (i < 0) return 0;
        std::string v = bytes.substr(0, fields_[i].width);
        v.resize(fields_[i].width, ' ');
        rec.replace(offsets_[i], v.size(), v);
    }
    if (!numberField.empty()) {
        int i = fieldIndex(numberField);
        if (i < 0) return 0;
        // Record 7 in a field of width 4 becomes "7   ", aligned to the left.
        std::string v = std::to_string(n).substr(0, fields_[i].width);
        v.resize(fields_[i].width, ' ');
        rec.replace(offsets_[i], v.size(), v);
    }
    rec += '\x1A';
    if (!pwriteAll(fd_, rec.data(), rec.size(),
                   headerLen_ + static_cast<off_t>(n - 1) * recordLen_))
        return 0;  // beyond the count: readers never see the part that was written
    return writeCount(n) ? n : 0;
}

// Reads the current record, overlays the named fields and writes the whole record back at once.
// When that write fails, it tries to put the old bytes back and still returns false.
bool DbfFile::putFields(int recno, const FieldValues& values) {
    if (fd_ < 0 || recno < 1 || recno > recordCount()) return false;
    const off_t at = headerLen_ + static_cast<off_t>(recno - 1) * recordLen_;
    std::string old(recordLen_, ' ');
    if (::pread(fd_, old.data(), old.size(), at) != static_cast<ssize_t>(old.size())) return false;
    std::string rec = old;
    for (const auto& [name, bytes] : values) {
        int i = fieldIndex(name);
        if (i < 0) return false;
        std::string v = bytes.substr(0, fields_[i].width);
        v.resize(fields_[i].width, ' ');
        rec.replace(offsets_[i], v.size(), v);
    }
    if (pwriteAll(fd_, rec.data(), rec.size(), at)) return true;
    pwriteAll(fd_, old.data(), old.size(), at);  // the record as it was, if it still can be
    return false;
}

bool DbfFile::tryLockRecord(int recno) {
    if (fd_ < 0) return false;
    // Only one lock is kept at a time. The previous lock is released first, even if the new
    // attempt then fails.
    unlock();
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // The lock covers only this record's bytes, its flag included. F_SETLK does not wait, so a
    // lock another process holds fails at once.
    fl.l_start = headerLen_ + static_cast<off_t>(recno - 1) * recordLen_;
    fl.l_len = recordLen_;
    if (::fcntl(fd_, F_SETLK, &fl) != 0) return false;
    lockStart_ = fl.l_start;
    lockLen_ = fl.l_len;
    return true;
}

bool DbfFile::tryLockFile() {
    if (fd_ < 0) return false;
    unlock();
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // whole file, however long it grows
    if (::fcntl(fd_, F_SETLK, &fl) != 0) return false;
    // A start and length of 0 record the whole-file lock, so unlock releases the same range.
    lockStart_ = 0;
    lockLen_ = 0;
    return true;
}

void DbfFile::unlock() {
    // unlock sets lockStart_ to -1, and a negative start means no lock is held.
    if (fd_ < 0 || lockStart_ < 0) return;
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = lockStart_;
    fl.l_len = lockLen_;
    ::fcntl(fd_, F_SETLK, &fl);
    lockStart_ = -1;
}

// Makes up to 100 attempts, 100 ms apart through Clock::sleepMs, which is about 10 seconds of
// waiting. Before each wait ui::exclamation shows the alias and the attempt number, padded to two
// columns, and false is returned after the last attempt.
bool ZLOCK(const std::function<bool()>& tryLock, const std::string& alias, bool fileLock) {
    for (int attempt = 1; attempt <= 100; ++attempt) {
        if (tryLock()) return true;
        char n[8];
        std::snprintf(n, sizeof n, "%2d", attempt);
        ui::exclamation("Dolgoznak: " + alias + (fileLock ? "-on" : " tételen") + " Vár:" + n,
                        "Info");
        Clock::sleepMs(100);
    }
    return false;
}

}  // namespace tlv
