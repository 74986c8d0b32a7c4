#include "app/commandline.h"

#include "app/batch.h"
#include "app/observation.h"
#include "platform/cp850.h"
#include "platform/platform.h"

#ifndef VORT_BUILD
#define VORT_BUILD "desconhecida"
#endif

namespace {
constexpr std::string_view Edition = "1.0";

CommandLine Wrong(std::string error) { return {CommandLine::Wrong, {}, std::move(error), {}}; }
}  // namespace

CommandLine ReadCommandLine(std::span<const std::string_view> arguments) {
    // --help and --version win wherever they stand, the first of them first, as GNU programs do.
    for (const std::string_view argument : arguments) {
        if (argument == "--help") return {CommandLine::Help, {}, {}, {}};
        if (argument == "--version") return {CommandLine::Version, {}, {}, {}};
    }
    CommandLine command;
    bool fileGiven = false;
    std::string_view batchOption;  // the first option that only the batch takes
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string_view argument = arguments[k];
        if (argument == "--batch" || argument.starts_with("--batch=")) {
            if (command.action == CommandLine::Batch)
                return Wrong(std::string("a opção --batch foi dada duas vezes"_cp850));
            command.action = CommandLine::Batch;
            if (argument.size() > 7) {
                command.file = argument.substr(8);
                fileGiven = true;
            }
        } else if (argument == "--decimal" || argument == "--decimal-comma") {
            (argument == "--decimal" ? command.batch.decimal : command.batch.decimalComma) = true;
            if (batchOption.empty()) batchOption = argument;
        } else if (argument == "--date" || argument.starts_with("--date=")) {
            if (batchOption.empty()) batchOption = "--date";
            std::string_view value;
            if (argument.size() > 6) value = argument.substr(7);
            else if (k + 1 < arguments.size()) value = arguments[++k];
            else return Wrong(std::string("a opção --date pede uma data (DD/MM/AAAA)"_cp850));
            const auto date = BatchDateFromText(value);
            if (!date) return Wrong(std::string("data inválida em --date: \""_cp850) + std::string(value) + "\"");
            if (!DateWithin(*date))
                return Wrong(std::string("data fora dos limites em --date: \""_cp850) + std::string(value) +
                             "\" (de 31/12/1989 a 30/12/2000)");
            command.batch.date = *date;
        } else if (argument.starts_with("-") && argument != "-") {
            return Wrong(std::string("opção não reconhecida \""_cp850) + std::string(argument) + "\"");
        } else if (command.action == CommandLine::Batch && !fileGiven) {
            command.file = argument;
            fileGiven = true;
        } else {
            return Wrong(std::string("operando não esperado \""_cp850) + std::string(argument) + "\"");
        }
    }
    if (!batchOption.empty() && command.action != CommandLine::Batch)
        return Wrong(std::string("a opção "_cp850) + std::string(batchOption) +
                     std::string(" só vale com --batch"_cp850));
    return command;
}

std::string_view HelpText() {
    return "Uso: vort\n"
           "  ou: vort --batch [OPÇÃO]... [ARQUIVO]\n"
           "Calcula a declinação magnética e sua variação anual em um ponto do Brasil,\n"
           "para datas entre 31/12/1989 e 30/12/2000. Sem opções, abre o programa de tela\n"
           "cheia (80 x 25); grava as observações em VORT.OUT e a tela (Ctrl-X) em VORT.SCR,\n"
           "no diretório atual.\n"
           "\n"
           "      --batch [ARQUIVO]  calcula muitos pontos de uma vez: lê as linhas de\n"
           "                           ARQUIVO (da entrada padrão quando ARQUIVO falta ou\n"
           "                           é -) e escreve os resultados na saída padrão\n"
           "      --decimal          com --batch: latitude e longitude em graus decimais\n"
           "                           (-22.9 ou -22,9 é 22°54' S)\n"
           "      --decimal-comma    com --batch: os graus decimais da saída com vírgula,\n"
           "                           para planilhas em português\n"
           "      --date DD/MM/AAAA  com --batch: a data das linhas que só trazem a posição\n"
           "      --help             mostra esta ajuda e sai\n"
           "      --version          mostra a edição e a compilação do programa e sai\n"
           "\n"
           "Cada linha traz latitude, longitude e data, separadas por \";\", por tabulação\n"
           "ou por espaços, com ou sem aspas. Latitude e longitude são lidas como no\n"
           "formulário: graus, minutos e segundos compactados GG.MMSS (ou graus decimais,\n"
           "com --decimal), com ponto ou vírgula decimal; a longitude é sempre oeste.\n"
           "A data é DD/MM/AAAA, DD/MM/AA ou AAAA-MM-DD. Uma primeira linha que dá nome\n"
           "às colunas (latitude ou lat, longitude, lon ou long, data ou date) diz onde\n"
           "estão os valores, e as outras colunas (um nome, um código) passam à saída\n"
           "(um cabeçalho separado por vírgulas faz ler o arquivo separado por vírgulas);\n"
           "sem ela, os campos depois da data passam à saída, no fim da linha. Linhas\n"
           "vazias, linhas que começam por # e uma primeira linha sem algarismos são\n"
           "ignoradas. A saída, separada por \";\", traz um cabeçalho e, por ponto, o\n"
           "número da linha, a latitude, a longitude, a data, a declinação e a variação\n"
           "anual em graus, minutos e segundos, e as duas em graus decimais. Uma linha\n"
           "recusada não dá saída: o erro padrão recebe \"linha N: \" e o motivo.\n"
           "\n"
           "Exemplo:\n"
           "  $ echo '-22,54;-43,12;15/03/1996' | vort --batch\n"
           "  linha;latitude;longitude;data;declinação;variação anual;declinação (graus);...\n"
           "  1;-22°54'00\";-43°12'00\";15/03/1996;-21°01'37\";-0°05'31\";-21.026884;-0.091901\n"
           "\n"
           "Estado de saída: 0 quando todos os pontos foram calculados, 1 quando alguma\n"
           "linha foi recusada, 2 em um erro de uso, quando a entrada não pode ser lida\n"
           "ou quando a saída não pode ser escrita.\n"
           "\n"
           "Mais informações: man vort\n"_cp850;
}

std::string VersionText() {
    return std::string("vort (VORT) edição "_cp850) + std::string(Edition) + std::string("\nCompilação: "_cp850) +
           std::string(VORT_BUILD) + "\n";
}

std::optional<int> RunCommandLine(std::span<const std::string_view> arguments) {
    const CommandLine command = ReadCommandLine(arguments);
    switch (command.action) {
        case CommandLine::Screen: return std::nullopt;
        case CommandLine::Help: return platform::StdoutWrite(HelpText()) == 0 ? 0 : 2;
        case CommandLine::Version: return platform::StdoutWrite(VersionText()) == 0 ? 0 : 2;
        case CommandLine::Batch: return RunBatch(command.file, command.batch);
        case CommandLine::Wrong: break;
    }
    platform::StderrWrite("vort: " + command.error +
                          std::string("\nTente \"vort --help\" para mais informações.\n"_cp850));
    return 2;
}
