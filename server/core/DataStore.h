#pragma once
// The server's data: one SQLite file in write-ahead-log mode. Its schema is a
// numbered list of steps (each routes file adds its own); opening runs the
// steps the file has not seen yet, each in its own transaction, and records
// them, so a restart on the same folder keeps everything. Every statement
// binds its values: no text from a request is ever pasted into SQL.
//
// Writes go through one writer thread: it takes the writes and transactions
// waiting in its queue, runs each in a savepoint of one transaction, commits
// them together and only then answers their callers. Reads run on a few
// read connections of their own meanwhile. Many clients then no longer
// queue on SQLite's write lock one by one.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace larkserver {

struct SchemaStep {
    int number = 0;    // steps run in increasing number; a number is never reused
    std::string name;  // for the record and the error texts
    std::string sql;   // one or more statements
};

// A value bound to or read from a statement: NULL, integer, real or text
// (bound as text of any bytes; blobs read back as text too).
using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string>;
using SqlRow = std::vector<SqlValue>;

class DataStore {
public:
    DataStore() = default;
    ~DataStore();
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    // Opens (making it when missing) the file, brings its schema up to
    // `steps` and checks that a write commits. False with the reason in
    // `error`.
    bool Open(const std::string& path, const std::vector<SchemaStep>& steps, std::string& error);
    // Opens an existing file for reading only (tests look into a running
    // server's data this way).
    bool OpenReadOnly(const std::string& path, std::string& error);
    void Close();
    // Moves the log's pages into the file from a thread and a connection of
    // its own every `periodMillis`, in place of the commit that passes the
    // log's limit, whose disk syncs would hold every other statement back.
    // A commit is as durable either way. Until Close.
    bool StartCheckpoints(int periodMillis, std::string& error);

    // Runs one statement with `params` bound to ?1, ?2, ...; the rows it gives
    // go to `rows` when not null. A write returns once it is committed.
    // False with the reason in `error`: for a failure of the file or the disk
    // (full, read-only, an input or output error) kStorageFailure, not
    // SQLite's text, which goes to the server's error output.
    bool Run(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
             std::string& error);
    // Runs `work` (its Run calls) as one transaction that no other thread's
    // statement enters; rolled back when `work` answers false. Returns once
    // it is committed. `work` may run on the writer thread.
    bool Transaction(const std::function<bool(std::string& error)>& work, std::string& error);

    // Whether a statement of this thread failed for the file or the disk
    // since the last call; clears it. A route's 500 then becomes a 503.
    static bool TakeStorageFailure();

private:
    struct Connection {
        sqlite3* db = nullptr;
        std::unordered_map<std::string, sqlite3_stmt*> statements;
    };
    struct Job;

    bool ExecScript(const std::string& sql, std::string& error);
    // The prepared statement of `sql` on `connection`, made once and kept (the
    // routes run the same few texts over and over), or null with the reason
    // in `error`.
    static sqlite3_stmt* Prepared(Connection& connection, const std::string& sql, std::string& error);
    static bool RunOn(Connection& connection, const std::string& sql, const std::vector<SqlValue>& params,
                      std::vector<SqlRow>* rows, std::string& error);
    static void CloseConnection(Connection& connection);
    // Hands `work` to the writer thread and waits for its commit.
    bool Submit(const std::function<bool(std::string& error)>& work, std::string& error);
    void Write();
    Connection* TakeReader();
    void GiveBack(Connection* reader);
    bool CheckWritable(std::string& error);

    std::recursive_mutex m_lock;  // before the writer starts: one statement, or one transaction, at a time
    Connection m_main;            // the writer's connection
    std::string m_path;

    std::vector<std::unique_ptr<Connection>> m_readers;
    std::vector<Connection*> m_freeReaders;
    std::mutex m_readerLock;
    std::condition_variable m_readerFree;

    std::thread m_writer;
    std::mutex m_queueLock;
    std::condition_variable m_queueWake;
    std::deque<Job*> m_queue;
    bool m_writerStop = false;
    std::atomic<uint32_t> m_batchesDone{0};  // the writer's batches so far; their callers sleep on it

    sqlite3* m_checkpointDb = nullptr;
    std::thread m_checkpointer;
    std::mutex m_checkpointLock;
    std::condition_variable m_checkpointWake;
    bool m_checkpointStop = false;
};

// The data folder holds the server's keys and its players' tokens: this makes
// it when missing and keeps it to the server's user, the folder 0700 and
// each file in it 0600 (run at each start, and again once the start has made
// its files). A folder another user owns is refused. False with the reason.
bool KeepDataFolderPrivate(const std::string& folder, std::string& error);

// The error text of a statement that failed for the file or the disk.
extern const char* const kStorageFailure;

// The value as text: NULL is empty, numbers in decimal.
std::string SqlText(const SqlValue& value);

}  // namespace larkserver
