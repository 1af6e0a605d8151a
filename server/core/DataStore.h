#pragma once
// The server's data: one SQLite file in write-ahead-log mode. Its schema is a
// numbered list of steps (each routes file adds its own); opening runs the
// steps the file has not seen yet, each in its own transaction, and records
// them, so a restart on the same folder keeps everything. Every statement
// binds its values: no text from a request is ever pasted into SQL.

#include <condition_variable>
#include <cstdint>
#include <functional>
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

    // Opens (making it when missing) the file and brings its schema up to
    // `steps`. False with the reason in `error`.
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
    // go to `rows` when not null. False with the reason in `error`.
    bool Run(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
             std::string& error);
    // Runs `work` (its Run calls) as one transaction that no other thread's
    // statement enters; rolled back when `work` answers false.
    bool Transaction(const std::function<bool(std::string& error)>& work, std::string& error);

private:
    bool ExecScript(const std::string& sql, std::string& error);
    // The prepared statement of `sql`, made once and kept (the routes run
    // the same few texts over and over), or null with the reason in `error`.
    sqlite3_stmt* Prepared(const std::string& sql, std::string& error);

    std::recursive_mutex m_lock;  // one connection: one statement, or one transaction, at a time
    sqlite3* m_db = nullptr;
    std::string m_path;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;

    sqlite3* m_checkpointDb = nullptr;
    std::thread m_checkpointer;
    std::mutex m_checkpointLock;
    std::condition_variable m_checkpointWake;
    bool m_checkpointStop = false;
};

// The value as text: NULL is empty, numbers in decimal.
std::string SqlText(const SqlValue& value);

}  // namespace larkserver
