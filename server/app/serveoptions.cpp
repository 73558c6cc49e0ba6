#include "server/app/serveoptions.h"

#include <charconv>
#include <limits>

namespace zrm::server::app {

namespace {

long long parseNumber(const std::string& option, const std::string& text, long long min, long long max) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        throw UsageError("A opção --" + option + " espera um número inteiro entre " + std::to_string(min) +
                         " e " + std::to_string(max) + ", não \"" + text + "\".");
    }
    return value;
}

}  // namespace

CommandDefinition serveCommandDefinition() {
    return {
        "serve",
        "Atende o módulo remoto do calendário em HTTP/1.1 (ou HTTPS) até receber SIGTERM ou SIGINT.",
        "",
        {{"db", "URL", "banco de dados: sqlite:ARQUIVO ou postgresql://usuário:senha@host:porta/banco"},
         {"listen", "HOST:PORTA", "endereço de escuta (padrão 127.0.0.1:7130; porta 0 escolhe uma livre)"},
         {"today", "AAAA-MM-DD", "fixa a data de hoje do servidor (testes e demonstrações)"},
         {"token-file", "ARQUIVO", "exige \"Authorization: Bearer <token>\" com o token da 1a linha"},
         {"threads", "N", "threads de rede (padrão: uma por núcleo)"},
         {"db-threads", "N",
          "threads que esperam pelo banco de dados (padrão: quatro por núcleo, no mínimo 4)"},
         {"max-body", "BYTES", "tamanho máximo do corpo de uma requisição (padrão 1048576)"},
         {"header-timeout", "SEGUNDOS", "prazo para receber o cabeçalho de uma requisição (padrão 10)"},
         {"idle-timeout", "SEGUNDOS", "prazo de uma conexão ociosa antes de ser fechada (padrão 60)"},
         {"tls-cert", "ARQUIVO", "atende HTTPS (TLS 1.2 ou posterior) com esta cadeia de certificados PEM"},
         {"tls-key", "ARQUIVO", "chave privada PEM do certificado de --tls-cert"},
         {"allow-insecure", "", "permite escutar em endereço não local sem token"}}};
}

void parseListenAddress(const std::string& text, std::string& host, std::uint16_t& port) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        throw UsageError("O endereço de escuta deve ter a forma HOST:PORTA, não \"" + text + "\".");
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    port = static_cast<std::uint16_t>(parseNumber("listen", text.substr(colon + 1), 0, 65535));
}

QDate parseDateOption(const std::string& option, const std::string& text) {
    const QDate date = QDate::fromString(QString::fromStdString(text), Qt::ISODate);
    if (!date.isValid() || text.size() != 10)
        throw UsageError("A opção --" + option + " espera uma data AAAA-MM-DD, não \"" + text + "\".");
    return date;
}

ServeOptions readServeOptions(const ParsedCommand& command) {
    ServeOptions options;
    options.dbUrl = QString::fromStdString(command.required("db"));
    parseListenAddress(command.value("listen").value_or("127.0.0.1:7130"), options.http.host,
                       options.http.port);
    if (const auto today = command.value("today"); today && !today->empty())
        options.today = parseDateOption("today", *today);
    if (const auto tokenFile = command.value("token-file"); tokenFile && !tokenFile->empty())
        options.token = BearerToken::fromFile(*tokenFile);
    if (const auto threads = command.value("threads"); threads && !threads->empty())
        options.http.threads = static_cast<int>(parseNumber("threads", *threads, 1, 1024));
    if (const auto threads = command.value("db-threads"); threads && !threads->empty())
        options.http.blockingThreads = static_cast<int>(parseNumber("db-threads", *threads, 1, 1024));
    if (const auto maxBody = command.value("max-body"); maxBody && !maxBody->empty())
        options.http.maxBodyBytes = static_cast<std::size_t>(parseNumber("max-body", *maxBody, 1, 1LL << 30));
    if (const auto seconds = command.value("header-timeout"); seconds && !seconds->empty())
        options.http.headerTimeout = std::chrono::seconds(parseNumber("header-timeout", *seconds, 1, 3600));
    if (const auto seconds = command.value("idle-timeout"); seconds && !seconds->empty())
        options.http.idleTimeout = std::chrono::seconds(parseNumber("idle-timeout", *seconds, 1, 86400));
    const std::string certificate = command.value("tls-cert").value_or("");
    const std::string key = command.value("tls-key").value_or("");
    if (certificate.empty() != key.empty())
        throw UsageError("As opções --tls-cert e --tls-key vão juntas: informe o certificado e a sua chave.");
    options.http.tlsCertificateFile = certificate;
    options.http.tlsKeyFile = key;
    options.http.loopbackOnly = !options.token.isSet() && !command.flag("allow-insecure");
    return options;
}

}  // namespace zrm::server::app
