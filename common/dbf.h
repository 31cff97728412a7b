#pragma once
// dBase III table files with character fields: fixed-length records, a deletion flag per
// record, blank-filled fields. Record numbers are 1-based and never change (deleted
// records keep their place). Field values are raw bytes (the caller converts code pages).
#include <sys/types.h>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tlv {

struct DbfField {
    std::string name;  // at most 10 characters
    int width = 0;
};

class DbfFile {
  public:
    DbfFile() = default;
    ~DbfFile();
    DbfFile(const DbfFile&) = delete;
    DbfFile& operator=(const DbfFile&) = delete;

    // Makes a new, empty file; `mode` applies from its first byte (0600 for files holding
    // secrets). Refuses when anything is at `path` already (a file, a symbolic link), and
    // leaves nothing behind when a write fails: the header is written to a private new
    // file (O_EXCL | O_NOFOLLOW) that takes the name only once it is complete.
    static bool create(const std::filesystem::path& path, const std::vector<DbfField>& fields,
                       unsigned mode = 0644);
    // Read-write, shared. Refuses a file whose header does not match its size (a record
    // count larger than the file holds, a broken field table); error() says why.
    bool open(const std::filesystem::path& path);
    const std::string& error() const { return error_; }
    void close();
    bool isOpen() const { return fd_ >= 0; }

    const std::vector<DbfField>& fields() const { return fields_; }
    int recordCount() const;
    bool deleted(int recno) const;
    // Field by name (case-insensitive); bytes with their fill. "" for a bad recno/field.
    std::string get(int recno, const std::string& field) const;
    bool put(int recno, const std::string& field, const std::string& bytes);  // cut/filled
    bool setDeleted(int recno, bool del);
    // Appends a blank record; returns its number (0 on failure).
    int append();
    // Appends one record with these field values (the rest blank) in one write; the record
    // counts only once it is wholly written, so a failed write leaves the file as it was.
    // `numberField`, when given, receives the new record's number. 0 on failure.
    using FieldValues = std::vector<std::pair<std::string, std::string>>;
    int appendRecord(const FieldValues& values, const std::string& numberField = "");
    // Changes these fields of a record in one write; when the write fails the record's old
    // bytes are written back. False on failure (or an unknown field).
    bool putFields(int recno, const FieldValues& values);

    // Every write goes through pwrite(2); tests put a failing one in its place.
    using Writer = ssize_t (*)(int fd, const void* buf, size_t n, off_t offset);
    static void setWriter(Writer w);

    // Advisory locks (fcntl) shared with other workstations on the same file.
    bool tryLockRecord(int recno);
    bool tryLockFile();
    void unlock();

  private:
    int fd_ = -1;
    int headerLen_ = 0;
    int recordLen_ = 0;
    std::string error_;
    std::vector<DbfField> fields_;
    std::vector<int> offsets_;
    long lockStart_ = -1, lockLen_ = 0;
    int fieldIndex(const std::string& name) const;
    bool readHeader();
    bool writeCount(int n);
};

// ZLOCK: tries a lock up to 100 times; each refusal shows "Dolgoznak: <alias> tételen Vár:NN"
// ("-on" for a file lock) through the notifier and waits a little.
bool ZLOCK(const std::function<bool()>& tryLock, const std::string& alias, bool fileLock);

}  // namespace tlv
