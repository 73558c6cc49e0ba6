#include "server/app/commands.h"

#include "server/admin/adminmodule.h"
#include "server/app/serveoptions.h"
#include "server/calendar/calendarmodule.h"
#include "server/datafile/datafile.h"
#include "server/http/frontrouter.h"
#include "server/http/httpserver.h"
#include "server/http/metrics.h"
#include "server/http/requestlog.h"
#include "server/rpc/moduleregistry.h"
#include "server/storage/database.h"
#include "server/web/calendarpages.h"

#include <QDate>

#include <cstdio>
#include <exception>
#include <iostream>

namespace zrm::server::app {

namespace {

const OptionDefinition DbOption{
    "db", "URL", "banco de dados: sqlite:ARQUIVO ou postgresql://usuário:senha@host:porta/banco"};

int serve(const ParsedCommand& command) {
    ServeOptions options = readServeOptions(command);
    const ServerClock clock = options.today.isValid() ? ServerClock(options.today) : ServerClock();
    // The modules and the pages share one database and its pool of connections.
    const std::shared_ptr<Database> database = Database::open(options.dbUrl);
    ModuleRegistry registry;
    registry.add(makeCalendarModule(database, clock));
    registry.add(makeAdminModule(database, clock));
    Metrics metrics;
    RequestLog log;
    FrontRouter router(registry, options.token, metrics, log);
    CalendarPages calendarPages(database, clock);
    router.addPages(calendarPages);
    HttpServer server(options.http, router);
    // Signals are taken over before the address is announced: whoever reads the line may stop the
    // server at once.
    server.stopOnSignals();
    server.listen();
    std::cout << "listening on " << server.boundAddress() << std::endl;
    server.run();
    log.note("servidor encerrado");
    return 0;
}

int importFile(const ParsedCommand& command) {
    const QString path = QString::fromStdString(command.operands().front());
    importDataFile(QString::fromStdString(command.required("db")), path, command.flag("replace"));
    std::cerr << "Arquivo " << path.toStdString() << " importado.\n";
    return 0;
}

int exportFile(const ParsedCommand& command) {
    const QString path = QString::fromStdString(command.operands().front());
    exportDataFile(QString::fromStdString(command.required("db")), path);
    std::cerr << "Dados exportados para " << path.toStdString() << ".\n";
    return 0;
}

int demo(const ParsedCommand& command) {
    const auto today = command.value("today");
    const QDate date = today && !today->empty() ? parseDateOption("today", *today) : QDate::currentDate();
    loadDemo(QString::fromStdString(command.required("db")), date.year());
    std::cerr << "Dados de demonstração de " << date.year() << " carregados.\n";
    return 0;
}

}  // namespace

const std::vector<CommandDefinition>& commandDefinitions() {
    static const std::vector<CommandDefinition> definitions = {
        serveCommandDefinition(),
        {"import",
         "Carrega um arquivo de dados (JSON) no banco, numa única transação.",
         "ARQUIVO",
         {DbOption,
          {"replace", "", "substitui tudo o que o banco já tem (sem ela, um banco com dados é recusado)"}}},
        {"export", "Grava tudo o que o banco tem num arquivo de dados (JSON).", "ARQUIVO", {DbOption}},
        {"demo",
         "Cria o esquema e carrega os dados de demonstração (banco vazio).",
         "",
         {DbOption, {"today", "AAAA-MM-DD", "data de referência do ano corrente dos dados (padrão: hoje)"}}},
    };
    return definitions;
}

int runCommand(const std::string& name, const ParsedCommand& command) {
    try {
        if (name == "serve")
            return serve(command);
        if (name == "import")
            return importFile(command);
        if (name == "export")
            return exportFile(command);
        if (name == "demo")
            return demo(command);
        throw UsageError("Comando desconhecido: " + name + ".");
    } catch (const UsageError&) {
        throw;
    } catch (const std::exception& error) {
        // Store, data file, token and address failures all carry a sentence for the administrator.
        std::cerr << "zrm-appserver " << name << ": " << error.what() << "\n";
        return 1;
    }
}

}  // namespace zrm::server::app
