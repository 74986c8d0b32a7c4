/*
 * Turns the arguments into one CommandLine value and then acts on it. ReadCommandLine decides what
 * was asked and gathers the settings, and RunCommandLine switches on the action, printing a text,
 * handing over to the batch or the map, or letting the full-screen program go on. A usage error
 * travels inside the value as the Wrong action with its message, so it is printed in one place.
 * The full-screen program's model leaves through the form parameter, after LoadFormModel has made
 * sure its coefficients can be read.
 */
#include "app/commandline.h"

#include <charconv>

#include "app/mapcommand.h"
#include "app/options.h"
#include "batch/batch.h"
#include "core/igrf.h"
#include "core/observation.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {
// Heights above the ellipsoid the batch takes, in metres: from below the lowest ground to well
// above the ionosphere, where the reference field still describes the Earth's own field.
constexpr double AltitudeMin = -1000, AltitudeMax = 1000000;

// Builds a fresh value with the message in its last member. Returning it drops whatever settings
// had been read up to the fault, so a half-read command never reaches RunCommandLine.
CommandLine Wrong(std::string error) { return {CommandLine::Wrong, {}, {}, {}, std::move(error)}; }

// The full-screen program's model: the reference field's coefficients are read before the screen
// opens, so that a program that cannot compute says so on the terminal it was started from. A
// failure is told on standard error; false then.
bool LoadFormModel(const FormModel& form) {
    // Only the reference field has coefficients to load here, so any other model is ready at once
    // and needs no installed file.
    if (form.kind != FormModel::Igrf) return true;
    const IgrfLoad field = LoadInstalledIgrf();
    if (field.Loaded()) return true;
    // Two kinds of failure share this message: a nonzero error is the system's and gives its text,
    // while zero means the file was read but a line of it was not understood, and that line's
    // number is told. The path is converted from the locale because the text around it is in code
    // page 850.
    platform::StderrWrite("vort: " + platform::TextFromLocale(field.path) + ": " +
                          (field.error != 0 ? platform::SystemErrorText(field.error)
                                            : "linha " + std::to_string(field.line) +
                                                  std::string(": não é um arquivo de coeficientes"_cp850)) +
                          "\n");
    // RunCommandLine turns this into exit status 2 and the screen is not opened.
    return false;
}

}  // namespace

// Works in two stages. The loop reads each option and refuses what is wrong by itself; the checks
// after it compare options with one another. They have to wait because options may come in any
// order: "--decimal --batch" is as good as "--batch --decimal".
CommandLine ReadCommandLine(std::span<const std::string_view> arguments) {
    // --help and --version win wherever they stand, the first of them first, as GNU programs do.
    for (const std::string_view argument : arguments) {
        // The whole line is searched before anything is parsed, so an unknown option or a bad
        // value elsewhere does not stand in the way: "--bogus --help" still gives the help.
        if (argument == "--help") return {CommandLine::Help, {}, {}, {}, {}};
        if (argument == "--version") return {CommandLine::Version, {}, {}, {}, {}};
    }
    // This must come before the loop, which does not know the map's --output and --step and would
    // refuse them as unrecognised.
    if (AsksForMap(arguments)) return {CommandLine::Map, {}, {}, {}, {}};  // its own options, read by RunMap
    CommandLine command;
    // A reference, so the settings stored below land in the command that is returned.
    BatchSettings& batch = command.batch;
    // These flags record that something was given, which the stored values cannot tell:
    // "--altitude 0" leaves a plain zero but must still be refused with the regional model.
    bool fileGiven = false, modelGiven = false, altitudeGiven = false;
    std::string_view batchOption;  // the first option that only the batch takes
    std::string_view dateGiven;    // the text of --date, checked once the model is known
    // Counted by index because OptionValue is handed i: when the value is a separate argument, as
    // in "--model igrf", it has to be stepped over, or "igrf" would come round again as an
    // operand.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Set afresh for each argument. An option that lacks its value still enters its own
        // branch, which then looks at this flag to word the refusal.
        bool missing = false;
        if (argument == "--batch" || argument.starts_with("--batch=")) {
            // The action doubles as the mark that --batch has been seen, since nothing else in the
            // loop sets it.
            if (command.action == CommandLine::Batch)
                return Wrong(std::string("a opção --batch foi dada duas vezes"_cp850));
            command.action = CommandLine::Batch;
            // "--batch" has 7 characters and "--batch=" has 8, so "--batch=pontos.csv" gives the
            // name "pontos.csv". A bare "--batch=" gives an empty name that still counts as given,
            // and a later operand is then refused.
            if (argument.size() > 7) {
                command.file = argument.substr(8);
                fileGiven = true;
            }
        } else if (argument == "--decimal" || argument == "--decimal-comma") {
            (argument == "--decimal" ? batch.decimal : batch.decimalComma) = true;
            // Kept rather than refused here, because --batch may still follow. Only the first such
            // option is kept, and it is the one the refusal names.
            if (batchOption.empty()) batchOption = argument;
        } else if (const auto date = OptionValue(arguments, i, "--date", missing)) {
            if (missing) return Wrong(std::string("a opção --date pede uma data (DD/MM/AAAA)"_cp850));
            if (batchOption.empty()) batchOption = "--date";
            const auto value = BatchDateFromText(*date);
            if (!value) return Wrong(std::string("data inválida em --date: "_cp850) + QuotedArgument(*date));
            batch.date = *value;
            // The text is kept beside the parsed date so that a later refusal can quote it as it
            // was typed.
            dateGiven = *date;
        } else if (const auto model = OptionValue(arguments, i, "--model", missing)) {
            if (missing) return Wrong(std::string("a opção --model pede regional, igrf ou both"_cp850));
            if (modelGiven) return Wrong(std::string("a opção --model foi dada duas vezes"_cp850));
            modelGiven = true;
            if (*model == "regional") batch.model.kind = BatchModel::Regional;
            else if (*model == "igrf") batch.model.kind = BatchModel::Igrf;
            else if (*model == "both") batch.model.kind = BatchModel::Both;
            else
                return Wrong(std::string("modelo desconhecido "_cp850) + QuotedArgument(*model) +
                             " (regional, igrf ou both)");
        } else if (const auto altitude = OptionValue(arguments, i, "--altitude", missing)) {
            if (altitudeGiven) return Wrong(std::string("a opção --altitude foi dada duas vezes"_cp850));
            altitudeGiven = true;
            // A missing value and an unreadable number both become an empty result and share one
            // refusal. The limits themselves are accepted: 1000000 passes and 1000001 does not.
            const auto metres = missing ? std::nullopt : ReadNumber(*altitude);
            if (!metres || *metres < AltitudeMin || *metres > AltitudeMax)
                return Wrong(std::string("altitude inválida "_cp850) + QuotedArgument(*altitude) +
                             std::string(" (metros, de -1000 a 1000000)"_cp850));
            batch.model.altitudeMetres = *metres;
        } else if (const auto jobs = OptionValue(arguments, i, "--jobs", missing)) {
            if (batchOption.empty()) batchOption = "--jobs";
            const auto count = missing ? std::nullopt : JobsFromText(*jobs);
            if (!count) return Wrong(JobsRefusal(*jobs));
            batch.jobs = *count;
        } else if (argument.starts_with("-") && argument != "-") {
            // A lone "-" is let through to the next branch, where it can be the batch's file.
            return Wrong(std::string("opção não reconhecida "_cp850) + QuotedArgument(argument));
        } else if (command.action == CommandLine::Batch && !fileGiven) {
            // An operand counts as the file only after --batch: "--batch pontos.csv" is accepted,
            // "pontos.csv --batch" is refused at its first word.
            command.file = argument;
            fileGiven = true;
        } else {
            return Wrong(std::string("operando não esperado "_cp850) + QuotedArgument(argument));
        }
    }
    // --model and --altitude choose the full-screen program's model as well, of one model only.
    if (!batchOption.empty() && command.action != CommandLine::Batch)
        return Wrong(std::string("a opção "_cp850) + std::string(batchOption) +
                     std::string(" só vale com --batch"_cp850));
    if (command.action != CommandLine::Batch && batch.model.kind == BatchModel::Both)
        return Wrong(std::string("a opção --model both só vale com --batch"_cp850));
    // Checked after the loop, so "--altitude 500 --model igrf" is accepted, while "--altitude 500"
    // alone is refused because the model is still the regional one.
    if (altitudeGiven && batch.model.kind == BatchModel::Regional)
        return Wrong(std::string("a opção --altitude só vale com --model igrf ou --model both"_cp850));
    // Skipped without --date, when batch.date holds nothing the user chose. By the periods in
    // HelpText, 15/03/1962 passes with igrf and is refused with regional.
    if (!dateGiven.empty() && !BatchDateWithin(batch.date, batch.model))
        return Wrong(std::string("data fora dos limites em --date: "_cp850) + QuotedArgument(dateGiven));
    // A count still at zero is filled in only now, so --jobs has its effect wherever it stands.
    if (batch.jobs == 0) batch.jobs = platform::AvailableProcessors();
    // The full-screen program keeps its default model unless igrf was chosen; "both" without
    // --batch has been refused above. A batch may set this too, but RunCommandLine reads it only
    // for the screen.
    if (batch.model.kind == BatchModel::Igrf) command.form = {FormModel::Igrf, batch.model.altitudeMetres};
    return command;
}

// Adjacent literals are joined before the suffix applies, so the one at the end converts the whole
// text. The limits of --altitude are spelled out here and in its refusal, and must change together
// with AltitudeMin and AltitudeMax.
std::string_view HelpText() {
    return "Uso: vort\n"
           "  ou: vort --model igrf [--altitude METROS]\n"
           "  ou: vort --batch [OPÇÃO]... [ARQUIVO]\n"
           "  ou: vort --map DATA --output ARQUIVO [--model MODELO] [--step GRAUS]\n"
           "Calcula a declinação magnética e sua variação anual em um ponto do Brasil,\n"
           "para datas entre 31/12/1989 e 30/12/2000. Sem opções, abre o programa de tela\n"
           "cheia (80 x 25); grava as observações em VORT.OUT e a tela (Ctrl-X) em VORT.SCR,\n"
           "no diretório atual. Com --model igrf, o mesmo programa calcula com o IGRF-14,\n"
           "para datas entre 01/01/1900 e 31/12/2029.\n"
           "\n"
           "      --batch [ARQUIVO]  calcula muitos pontos de uma vez: lê as linhas de\n"
           "                           ARQUIVO (da entrada padrão quando ARQUIVO falta ou\n"
           "                           é -) e escreve os resultados na saída padrão\n"
           "      --decimal          com --batch: latitude e longitude em graus decimais\n"
           "                           (-22.9 ou -22,9 é 22°54' S)\n"
           "      --decimal-comma    com --batch: os graus decimais da saída com vírgula,\n"
           "                           para planilhas em português\n"
           "      --date DD/MM/AAAA  com --batch: a data das linhas que só trazem a posição\n"
           "      --model MODELO     com --batch, o modelo dos resultados: regional (o\n"
           "                           padrão), igrf ou both (os dois e a diferença,\n"
           "                           regional menos IGRF); sem --batch, o do programa\n"
           "                           de tela cheia: regional ou igrf\n"
           "      --altitude METROS  com --model igrf ou both, a altura sobre o\n"
           "                           elipsoide WGS84, de -1000 a 1000000 (padrão 0)\n"
           "      --map DATA         desenha o mapa da declinação na DATA (DD/MM/AAAA) sobre\n"
           "                           o retângulo do modelo: isogônicas, agônica e\n"
           "                           isopóricas sobre o contorno do Brasil e dos vizinhos\n"
           "      --output ARQUIVO   o arquivo do mapa; a extensão dá o formato: .svg,\n"
           "                           .png, .pdf ou .geojson (as linhas, para SIG)\n"
           "      --step GRAUS       graus entre as isogônicas do mapa (padrão 1); com\n"
           "                           --map, --model é regional (o padrão) ou igrf\n"
           "      --jobs N           com --batch: N tarefas leem as linhas ao mesmo tempo;\n"
           "                           com --map, calculam a grade do mapa (padrão: os\n"
           "                           processadores disponíveis)\n"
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
           "Os modelos: o regional, o modelo polinomial do Brasil, vale de 31/12/1989 a\n"
           "30/12/2000 e difere do IGRF em cerca de 10,6' (RMS), no máximo cerca de 30',\n"
           "no noroeste da Amazônia. O IGRF-14, o campo geomagnético de referência\n"
           "internacional, vale de 01/01/1900 a 31/12/2029 e sua declinação é\n"
           "tipicamente boa a cerca de 30'. Com --model both, uma data fora do período\n"
           "regional dá as colunas do IGRF, e as regionais dizem \"fora do período\".\n"
           "\n"
           "Rumo magnético de 45°00' em uma escritura de 1962, trazido a 2026:\n"
           "  $ printf '%s\\n' '-22,54;-43,12;15/03/1962' '-22,54;-43,12;15/03/2026' |\n"
           "      vort --batch --model igrf\n"
           "  1;-22°54'00\";-43°12'00\";15/03/1962;-16°47'14\";-0°07'42\";...\n"
           "  2;-22°54'00\";-43°12'00\";15/03/2026;-23°00'08\";-0°01'31\";...\n"
           "  rumo verdadeiro: 45°00' - 16°47'14\" = 28°12'46\"\n"
           "  rumo magnético em 2026: 28°12'46\" + 23°00'08\" = 51°12'54\"\n"
           "\n"
           "Estado de saída: 0 quando todos os pontos foram calculados, 1 quando alguma\n"
           "linha foi recusada, 2 em um erro de uso, quando a entrada não pode ser lida,\n"
           "quando a saída não pode ser escrita ou quando os coeficientes do IGRF não\n"
           "podem ser lidos.\n"
           "\n"
           "Mais informações: man vort\n"_cp850;
}

// The three macros must expand to string literals, since they are joined with their neighbours at
// compile time.
std::string VersionText() {
    // The same form as vort-installer --version.
    return std::string("vort (VORT) " VORT_VERSION "\nEdição " VORT_EDITION "\nCompilação: " VORT_BUILD "\n"_cp850);
}

// An empty result tells the caller to go on and open the screen; a number is the exit status to
// end with. The form is written only in the first case or when its coefficients fail to load.
std::optional<int> RunCommandLine(std::span<const std::string_view> arguments, FormModel& form) {
    const CommandLine command = ReadCommandLine(arguments);
    switch (command.action) {
        case CommandLine::Screen:
            form = command.form;
            if (!LoadFormModel(form)) return 2;
            return std::nullopt;
        // StdoutWrite gives zero on success, so help that could not be written ends with status 2,
        // as a failed batch output does.
        case CommandLine::Help: return platform::StdoutWrite(HelpText()) == 0 ? 0 : 2;
        case CommandLine::Version: return platform::StdoutWrite(VersionText()) == 0 ? 0 : 2;
        case CommandLine::Batch: return RunBatch(command.file, command.batch);
        // The map gets the arguments as they came, because ReadCommandLine stopped before parsing
        // them.
        case CommandLine::Map: return RunMap(arguments);
        case CommandLine::Wrong: break;
    }
    // Reached only by Wrong, as every other action returns from the switch.
    platform::StderrWrite("vort: " + command.error +
                          std::string("\nTente \"vort --help\" para mais informações.\n"_cp850));
    return 2;
}
