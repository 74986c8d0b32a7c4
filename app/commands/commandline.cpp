/*
 * Turns the program's arguments into one CommandLine value and runs the command it describes.
 * ReadCommandLine looks for --help and --version first, then gives the arguments to ReadOptions
 * with the Options table, whose rows name the small readers that store a value in the line or
 * refuse it. The readers judge one value at a time. What depends on several options waits for
 * Settled, which runs after the last argument, so options may come in either order. Settled also
 * copies values shared between commands, such as --decimal, --to and --crs, into the settings of
 * the command chosen. RunCommandLine acts on the result and turns a refusal into a message on
 * standard error with status 2.
 */
#include "app/commands/commandline.h"

#include <array>

#include "app/commands/mapcommand.h"
#include "app/commands/options.h"
#include "batch/batch.h"
#include "batch/batchencoding.h"
#include "core/dateforms.h"
#include "core/deeddate.h"
#include "core/observation.h"
#include "platform/cp850.h"
#include "platform/platform.h"

namespace {

// Degrees between the map's isogonic lines.
constexpr double StepMin = 0.1, StepMax = 10;

// The pieces join into one literal, and the suffix after the last piece applies to the whole text,
// so the accents reach HelpText in code page 850. The options are written out by hand here, not
// built from the Options table: a new or changed row there needs its lines here too.
constexpr std::string_view Help =
    "Uso: vort\n"
    "  ou: vort --model igrf [--altitude METROS]\n"
    "  ou: vort --batch [OPÇÃO]... [ARQUIVO]\n"
    "  ou: vort --map DATA --output ARQUIVO [--model MODELO] [--step GRAUS]\n"
    "          [--paper FOLHA]\n"
    "  ou: vort --bearing RUMO --from DATA [--to DATA] --lat LAT --lon LON\n"
    "  ou: vort --bearing RUMO --from DATA [--to DATA] --crs SISTEMA --east E\n"
    "          --north N\n"
    "Calcula a declinação magnética e sua variação anual em um ponto do Brasil,\n"
    "para datas entre 31/12/1989 e 30/12/2000. Sem opções, abre o programa de tela\n"
    "cheia (80 x 25); grava as observações em VORT.OUT e a tela (Ctrl-X) em\n"
    "VORT.SCR, no diretório atual. Com --model igrf, o mesmo programa calcula com\n"
    "o IGRF-14, para datas entre 01/01/1900 e 31/12/2029.\n"
    "\n"
    "      --batch [ARQUIVO]  calcula muitos pontos de uma vez: lê as linhas de\n"
    "                           ARQUIVO (da entrada padrão quando ARQUIVO falta ou\n"
    "                           é -) e escreve os resultados na saída padrão\n"
    "      --decimal          com --batch ou --bearing: latitude e longitude em\n"
    "                           graus decimais (-22.9 ou -22,9 é 22°54' S)\n"
    "      --decimal-comma    com --batch: os graus decimais da saída com vírgula,\n"
    "                           para planilhas em português\n"
    "      --date DATA        com --batch: a data das linhas que só trazem a posição\n"
    "                           (DD/MM/AAAA, DD/MM/AA, AAAA-MM-DD ou AAAA/MM/DD)\n"
    "      --encoding NOME    com --batch: o conjunto de caracteres do arquivo, um\n"
    "                           nome do iconv (cp1252, latin1, cp850, utf-8); sem\n"
    "                           ela, um arquivo que não é UTF-8 é lido como\n"
    "                           Windows-1252 ou, o de DOS, como página de código 850\n"
    "      --model MODELO     com --batch, o modelo dos resultados: regional (o\n"
    "                           padrão), igrf ou both (os dois e a diferença,\n"
    "                           regional menos IGRF); sem --batch, o do programa\n"
    "                           de tela cheia: regional ou igrf; com --bearing,\n"
    "                           igrf (o padrão) ou regional\n"
    "      --altitude METROS  com --model igrf ou both, a altura sobre o\n"
    "                           elipsoide WGS84, de -1000 a 1000000 (padrão 0)\n"
    "      --crs SISTEMA      com --batch ou --bearing: o sistema de coordenadas das\n"
    "                           posições, um que o PROJ conheça (EPSG:31983) ou\n"
    "                           utm 23S (SIRGAS 2000 / UTM, fusos 18S a 25S);\n"
    "                           projetado, as linhas dão E e N e a saída soma a\n"
    "                           convergência e a declinação de quadrícula\n"
    "      --grid SISTEMA     com --batch: a quadrícula (o sistema projetado da\n"
    "                           planta) da convergência e da declinação de\n"
    "                           quadrícula de posições em latitude e longitude\n"
    "      --bearing RUMO     traz um rumo magnético de uma escritura à data de\n"
    "                           hoje: N 35°30' E, S 62°15' O, 35°30' NE ou o\n"
    "                           azimute 242°15'30\" (ou 242.1530)\n"
    "      --from DATA        com --bearing: a data do rumo; também MM/AAAA ou\n"
    "                           AAAA, tomadas no meio do mês ou do ano\n"
    "      --to DATA          com --bearing, ou --batch com coluna rumo: a data a\n"
    "                           que se traz o rumo (padrão: hoje)\n"
    "      --lat LAT          com --bearing: a latitude, GG.MMSS como no formulário\n"
    "      --lon LON          com --bearing: a longitude, sempre oeste\n"
    "      --east E           com --bearing e um --crs projetado: o E da posição,\n"
    "      --north N            e o N, em metros; o rumo é então de quadrícula,\n"
    "                           o da planta, e a convergência o leva ao verdadeiro\n"
    "      --elements         com --model igrf, os outros elementos do campo, cada\n"
    "                           um com sua variação anual: as componentes norte,\n"
    "                           leste e vertical, as intensidades horizontal e total\n"
    "                           (nT) e a inclinação\n"
    "      --map DATA         desenha o mapa da declinação na DATA (como --date)\n"
    "                           sobre o retângulo do modelo: isogônicas, agônica e\n"
    "                           isopóricas sobre o contorno do Brasil e dos vizinhos\n"
    "      --output ARQUIVO   o arquivo do mapa; a extensão dá o formato: .svg,\n"
    "                           .png, .pdf ou .geojson (as linhas, para SIG)\n"
    "      --step GRAUS       graus entre as isogônicas do mapa (padrão 1); com\n"
    "                           --map, --model é regional (o padrão) ou igrf\n"
    "      --paper FOLHA      a folha do mapa em .svg, .png e .pdf: A4 (o padrão)\n"
    "                           ou A3, em pé ou deitada como o mapa couber maior\n"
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
    "A data é DD/MM/AAAA, DD/MM/AA (30 a 99 são 1930 a 1999, 00 a 29 são 2000 a\n"
    "2029), AAAA-MM-DD ou AAAA/MM/DD, também a de uma hora ISO 8601\n"
    "(2026-01-04T12:00:00Z). Uma primeira linha que dá nome às colunas (latitude,\n"
    "lat ou y; longitude, lon, long ou x; data, date ou time; ele, elevation,\n"
    "altitude ou alt, a altura em metros de cada ponto para o IGRF) diz onde\n"
    "estão os valores, e as outras colunas (um nome, um código) passam à saída\n"
    "(um cabeçalho separado por vírgulas faz ler o arquivo separado por vírgulas);\n"
    "sem ela, os campos depois da data passam à saída, no fim da linha. Linhas\n"
    "vazias, linhas que começam por # e uma primeira linha sem algarismos são\n"
    "ignoradas. A saída, separada por \";\", traz um cabeçalho e, por ponto, o\n"
    "número da linha, a latitude e a longitude em graus, minutos e segundos e em\n"
    "graus decimais, a data, a declinação e a variação anual em graus, minutos e\n"
    "segundos, e as duas em graus decimais. Uma linha\n"
    "recusada não dá saída: o erro padrão recebe \"linha N: \" e o motivo.\n"
    "\n"
    "Exemplo:\n"
    "  $ echo '-22,54;-43,12;15/03/1996' | vort --batch\n"
    "  linha;latitude;longitude;latitude (graus);longitude (graus);data;...\n"
    "  1;-22°54'00\";-43°12'00\";-22.900000;-43.200000;15/03/1996;-21°01'37\";...\n"
    "\n"
    "Os modelos: o regional, o modelo polinomial do Brasil, vale de 31/12/1989 a\n"
    "30/12/2000 e difere do IGRF em cerca de 10,6' (RMS), no máximo cerca de 30',\n"
    "no noroeste da Amazônia. O IGRF-14, o campo geomagnético de referência\n"
    "internacional, vale de 01/01/1900 a 31/12/2029 e sua declinação é\n"
    "tipicamente boa a cerca de 30'. Com --model both, uma data fora do período\n"
    "regional dá as colunas do IGRF, e as regionais dizem \"fora do período\".\n"
    "\n"
    "Rumo magnético de 45°00' em uma escritura de 1962, trazido a 2026 pelo IGRF-14\n"
    "(verdadeiro = magnético + declinação; o de hoje = verdadeiro - declinação):\n"
    "  $ vort --bearing \"45°00'\" --from 15/03/1962 --to 15/03/2026 \\\n"
    "      --lat -22.54 --lon -43.12\n"
    "  ...\n"
    "  Rumo verdadeiro   : 28°12'46\"\n"
    "  Rumo em 15/03/2026: 51°12'54\"\n"
    "Um arquivo com uma coluna rumo (ou azimute) traz o rumo de cada linha à data\n"
    "de --to (padrão: hoje), com as colunas rumo verdadeiro, rumo em DD/MM/AAAA e\n"
    "a declinação nessa data; sem --model, pelo IGRF-14.\n"
    "\n"
    "Estado de saída: 0 quando todos os pontos foram calculados, 1 quando alguma\n"
    "linha foi recusada, 2 em um erro de uso (um rumo, uma data ou uma posição\n"
    "inválidos com --bearing), quando a entrada não pode ser lida,\n"
    "quando a saída não pode ser escrita ou quando os coeficientes do IGRF não\n"
    "podem ser lidos.\n"
    "\n"
    "Mais informações: man vort\n"_cp850;

using Values = std::optional<std::string_view>;
// Success is the empty optional, the reverse of the usual reading: a reader that returns a text
// has refused the value. A reader that refuses returns before it stores the value.
constexpr Values Taken = std::nullopt;
// What --crs and --grid take, as their refusal says it.
constexpr std::string_view CrsValues = "um sistema de coordenadas do PROJ (EPSG:31983, utm 23S)";

// The readers of the options' values: each takes its value into the command line, or gives what
// values it takes.
Values ReadBatch(std::string_view value, CommandLine& line) {
    line.file = value;
    // Marks the input as named whatever the text is, even an empty one. ReadOperand looks at this
    // flag and not at the file's name, so an operand that follows is refused.
    line.fileGiven = true;
    return Taken;
}

// Only the form of the date is judged here. Whether the model covers it is left to Settled,
// because --model may stand after --map.
Values ReadMapDate(std::string_view value, CommandLine& line) {
    const auto date = DateFromForms(value);
    if (!date) return DateForms;
    line.map.date = *date;
    return Taken;
}

// The flag goes to the batch's settings even when the command is --bearing; Settled copies it from
// there into the bearing's request.
Values ReadDecimal(std::string_view, CommandLine& line) {
    line.batch.decimal = true;
    return Taken;
}

Values ReadDecimalComma(std::string_view, CommandLine& line) {
    line.batch.decimalComma = true;
    return Taken;
}

Values ReadEncoding(std::string_view value, CommandLine& line) {
    // Checked while the options are read, so an unknown name ends the program with a usage message
    // before the input is opened.
    if (!EncodingKnown(value)) return "um nome do iconv (cp1252, latin1, cp850, utf-8)";
    line.batch.encoding = value;
    return Taken;
}

Values ReadDate(std::string_view value, CommandLine& line) {
    const auto date = DateFromForms(value);
    if (!date) return DateForms;
    // A batch date of 0 stands for no --date at all: Settled tests for it before it compares the
    // date with the model's period.
    line.batch.date = *date;
    return Taken;
}

// The answer depends on line.command as it stands when this runs: "both" is taken only if the
// batch has already been chosen by then. The refusal names just the values the current command
// takes, so with --map it says "regional ou igrf".
Values ReadModel(std::string_view value, CommandLine& line) {
    // Only the batch writes both models side by side; the map, the form and a bearing take one.
    const bool one = line.command != BatchCommand;
    if (value == "regional") line.model.kind = ModelChoice::Regional;
    else if (value == "igrf") line.model.kind = ModelChoice::Igrf;
    else if (value == "both" && !one) line.model.kind = ModelChoice::Both;
    else return one ? "regional ou igrf" : "regional, igrf ou both";
    // Keeps an explicit choice apart from the default. With --bearing, Settled changes the model
    // to IGRF when this is false, while a typed --model regional stays regional.
    line.modelGiven = true;
    return Taken;
}

// Accepted here with whatever model is set so far; Settled refuses it later unless the model is
// IGRF alone.
Values ReadElements(std::string_view, CommandLine& line) {
    line.model.elements = true;
    return Taken;
}

Values ReadAltitude(std::string_view value, CommandLine& line) {
    const auto metres = ReadNumber(value);
    // Both limits belong to the range: a height equal to the minimum or the maximum is accepted.
    if (!metres || *metres < AltitudeMinMetres || *metres > AltitudeMaxMetres) return AltitudeRange;
    line.model.altitudeMetres = *metres;
    // A flag of its own is needed because 0 is a valid height: --altitude 0 with the regional
    // model must be refused just as --altitude 500 is, and the stored number could not tell 0 from
    // an option left out.
    line.altitudeGiven = true;
    return Taken;
}

// The bearing's text as the locale gives it, with a word processor's marks made plain; it is
// read with the position once --decimal is known.
Values ReadBearingText(std::string_view value, CommandLine& line) {
    // The marks are made plain before the text is converted, since code page 850 has no
    // typographic quotes to carry them.
    line.bearing.bearing = platform::TextFromLocale(PlainBearingMarks(value));
    return Taken;
}

// Takes a month or a year as well as a day. A start date still at 0 after reading means that
// --from was not given, and Settled refuses the command for it. The model's period is checked
// later, by SettleBearing.
Values ReadFrom(std::string_view value, CommandLine& line) {
    const auto date = DeedDateFromText(value);
    if (!date) return DeedDateForms;
    line.bearing.from = *date;
    return Taken;
}

// Kept in the bearing's request for both commands that take --to. A date left at 0 means today:
// SettleBearing fills it in for a bearing, Settled for the batch.
Values ReadTo(std::string_view value, CommandLine& line) {
    const auto date = DeedDateFromText(value);
    if (!date) return DeedDateForms;
    line.bearing.to = *date;
    return Taken;
}

// Any text is accepted, because its meaning depends on --decimal, which may come later: -22.54 is
// 22°54' S in the form's notation but 22°32'24" S in decimal degrees. SettleBearing reads it and
// tells a bad value. An empty text counts as a missing option in Settled.
Values ReadLatitude(std::string_view value, CommandLine& line) {
    line.bearing.latitude = value;
    return Taken;
}

Values ReadLongitude(std::string_view value, CommandLine& line) {
    line.bearing.longitude = value;
    return Taken;
}

// Kept as text until the coordinate system is open; PlaceOnSystem reads it with --north when that
// system is projected. An empty text is the same as no --east.
Values ReadEast(std::string_view value, CommandLine& line) {
    line.bearing.east = value;
    return Taken;
}

Values ReadNorth(std::string_view value, CommandLine& line) {
    line.bearing.north = value;
    return Taken;
}

Values ReadOutput(std::string_view value, CommandLine& line) {
    // An empty name is refused at once. Settled can then take an empty output to mean that
    // --output is missing.
    if (value.empty()) return "o arquivo do mapa";
    line.map.output = value;
    return Taken;
}

Values ReadStep(std::string_view value, CommandLine& line) {
    const auto step = ReadNumber(value);
    // The test asks for a value inside the range and negates it, so a NaN, which fails every
    // comparison, would be refused too. Both ends are accepted: 10 passes and 10.5 does not.
    if (!step || !(*step >= StepMin && *step <= StepMax)) return "de 0.1 a 10 graus";
    line.map.step = *step;
    return Taken;
}

Values ReadCrs(std::string_view value, CommandLine& line) {
    // An empty system must not pass: the later steps read an empty text as no --crs, so the option
    // would be dropped without a word.
    if (value.empty()) return CrsValues;
    // Held on the line itself, since two commands share it: Settled copies it into the bearing's
    // request, and RunBatchCommand hands it to the batch.
    line.crs = value;
    return Taken;
}

Values ReadGrid(std::string_view value, CommandLine& line) {
    // Refused for the same reason as an empty --crs: RunBatchCommand would take it as no grid
    // asked for.
    if (value.empty()) return CrsValues;
    line.grid = value;
    return Taken;
}

Values ReadPaper(std::string_view value, CommandLine& line) {
    if (value == "A4" || value == "a4") line.map.paper = Paper::A4;
    else if (value == "A3" || value == "a3") line.map.paper = Paper::A3;
    else return "A4 ou A3";
    return Taken;
}

Values ReadJobs(std::string_view value, CommandLine& line) {
    const auto jobs = JobsFromText(value);
    if (!jobs) return "de 1 a 1024";
    // A count of 0 is kept for an option not given, which Settled replaces with the number of
    // available processors.
    line.jobs = *jobs;
    return Taken;
}

// Every option of every command. An option a new command or feature needs is one more row.
constexpr unsigned BatchOrMap = BatchCommand | MapCommand;
// The command constants are bits joined into masks, so one row can serve several commands.
constexpr unsigned BatchOrBearing = BatchCommand | BearingCommand;
constexpr unsigned EveryCommand = ScreenCommand | BatchCommand | MapCommand | BearingCommand;
// The readers of --lat and --lon refuse nothing, so this wording appears in their table rows alone
// and not in an answer of theirs.
constexpr std::string_view PositionValues = "graus, minutos e segundos GG.MMSS, ou graus decimais com --decimal";
// The size is written out and must grow with each row: one row too many does not compile, while a
// size too large would leave blank rows at the end. Only --batch, --map and --bearing name a
// command of their own in the last column; the other rows hold ScreenCommand there.
const std::array<OptionRow, 22> Options = {{
    {"--batch", OptionRow::Optional, BatchCommand, true, "ARQUIVO", ReadBatch, BatchCommand},
    {"--map", OptionRow::Value, MapCommand, true, DateForms, ReadMapDate, MapCommand},
    {"--bearing", OptionRow::Value, BearingCommand, true, "RUMO", ReadBearingText, BearingCommand},
    {"--from", OptionRow::Value, BearingCommand, true, DeedDateForms, ReadFrom, ScreenCommand},
    {"--to", OptionRow::Value, BatchOrBearing, true, DeedDateForms, ReadTo, ScreenCommand},
    {"--lat", OptionRow::Value, BearingCommand, true, PositionValues, ReadLatitude, ScreenCommand},
    {"--lon", OptionRow::Value, BearingCommand, true, PositionValues, ReadLongitude, ScreenCommand},
    {"--decimal", OptionRow::Nothing, BatchOrBearing, false, {}, ReadDecimal, ScreenCommand},
    {"--decimal-comma", OptionRow::Nothing, BatchCommand, false, {}, ReadDecimalComma, ScreenCommand},
    {"--date", OptionRow::Value, BatchCommand, true, DateForms, ReadDate, ScreenCommand},
    {"--encoding", OptionRow::Value, BatchCommand, true, "um nome do iconv (cp1252, latin1, cp850, utf-8)",
     ReadEncoding, ScreenCommand},
    {"--model", OptionRow::Value, EveryCommand, true, "regional, igrf ou both", ReadModel, ScreenCommand},
    {"--altitude", OptionRow::Value, BatchOrBearing | ScreenCommand, true, AltitudeRange, ReadAltitude, ScreenCommand},
    {"--elements", OptionRow::Nothing, BatchCommand, false, {}, ReadElements, ScreenCommand},
    {"--output", OptionRow::Value, MapCommand, true, "o arquivo do mapa", ReadOutput, ScreenCommand},
    {"--step", OptionRow::Value, MapCommand, true, "de 0.1 a 10 graus", ReadStep, ScreenCommand},
    {"--paper", OptionRow::Value, MapCommand, true, "A4 ou A3", ReadPaper, ScreenCommand},
    {"--jobs", OptionRow::Value, BatchOrMap, true, "de 1 a 1024", ReadJobs, ScreenCommand},
    {"--crs", OptionRow::Value, BatchOrBearing, true, CrsValues, ReadCrs, ScreenCommand},
    {"--east", OptionRow::Value, BearingCommand, true, "metros, o E do sistema de --crs", ReadEast, ScreenCommand},
    {"--north", OptionRow::Value, BearingCommand, true, "metros, o N do sistema de --crs", ReadNorth, ScreenCommand},
    {"--grid", OptionRow::Value, BatchCommand, true, CrsValues, ReadGrid, ScreenCommand},
}};

// The batch takes one operand, its input, unless --batch=FILE named it.
bool ReadOperand(std::string_view argument, CommandLine& line) {
    if (line.command != BatchCommand || line.fileGiven) return false;
    // ReadBatch returns the empty optional, which the negation turns into true, for an operand
    // taken. It also sets fileGiven, so of two operands the first becomes the input and the second
    // is refused.
    return !ReadBatch(argument, line);
}

// Starts from a fresh line, so nothing read from other arguments reaches an action made this way.
CommandLine Asking(CommandLine::Action action) {
    CommandLine line;
    line.action = action;
    return line;
}

// What was read so far is dropped; only the reason is kept. With usage true, RunCommandLine adds
// the hint to try --help. The dates outside a model's period pass false, and their reason then
// stands alone.
CommandLine Wrong(std::string error, bool usage = true) {
    CommandLine line = Asking(CommandLine::Wrong);
    line.error = std::move(error);
    line.usage = usage;
    return line;
}

// Gives the model's period, then the date after a colon, as in "...: 15/03/1962". The text is in
// code page 850, like the other refusals.
std::string DateOutside(PackedDate date, const ModelChoice& model) {
    std::string text;
    text += "data fora do período "_cp850;
    text += ModelPeriodText(model);
    text += ": ";
    text += FormatDate(date);
    // The advice is asked for once and used for both the test and the text; when it is empty, the
    // message ends at the date with no loose semicolon.
    if (const std::string_view advice = OtherModelAdvice(model); !advice.empty()) (text += "; ") += advice;
    return text;
}

// The checks of the options together, once all are read; the command's settings from them.
CommandLine Settled(CommandLine line) {
    // Only the batch and the map use this count; the other commands leave it aside.
    const unsigned jobs = line.jobs > 0 ? line.jobs : platform::AvailableProcessors();
    if (line.command == BatchCommand) {
        if (line.altitudeGiven && line.model.kind == ModelChoice::Regional)
            return Wrong(std::string("a opção --altitude só vale com --model igrf ou --model both"_cp850));
        // Stricter than the altitude's check above: --model both is refused here too, though it
        // may take an altitude.
        if (line.model.elements && line.model.kind != ModelChoice::Igrf)
            return Wrong(std::string("a opção --elements só vale com --model igrf"_cp850));
        // Tested before the input is opened, so one bad --date gives one message instead of a
        // refusal for each line that relies on it.
        if (line.batch.date != 0 && !DateWithinModel(line.batch.date, line.model))
            return Wrong(DateOutside(line.batch.date, line.model), false);
        line.action = CommandLine::Batch;
        line.batch.model = line.model;
        // The batch is told whether the model was typed, since the kind alone cannot separate
        // --model regional from the default. The help promises IGRF-14 for a column of bearings
        // when --model is absent.
        line.batch.modelChosen = line.modelGiven;
        // The batch always receives a usable date here, today when --to is absent; toGiven below
        // tells it which of the two it has.
        line.batch.to = line.bearing.to.date != 0 ? line.bearing.to : DeedDay(Today());
        line.batch.toGiven = line.bearing.to.date != 0;
        line.batch.jobs = jobs;
    } else if (line.command == MapCommand) {
        // The date comes before the output file, so a command wrong in both is told about the
        // date.
        if (!DateWithinModel(line.map.date, line.model)) return Wrong(DateOutside(line.map.date, line.model), false);
        if (line.map.output.empty()) return Wrong(std::string("falta o arquivo de saída: --output ARQUIVO"_cp850));
        line.action = CommandLine::Map;
        line.map.model = line.model;
        line.map.jobs = jobs;
    } else if (line.command == BearingCommand) {
        // The reference field unless told: a deed's date lies before the regional period as a rule.
        if (!line.modelGiven) line.model.kind = ModelChoice::Igrf;
        // This must follow the change of default just above. A bearing with --altitude and no
        // --model is by then on IGRF and passes; only a typed --model regional is refused.
        if (line.altitudeGiven && line.model.kind == ModelChoice::Regional)
            return Wrong(std::string("a opção --altitude só vale com --model igrf"_cp850));
        // Through --crs the position is east and north, or latitude and longitude on its datum:
        // the system, once opened, says which.
        const bool system = !line.crs.empty();
        // Either of the two is enough to choose this form of position, so that one given alone
        // leads to a request for the other and not for a latitude.
        const bool eastNorth = !line.bearing.east.empty() || !line.bearing.north.empty();
        if (eastNorth && !system) return Wrong(std::string("as opções --east e --north pedem --crs SISTEMA"_cp850));
        // The order of the list decides which missing option is told, one in each run: with
        // --from, --crs and --east but no --north, the answer is "falta a opção --north N". With
        // --crs and no position at all, --lat is asked for even if the system is projected. A
        // latitude and longitude given for a projected system pass here and are refused by
        // PlaceOnSystem once the system is open. Each std::pair holds its text as a const char*,
        // which gives the entries the single type a braced list needs.
        for (const auto& [missing, text] : {std::pair{line.bearing.from.date == 0, "--from DATA"},
                                            std::pair{!eastNorth && line.bearing.latitude.empty(), "--lat LATITUDE"},
                                            std::pair{!eastNorth && line.bearing.longitude.empty(), "--lon LONGITUDE"},
                                            std::pair{eastNorth && line.bearing.east.empty(), "--east E"},
                                            std::pair{eastNorth && line.bearing.north.empty(), "--north N"}})
            if (missing) return Wrong(std::string("falta a opção "_cp850) + text);
        // An empty text here makes PlaceBearing read the latitude and longitude directly, without
        // a coordinate system.
        line.bearing.crs = line.crs;
        line.action = CommandLine::Bearing;
        line.bearing.decimal = line.batch.decimal;
        line.bearing.model = line.model;
    } else if (line.altitudeGiven && line.model.kind == ModelChoice::Regional) {
        // This last branch is the full-screen program's. It sets no action: the line keeps the one
        // a new CommandLine starts with.
        return Wrong(std::string("a opção --altitude só vale com --model igrf"_cp850));
    }
    return line;
}

// The batch, its coordinate systems opened first when it is given any: a system that cannot be
// opened, or the module that opens them, ends it before any line is read.
int RunBatchCommand(const CommandLine& command) {
    // A batch without --crs and --grid never opens the module, so it runs where the module is not
    // installed.
    if (command.crs.empty() && command.grid.empty()) return RunBatch(command.file, command.batch);
    std::string message;
    const CrsFunctions* crs = OpenCrsModule(message);
    if (crs == nullptr) {
        // Written as it comes, without the "vort: " and the line end added to the refusal below;
        // OpenCrsModule's message has to bring its own.
        platform::StderrWrite(message);
        return 2;
    }
    // The command is const, so the systems are set in a copy of its settings, and that copy is
    // what the batch runs with.
    BatchSettings settings = command.batch;
    // One of the two texts may be empty here, since either option alone leads this far.
    if (auto refusal = SetBatchCrs(settings, *crs, command.crs, command.grid)) {
        platform::StderrWrite("vort: " + *refusal + "\n");
        return 2;
    }
    return RunBatch(command.file, settings);
}

}  // namespace

// A view of the table itself, not a copy; the table lasts as long as the program.
std::span<const OptionRow> CommandOptions() { return Options; }

CommandLine ReadCommandLine(std::span<const std::string_view> arguments) {
    // --help and --version win wherever they stand, the first of them first, as GNU programs do.
    for (const std::string_view argument : arguments) {
        // The whole argument must match, but its place does not matter: --output --help shows the
        // help and does not name a file. Nothing has been checked yet, so a wrong option elsewhere
        // does not stop it.
        if (argument == "--help") return Asking(CommandLine::Help);
        if (argument == "--version") return Asking(CommandLine::Version);
    }
    CommandLine line;
    // line.command is handed over beside the line that contains it: the choice of command lands in
    // the same object that ReadModel, ReadOperand and Settled look at.
    if (auto refusal = ReadOptions(arguments, Options, line, line.command, ReadOperand))
        return Wrong(std::move(*refusal));
    return Settled(std::move(line));
}

std::string_view HelpText() { return Help; }

// The three macros must be string literals, because they are joined with their neighbours at
// compile time; the suffix at the end then covers the whole text.
std::string VersionText() {
    // The same form as vort-installer --version.
    return std::string("vort (VORT) " VORT_VERSION "\nEdição " VORT_EDITION "\nCompilação: " VORT_BUILD "\n"_cp850);
}

// Only the full-screen case writes to `form` and can give an empty result; the other actions leave
// `form` as it was and return a status.
std::optional<int> RunCommandLine(std::span<const std::string_view> arguments, ModelChoice& form) {
    const CommandLine command = ReadCommandLine(arguments);
    switch (command.action) {
        case CommandLine::Screen:
            // The reference field's coefficients are read before the screen opens, so that a
            // program that cannot compute says so on the terminal it was started from.
            form = command.model;
            // The load works on `form` after the assignment above, so the model loaded is the one
            // the caller goes on to use. After a failure `form` already holds the new choice, but
            // the status 2 ends the program.
            if (!LoadModel(form)) return 2;
            return std::nullopt;
        // A text that could not be written, for instance to a full disk, gives 2, so a script does
        // not take a cut help text for success.
        case CommandLine::Help: return platform::StdoutWrite(HelpText()) == 0 ? 0 : 2;
        case CommandLine::Version: return platform::StdoutWrite(VersionText()) == 0 ? 0 : 2;
        case CommandLine::Batch: platform::GuardCommand(); return RunBatchCommand(command);
        case CommandLine::Map: platform::GuardCommand(); return RunMap(command.map);
        case CommandLine::Bearing: return RunBearing(command.bearing);
        // The other cases all return, so the message below is reached for a refused command line
        // alone.
        case CommandLine::Wrong: break;
    }
    std::string message = "vort: " + command.error + "\n";
    if (command.usage) message += std::string("Tente \"vort --help\" para mais informações.\n"_cp850);
    platform::StderrWrite(message);
    return 2;
}
