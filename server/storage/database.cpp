#include "server/storage/database.h"

#include "server/storage/postgresqlconnection.h"
#include "server/storage/schema.h"
#include "server/storage/sqliteconnection.h"
#include "server/storage/storeerror.h"
#include "server/storage/walcheckpointer.h"

namespace zrm::server {

namespace {

// Idle connections beyond this many are closed rather than kept.
constexpr size_t MaxIdleConnections = 64;

}  // namespace

ConnectionLease::~ConnectionLease() {
    if (m_connection)
        m_database->release(std::move(m_connection));
}

std::shared_ptr<Database> Database::open(const QString& url, ConnectionWrapper wrap) {
    if (!wrap)
        wrap = [](std::unique_ptr<sql::Connection> connection) { return connection; };
    std::shared_ptr<Database> database;
    if (url.startsWith(QLatin1String("sqlite:"))) {
        const QString path = url.mid(7);
        if (path.isEmpty())
            throw BadRequest(
                QStringLiteral("O endereço do banco SQLite não informa o arquivo (sqlite:CAMINHO)."));
        database.reset(new Database(sql::Dialect::Sqlite, [path, wrap] {
            auto connection = std::make_unique<sql::SqliteConnection>(path);
            // The checkpointer's thread copies the log back; no save waits for it.
            connection->executeScript("PRAGMA wal_autocheckpoint=0");
            return wrap(std::move(connection));
        }));
    } else if (url.startsWith(QLatin1String("postgresql://")) ||
               url.startsWith(QLatin1String("postgres://"))) {
        database.reset(new Database(sql::Dialect::Postgresql, [url, wrap] {
            return wrap(std::make_unique<sql::PostgresqlConnection>(url));
        }));
    } else {
        throw BadRequest(
            QStringLiteral("Endereço de banco de dados não reconhecido: use \"sqlite:CAMINHO\" "
                           "ou \"postgresql://usuario:senha@servidor:porta/banco\"."));
    }
    {
        ConnectionLease connection = database->acquire();
        migrateSchema(*connection);
    }
    if (database->m_dialect == sql::Dialect::Sqlite) {
        database->m_checkpointer = std::make_unique<WalCheckpointer>(
            [path = url.mid(7)] { return std::make_unique<sql::SqliteConnection>(path); });
    }
    return database;
}

Database::~Database() = default;

bool Database::answers() {
    try {
        ConnectionLease connection = acquire();
        bool answered = false;
        connection->select("SELECT 1", {}, [&](const sql::RowView&) { answered = true; });
        return answered;
    } catch (const StoreError&) {
        return false;
    }
}

ConnectionLease Database::acquire() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            std::unique_ptr<sql::Connection> connection = std::move(m_idle.back());
            m_idle.pop_back();
            return {this, std::move(connection)};
        }
    }
    return {this, m_factory()};
}

std::unique_lock<std::mutex> Database::writeTurn() {
    if (m_dialect == sql::Dialect::Sqlite)
        return std::unique_lock(m_writeMutex);
    return {};
}

std::optional<qint64> Database::changeCounterAtOnce() {
    if (m_dialect != sql::Dialect::Sqlite)
        return std::nullopt;
    try {
        std::lock_guard lock(m_watchMutex);
        if (!m_watch || m_watch->isBroken()) {
            m_watch = m_factory();
            ++m_watchEpoch;
        }
        // Changes whenever another connection, in this process or another, has committed.
        qint64 counter = 0;
        m_watch->select("PRAGMA data_version", {},
                        [&](const sql::RowView& row) { counter = row.integer(0); });
        return (m_watchEpoch << 40) + counter;
    } catch (...) {
        return std::nullopt;
    }
}

void Database::release(std::unique_ptr<sql::Connection> connection) {
    if (connection->isBroken())
        return;
    std::lock_guard lock(m_mutex);
    if (m_idle.size() < MaxIdleConnections)
        m_idle.push_back(std::move(connection));
}

}  // namespace zrm::server
