#include "app/commandline.h"

#include "app/batch.h"
#include "app/mapcommand.h"
#include "platform/cp850.h"
#include "platform/platform.h"

#ifndef VORT_BUILD
#define VORT_BUILD "desconhecida"
#endif

namespace {
constexpr std::string_view Edition = "1.0";

CommandLine Wrong(std::string error) { return {CommandLine::Wrong, {}, std::move(error)}; }
}  // namespace

CommandLine ReadCommandLine(std::span<const std::string_view> arguments) {
    // --help and --version win wherever they stand, the first of them first, as GNU programs do.
    for (const std::string_view argument : arguments) {
        if (argument == "--help") return {CommandLine::Help, {}, {}};
        if (argument == "--version") return {CommandLine::Version, {}, {}};
    }
    if (AsksForMap(arguments)) return {CommandLine::Map, {}, {}};  // its own options, read by RunMap
    CommandLine command;
    bool fileGiven = false;
    for (const std::string_view argument : arguments) {
        if (argument == "--batch" || argument.starts_with("--batch=")) {
            if (command.action == CommandLine::Batch)
                return Wrong(std::string("a opção --batch foi dada duas vezes"_cp850));
            command.action = CommandLine::Batch;
            if (argument.size() > 7) {
                command.file = argument.substr(8);
                fileGiven = true;
            }
        } else if (argument.starts_with("-") && argument != "-") {
            return Wrong(std::string("opção não reconhecida \""_cp850) + std::string(argument) + "\"");
        } else if (command.action == CommandLine::Batch && !fileGiven) {
            command.file = argument;
            fileGiven = true;
        } else {
            return Wrong(std::string("operando não esperado \""_cp850) + std::string(argument) + "\"");
        }
    }
    return command;
}

std::string_view HelpText() {
    return "Uso: vort\n"
           "  ou: vort --batch [ARQUIVO]\n"
           "  ou: vort --map DATA --output ARQUIVO [--step GRAUS]\n"
           "Calcula a declinação magnética e sua variação anual em um ponto do Brasil,\n"
           "para datas entre 31/12/1989 e 30/12/2000. Sem opções, abre o programa de tela\n"
           "cheia (80 x 25); grava as observações em VORT.OUT e a tela (Ctrl-X) em VORT.SCR,\n"
           "no diretório atual.\n"
           "\n"
           "      --batch [ARQUIVO]  calcula muitos pontos de uma vez: lê as linhas de\n"
           "                           ARQUIVO (da entrada padrão quando ARQUIVO falta ou\n"
           "                           é -) e escreve os resultados na saída padrão\n"
           "      --map DATA         desenha o mapa da declinação na DATA (DD/MM/AAAA) sobre\n"
           "                           o retângulo do modelo: isogônicas, agônica e\n"
           "                           isopóricas sobre o contorno do Brasil e dos vizinhos\n"
           "      --output ARQUIVO   o arquivo do mapa; a extensão dá o formato: .svg,\n"
           "                           .png, .pdf ou .geojson (as linhas, para SIG)\n"
           "      --model regional   o modelo do mapa (o único, por ora)\n"
           "      --step GRAUS       graus entre as isogônicas do mapa (padrão 1)\n"
           "      --help             mostra esta ajuda e sai\n"
           "      --version          mostra a edição e a compilação do programa e sai\n"
           "\n"
           "Cada linha traz latitude, longitude e data, separadas por \";\", por tabulação\n"
           "ou por espaços. Latitude e longitude são lidas como no formulário: graus,\n"
           "minutos e segundos compactados GG.MMSS, com ponto ou vírgula decimal; a\n"
           "longitude é sempre oeste. A data é DD/MM/AAAA. Linhas vazias, linhas que\n"
           "começam por # e uma primeira linha sem algarismos (um cabeçalho) são ignoradas.\n"
           "A saída, separada por \";\", traz um cabeçalho e, por ponto, o número da linha,\n"
           "a latitude, a longitude, a data, a declinação e a variação anual em graus,\n"
           "minutos e segundos, e as duas em graus decimais. Uma linha recusada não dá\n"
           "saída: o erro padrão recebe \"linha N: \" e a mensagem do formulário.\n"
           "\n"
           "Exemplo:\n"
           "  $ echo '-22,54;-43,12;15/03/1996' | vort --batch\n"
           "  linha;latitude;longitude;data;declinação;variação anual;declinação (graus);...\n"
           "  1;-22°54'00\";-43°12'00\";15/03/1996;-21°01'37\";-0°05'31\";-21.0268...;-0.0919...\n"
           "\n"
           "Estado de saída: 0 quando todos os pontos foram calculados, 1 quando alguma\n"
           "linha foi recusada, 2 em um erro de uso ou quando a entrada não pode ser lida.\n"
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
        case CommandLine::Batch: return RunBatch(command.file);
        case CommandLine::Map: return RunMap(arguments);
        case CommandLine::Wrong: break;
    }
    platform::StderrWrite("vort: " + command.error +
                          std::string("\nTente \"vort --help\" para mais informações.\n"_cp850));
    return 2;
}
