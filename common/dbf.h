#pragma once
// dBase III table files with character fields: fixed-length records, a deletion flag per
// record, blank-filled fields. Record numbers are 1-based and never change (deleted
// records keep their place). Field values are raw bytes (the caller converts code pages).
#include <filesystem>
#include <functional>
#include <string>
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

    // `mode` applies from the file's first byte (0600 for files holding secrets).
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
