#include "server/core/DataStore.h"

#include <linux/futex.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace larkserver {

const char* const kStorageFailure = "the server cannot keep its data now; try again later";

struct DataStore::Job {
    const std::function<bool(std::string& error)>* work = nullptr;
    bool ok = false;
    bool storageFailed = false;
    std::string error;
    // Set last by the writer, which then never touches the job again: its
    // caller may return (and the job go) as soon as it sees it.
    std::atomic<bool> done{false};
};

DataStore::~DataStore() {
    Close();
}

namespace {

// Texts beyond this many are prepared for one run: a caller making texts of
// its own (a list of values) cannot grow the cache without end.
constexpr std::size_t kKeptStatements = 512;
// About 16 MiB of log (pages of 4 KiB); a log reset is cut back to 64 MiB.
constexpr int kRestartFrames = 4096;
// Read connections beside the writer's: reads of as many threads at once.
constexpr int kReaders = 8;
// Writes committed together at most; the queue's rest waits for the next commit.
constexpr std::size_t kBatch = 256;

// The store whose writer runs on this thread (its statements go straight to
// the writer's connection), and whether a statement of this thread failed
// for the file or the disk.
thread_local const DataStore* t_writerOf = nullptr;
thread_local bool t_storageFailed = false;

// Sleeps while `word` still holds `seen`, until a wake on it (or at once,
// or spuriously: the caller looks again).
void FutexWait(std::atomic<uint32_t>& word, uint32_t seen) {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

// Wakes every thread sleeping on `word`.
void FutexWakeAll(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// Failures of the file or the disk, not of the statement.
bool IsStorageFailure(int code) {
    switch (code & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_PERM:
        case SQLITE_PROTOCOL:
            return true;
        default:
            return false;
    }
}

// The error of `db`'s last statement in `error`: SQLite's text for a
// statement's own fault, ours for the file's or the disk's (SQLite's then
// goes to the error output, never into an answer). A connection opened for
// reading only refuses a write as the statement's fault.
void StatementError(sqlite3* db, std::string& error) {
    if (!IsStorageFailure(sqlite3_errcode(db)) || sqlite3_db_readonly(db, "main") == 1) {
        error = sqlite3_errmsg(db);
        return;
    }
    std::fprintf(stderr, "larkserver: the data file failed: %s\n", sqlite3_errmsg(db));
    t_storageFailed = true;
    error = kStorageFailure;
}

// A connection to `path` waiting up to `busyMillis` for a lock, in `db`;
// false with the reason in `error` (and `db` null).
bool OpenConnection(const std::string& path, int flags, int busyMillis, sqlite3*& db, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = db != nullptr ? sqlite3_errmsg(db) : "cannot open " + path;
        sqlite3_close(db);
        db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db, busyMillis);
    return true;
}

}  // namespace

void DataStore::CloseConnection(Connection& connection) {
    for (const auto& [sql, statement] : connection.statements) sqlite3_finalize(statement);
    connection.statements.clear();
    if (connection.db != nullptr) sqlite3_close(connection.db);
    connection.db = nullptr;
}

void DataStore::Close() {
    if (m_writer.joinable()) {
        {
            std::lock_guard<std::mutex> stop(m_queueLock);
            m_writerStop = true;
        }
        m_queueWake.notify_all();
        m_writer.join();
    }
    m_writerStop = false;
    if (m_checkpointer.joinable()) {
        {
            std::lock_guard<std::mutex> stop(m_checkpointLock);
            m_checkpointStop = true;
        }
        m_checkpointWake.notify_all();
        m_checkpointer.join();
    }
    if (m_checkpointDb != nullptr) sqlite3_close(m_checkpointDb);
    m_checkpointDb = nullptr;
    m_checkpointStop = false;
    {
        std::lock_guard<std::mutex> hold(m_readerLock);
        for (auto& reader : m_readers) CloseConnection(*reader);
        m_readers.clear();
        m_freeReaders.clear();
    }
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    CloseConnection(m_main);
}

bool DataStore::StartCheckpoints(int periodMillis, std::string& error) {
    if (m_main.db == nullptr || m_checkpointer.joinable()) {
        error = "no data file open, or its checkpoints already run";
        return false;
    }
    if (!OpenConnection(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, 1000, m_checkpointDb, error))
        return false;
    sqlite3_exec(m_checkpointDb, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    // On the writer's connection: these settings are a connection's own.
    if (!Transaction(
            [this](std::string& failure) {
                return ExecScript("PRAGMA wal_autocheckpoint=0; PRAGMA journal_size_limit=67108864;",
                                  failure);
            },
            error))
        return false;
    m_checkpointer = std::thread([this, periodMillis] {
        std::unique_lock<std::mutex> hold(m_checkpointLock);
        while (!m_checkpointWake.wait_for(hold, std::chrono::milliseconds(periodMillis),
                                          [this] { return m_checkpointStop; })) {
            hold.unlock();
            // Passive: it copies what no reader needs and never waits for a
            // writer. Under steady writes it never reaches the log's end, so
            // the log would only grow: past kRestartFrames a restart
            // checkpoint copies the little left, waiting for the writer
            // between two statements, and the next commit writes the log from
            // its start again.
            int logFrames = 0;
            sqlite3_wal_checkpoint_v2(m_checkpointDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                      nullptr);
            if (logFrames > kRestartFrames)
                sqlite3_wal_checkpoint_v2(m_checkpointDb, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr,
                                          nullptr);
            hold.lock();
        }
    });
    return true;
}

sqlite3_stmt* DataStore::Prepared(Connection& connection, const std::string& sql, std::string& error) {
    const auto found = connection.statements.find(sql);
    if (found != connection.statements.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    const bool keep = connection.statements.size() < kKeptStatements;
    if (sqlite3_prepare_v3(connection.db, sql.c_str(), static_cast<int>(sql.size()),
                           keep ? SQLITE_PREPARE_PERSISTENT : 0, &statement, nullptr) != SQLITE_OK) {
        StatementError(connection.db, error);
        sqlite3_finalize(statement);
        return nullptr;
    }
    if (keep) connection.statements.emplace(sql, statement);
    return statement;
}

bool DataStore::ExecScript(const std::string& sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(m_main.db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message != nullptr ? message : sqlite3_errmsg(m_main.db);
    sqlite3_free(message);
    return false;
}

bool DataStore::CheckWritable(std::string& error) {
    // A file that cannot be written still opens (for reading): only a
    // committed write shows that the server can keep what it acknowledges.
    std::string failure;
    if (sqlite3_db_readonly(m_main.db, "main") == 1) {
        failure = "it opens for reading only";
    } else if (!ExecScript("BEGIN IMMEDIATE;"
                           "CREATE TABLE IF NOT EXISTS write_check(id INTEGER PRIMARY KEY, at INTEGER);"
                           "INSERT OR REPLACE INTO write_check(id, at) VALUES (1, unixepoch());"
                           "COMMIT;",
                           failure)) {
        std::string ignored;
        ExecScript("ROLLBACK;", ignored);
    } else {
        return true;
    }
    error = "cannot write the data file " + m_path + " (" + failure +
            "): the server needs to write it; check the file, its folder and the disk";
    return false;
}

bool DataStore::Open(const std::string& path, const std::vector<SchemaStep>& steps, std::string& error) {
    Close();
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_path = path;
    if (!OpenConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, 5000,
                        m_main.db, error))
        return false;
    if (!ExecScript(
            // NORMAL: in WAL mode a commit no longer waits for the disk, only a
            // checkpoint does; the data stays whole after a crash of the
            // server, and a start (one commit per schema step) stays quick on
            // a busy disk.
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
            "CREATE TABLE IF NOT EXISTS schema_steps(number INTEGER PRIMARY KEY, name TEXT NOT NULL);",
            error)) {
        error = "cannot open the data file " + path + ": " + error;
        return false;
    }
    if (!CheckWritable(error)) return false;

    std::vector<SchemaStep> ordered = steps;
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.number < b.number; });
    for (const SchemaStep& step : ordered) {
        sqlite3_stmt* seen = nullptr;
        sqlite3_prepare_v2(m_main.db, "SELECT 1 FROM schema_steps WHERE number = ?1", -1, &seen, nullptr);
        sqlite3_bind_int(seen, 1, step.number);
        const bool done = sqlite3_step(seen) == SQLITE_ROW;
        sqlite3_finalize(seen);
        if (done) continue;
        std::string failure;
        if (!ExecScript("BEGIN IMMEDIATE;", failure) || !ExecScript(step.sql, failure)) {
            ExecScript("ROLLBACK;", error);
            error = "schema step " + std::to_string(step.number) + " (" + step.name + "): " + failure;
            return false;
        }
        sqlite3_stmt* record = nullptr;
        sqlite3_prepare_v2(m_main.db, "INSERT INTO schema_steps(number, name) VALUES (?1, ?2)", -1, &record,
                           nullptr);
        sqlite3_bind_int(record, 1, step.number);
        sqlite3_bind_text(record, 2, step.name.c_str(), -1, SQLITE_TRANSIENT);
        const bool recorded = sqlite3_step(record) == SQLITE_DONE;
        sqlite3_finalize(record);
        if (!recorded || !ExecScript("COMMIT;", failure)) {
            ExecScript("ROLLBACK;", error);
            error = "schema step " + std::to_string(step.number) + ": " + failure;
            return false;
        }
    }

    {
        std::lock_guard<std::mutex> readers(m_readerLock);
        for (int r = 0; r < kReaders; ++r) {
            auto reader = std::make_unique<Connection>();
            if (!OpenConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, 5000, reader->db, error))
                return false;
            sqlite3_exec(reader->db, "PRAGMA query_only=1;", nullptr, nullptr, nullptr);
            m_freeReaders.push_back(reader.get());
            m_readers.push_back(std::move(reader));
        }
    }
    m_writer = std::thread([this] { Write(); });
    return true;
}

bool DataStore::OpenReadOnly(const std::string& path, std::string& error) {
    Close();
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return OpenConnection(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, 5000, m_main.db, error);
}

bool DataStore::RunOn(Connection& connection, const std::string& sql, const std::vector<SqlValue>& params,
                      std::vector<SqlRow>* rows, std::string& error) {
    if (connection.db == nullptr) {
        error = "no data file open";
        return false;
    }
    sqlite3_stmt* statement = Prepared(connection, sql, error);
    if (statement == nullptr) return false;
    const bool kept = connection.statements.count(sql) != 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int slot = static_cast<int>(i + 1);
        const SqlValue& value = params[i];
        if (const auto* number = std::get_if<int64_t>(&value))
            sqlite3_bind_int64(statement, slot, *number);
        else if (const auto* real = std::get_if<double>(&value))
            sqlite3_bind_double(statement, slot, *real);
        else if (const auto* text = std::get_if<std::string>(&value))
            sqlite3_bind_text(statement, slot, text->data(), static_cast<int>(text->size()),
                              SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(statement, slot);
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        if (rows == nullptr) continue;
        SqlRow row;
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(statement, c)));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(statement, c));
                    break;
                case SQLITE_NULL:
                    row.emplace_back(nullptr);
                    break;
                default: {
                    const void* bytes = sqlite3_column_blob(statement, c);
                    const int size = sqlite3_column_bytes(statement, c);
                    row.emplace_back(bytes != nullptr ? std::string(static_cast<const char*>(bytes), size)
                                                      : std::string());
                }
            }
        }
        rows->push_back(std::move(row));
    }
    const bool ok = step == SQLITE_DONE;
    if (!ok) StatementError(connection.db, error);
    if (kept) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    } else {
        sqlite3_finalize(statement);
    }
    return ok;
}

DataStore::Connection* DataStore::TakeReader() {
    std::unique_lock<std::mutex> hold(m_readerLock);
    m_readerFree.wait(hold, [this] { return !m_freeReaders.empty(); });
    Connection* reader = m_freeReaders.back();
    m_freeReaders.pop_back();
    return reader;
}

void DataStore::GiveBack(Connection* reader) {
    {
        std::lock_guard<std::mutex> hold(m_readerLock);
        m_freeReaders.push_back(reader);
    }
    m_readerFree.notify_one();
}

bool DataStore::Run(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
                    std::string& error) {
    if (t_writerOf == this) return RunOn(m_main, sql, params, rows, error);
    if (!m_writer.joinable()) {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        return RunOn(m_main, sql, params, rows, error);
    }
    // A statement that only reads runs on a read connection at once; any
    // other waits for the writer.
    Connection* reader = TakeReader();
    sqlite3_stmt* statement = Prepared(*reader, sql, error);
    if (statement != nullptr && sqlite3_stmt_readonly(statement) != 0 &&
        sqlite3_stmt_isexplain(statement) == 0) {
        const bool ok = RunOn(*reader, sql, params, rows, error);
        GiveBack(reader);
        return ok;
    }
    GiveBack(reader);
    if (statement == nullptr) return false;
    return Submit([&](std::string& failure) { return RunOn(m_main, sql, params, rows, failure); }, error);
}

bool DataStore::Transaction(const std::function<bool(std::string& error)>& work, std::string& error) {
    if (t_writerOf == this) {
        // Inside the writer's own job: a savepoint of its transaction.
        if (!RunOn(m_main, "SAVEPOINT inner", {}, nullptr, error)) return false;
        std::string ignored;
        if (work(error)) return RunOn(m_main, "RELEASE inner", {}, nullptr, error);
        RunOn(m_main, "ROLLBACK TO inner", {}, nullptr, ignored);
        RunOn(m_main, "RELEASE inner", {}, nullptr, ignored);
        return false;
    }
    if (!m_writer.joinable()) {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (!RunOn(m_main, "BEGIN IMMEDIATE", {}, nullptr, error)) return false;
        if (work(error) && RunOn(m_main, "COMMIT", {}, nullptr, error)) return true;
        std::string ignored;
        RunOn(m_main, "ROLLBACK", {}, nullptr, ignored);
        return false;
    }
    return Submit(work, error);
}

bool DataStore::Submit(const std::function<bool(std::string& error)>& work, std::string& error) {
    Job job;
    job.work = &work;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        if (m_writerStop) {
            error = "the data file is closing";
            return false;
        }
        m_queue.push_back(&job);
    }
    // Outside the lock, so the writer wakes to a free lock; without a
    // sleeping writer this makes no system call.
    m_queueWake.notify_one();
    // The writer ends a batch by marking its jobs done, then counting the
    // batch and waking every sleeper at once: a job's caller needs no lock
    // to go on, so the batch's callers do not wake one another in turn.
    for (;;) {
        const uint32_t seen = m_batchesDone.load(std::memory_order_acquire);
        if (job.done.load(std::memory_order_acquire)) break;
        FutexWait(m_batchesDone, seen);
    }
    if (job.storageFailed) t_storageFailed = true;
    if (!job.ok) error = job.error;
    return job.ok;
}

void DataStore::Write() {
    t_writerOf = this;
    std::vector<Job*> batch;
    std::unique_lock<std::mutex> hold(m_queueLock);
    for (;;) {
        m_queueWake.wait(hold, [this] { return m_writerStop || !m_queue.empty(); });
        if (m_queue.empty()) return;  // stopping, nothing left
        while (!m_queue.empty() && batch.size() < kBatch) {
            batch.push_back(m_queue.front());
            m_queue.pop_front();
        }
        hold.unlock();

        // Each job in a savepoint: one that fails rolls back alone. A
        // failure of the file ends the whole transaction: none of the batch
        // is kept, and none is acknowledged.
        std::string failure;
        t_storageFailed = false;
        bool whole = RunOn(m_main, "BEGIN IMMEDIATE", {}, nullptr, failure);
        for (Job* job : batch) {
            if (!whole) break;
            t_storageFailed = false;
            std::string ignored;
            if (!RunOn(m_main, "SAVEPOINT job", {}, nullptr, failure)) {
                whole = false;
                break;
            }
            job->ok = (*job->work)(job->error);
            job->storageFailed = t_storageFailed;
            if (sqlite3_get_autocommit(m_main.db) != 0) {
                whole = false;  // SQLite rolled the transaction back itself
                failure = kStorageFailure;
                break;
            }
            if (!job->ok) RunOn(m_main, "ROLLBACK TO job", {}, nullptr, ignored);
            if (!RunOn(m_main, "RELEASE job", {}, nullptr, failure)) {
                whole = false;
                break;
            }
        }
        t_storageFailed = false;
        if (whole) whole = RunOn(m_main, "COMMIT", {}, nullptr, failure);
        const bool storageFailed = t_storageFailed || failure == kStorageFailure;
        if (!whole) {
            std::string ignored;
            if (sqlite3_get_autocommit(m_main.db) == 0) RunOn(m_main, "ROLLBACK", {}, nullptr, ignored);
            for (Job* job : batch) {
                job->ok = false;
                job->storageFailed = job->storageFailed || storageFailed;
                job->error = storageFailed ? std::string(kStorageFailure) : failure;
            }
        }

        for (Job* job : batch) job->done.store(true, std::memory_order_release);
        batch.clear();
        m_batchesDone.fetch_add(1, std::memory_order_release);
        FutexWakeAll(m_batchesDone);
        hold.lock();
    }
}

bool DataStore::TakeStorageFailure() {
    const bool failed = t_storageFailed;
    t_storageFailed = false;
    return failed;
}

bool KeepDataFolderPrivate(const std::string& folder, std::string& error) {
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (failed) {
        error = "cannot make the data folder " + folder + ": " + failed.message();
        return false;
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "the data folder " + folder + " is not a folder";
        return false;
    }
    if (info.st_uid != geteuid()) {
        error = "the data folder " + folder + " belongs to user " + std::to_string(info.st_uid) +
                ", not to this server's user " + std::to_string(geteuid()) +
                ": refused (its keys and tokens must be the server's alone)";
        return false;
    }
    const auto keep = [&error](const std::string& path, const struct stat& now, mode_t mode) {
        if ((now.st_mode & 07777) == mode || chmod(path.c_str(), mode) == 0) return true;
        error = "cannot make " + path + " private: " + std::strerror(errno);
        return false;
    };
    if (!keep(folder, info, 0700)) return false;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
        struct stat file {};
        const std::string path = entry.path().string();
        // A link is left alone: its own mode means nothing, its target may be elsewhere.
        if (lstat(path.c_str(), &file) != 0 || S_ISLNK(file.st_mode)) continue;
        if (!keep(path, file, S_ISDIR(file.st_mode) ? 0700 : 0600)) return false;
    }
    if (failed) {
        error = "cannot read the data folder " + folder + ": " + failed.message();
        return false;
    }
    return true;
}

std::string SqlText(const SqlValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value)) return std::to_string(*real);
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return {};
}

}  // namespace larkserver
