#include "server/storage/database.h"

#include "server/storage/postgresqlconnection.h"
#include "server/storage/schema.h"
#include "server/storage/sqliteconnection.h"
#include "server/storage/storeerror.h"

namespace zrm::server {

namespace {

// Idle connections beyond this many are closed rather than kept.
constexpr size_t MaxIdleConnections = 64;

}  // namespace

ConnectionLease::~ConnectionLease() {
    if (m_connection)
        m_database->release(std::move(m_connection));
}

std::shared_ptr<Database> Database::open(const QString& url) {
    std::shared_ptr<Database> database;
    if (url.startsWith(QLatin1String("sqlite:"))) {
        const QString path = url.mid(7);
        if (path.isEmpty())
            throw BadRequest(
                QStringLiteral("O endereço do banco SQLite não informa o arquivo (sqlite:CAMINHO)."));
        database.reset(new Database(sql::Dialect::Sqlite,
                                    [path] { return std::make_unique<sql::SqliteConnection>(path); }));
    } else if (url.startsWith(QLatin1String("postgresql://")) ||
               url.startsWith(QLatin1String("postgres://"))) {
        database.reset(new Database(sql::Dialect::Postgresql,
                                    [url] { return std::make_unique<sql::PostgresqlConnection>(url); }));
    } else {
        throw BadRequest(
            QStringLiteral("Endereço de banco de dados não reconhecido: use \"sqlite:CAMINHO\" "
                           "ou \"postgresql://usuario:senha@servidor:porta/banco\"."));
    }
    ConnectionLease connection = database->acquire();
    migrateSchema(*connection);
    return database;
}

ConnectionLease Database::acquire() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            std::unique_ptr<sql::Connection> connection = std::move(m_idle.back());
            m_idle.pop_back();
            return ConnectionLease(this, std::move(connection));
        }
    }
    return ConnectionLease(this, m_factory());
}

void Database::release(std::unique_ptr<sql::Connection> connection) {
    if (connection->isBroken())
        return;
    std::lock_guard lock(m_mutex);
    if (m_idle.size() < MaxIdleConnections)
        m_idle.push_back(std::move(connection));
}

}  // namespace zrm::server
