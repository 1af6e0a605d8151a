#include "server/core/DataStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace larkserver {

DataStore::~DataStore() {
    Close();
}

namespace {

// Texts beyond this many are prepared for one run: a caller making texts of
// its own (a list of values) cannot grow the cache without end.
constexpr std::size_t kKeptStatements = 512;
// About 16 MiB of log (pages of 4 KiB); a log reset is cut back to 64 MiB.
constexpr int kRestartFrames = 4096;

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

void DataStore::Close() {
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
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (const auto& [sql, statement] : m_statements) sqlite3_finalize(statement);
    m_statements.clear();
    if (m_db != nullptr) sqlite3_close(m_db);
    m_db = nullptr;
}

bool DataStore::StartCheckpoints(int periodMillis, std::string& error) {
    if (m_db == nullptr || m_checkpointer.joinable()) {
        error = "no data file open, or its checkpoints already run";
        return false;
    }
    if (!OpenConnection(m_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, 1000, m_checkpointDb, error))
        return false;
    sqlite3_exec(m_checkpointDb, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (!ExecScript("PRAGMA wal_autocheckpoint=0; PRAGMA journal_size_limit=67108864;", error))
            return false;
    }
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

sqlite3_stmt* DataStore::Prepared(const std::string& sql, std::string& error) {
    const auto found = m_statements.find(sql);
    if (found != m_statements.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    const bool keep = m_statements.size() < kKeptStatements;
    if (sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()),
                           keep ? SQLITE_PREPARE_PERSISTENT : 0, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(m_db);
        sqlite3_finalize(statement);
        return nullptr;
    }
    if (keep) m_statements.emplace(sql, statement);
    return statement;
}

bool DataStore::ExecScript(const std::string& sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message != nullptr ? message : sqlite3_errmsg(m_db);
    sqlite3_free(message);
    return false;
}

bool DataStore::Open(const std::string& path, const std::vector<SchemaStep>& steps, std::string& error) {
    Close();
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_path = path;
    if (!OpenConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, 5000, m_db,
                        error))
        return false;
    if (!ExecScript(
            // NORMAL: in WAL mode a commit no longer waits for the disk, only a
            // checkpoint does; the data stays whole after a crash of the
            // server, and a start (one commit per schema step) stays quick on
            // a busy disk.
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
            "CREATE TABLE IF NOT EXISTS schema_steps(number INTEGER PRIMARY KEY, name TEXT NOT NULL);",
            error))
        return false;

    std::vector<SchemaStep> ordered = steps;
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.number < b.number; });
    for (const SchemaStep& step : ordered) {
        sqlite3_stmt* seen = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT 1 FROM schema_steps WHERE number = ?1", -1, &seen, nullptr);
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
        sqlite3_prepare_v2(m_db, "INSERT INTO schema_steps(number, name) VALUES (?1, ?2)", -1, &record,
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
    return true;
}

bool DataStore::OpenReadOnly(const std::string& path, std::string& error) {
    Close();
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return OpenConnection(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, 5000, m_db, error);
}

bool DataStore::Run(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
                    std::string& error) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_db == nullptr) {
        error = "no data file open";
        return false;
    }
    sqlite3_stmt* statement = Prepared(sql, error);
    if (statement == nullptr) return false;
    const bool kept = m_statements.count(sql) != 0;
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
    if (!ok) error = sqlite3_errmsg(m_db);
    if (kept) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    } else {
        sqlite3_finalize(statement);
    }
    return ok;
}

bool DataStore::Transaction(const std::function<bool(std::string& error)>& work, std::string& error) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!Run("BEGIN IMMEDIATE", {}, nullptr, error)) return false;
    if (work(error) && Run("COMMIT", {}, nullptr, error)) return true;
    std::string ignored;
    Run("ROLLBACK", {}, nullptr, ignored);
    return false;
}

std::string SqlText(const SqlValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value)) return std::to_string(*real);
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return {};
}

}  // namespace larkserver
