/*
 * Keeps a constant table of cities with their state and position, and hands it out as a read-only
 * view. The rows follow the alphabetical order of the states' full names, not of their letters, so
 * AP (Amapá) comes before AM (Amazonas). The array takes its size from the rows.
 */
#include "map/capitals.h"

#include <array>

namespace {

// Each city's centre, to a hundredth of a degree or so.
constexpr std::array Capitals{
    Capital{"Rio Branco", "AC", -9.975, -67.810},      Capital{"Maceió", "AL", -9.666, -35.735},
    Capital{"Macapá", "AP", 0.034, -51.066},           Capital{"Manaus", "AM", -3.119, -60.022},
    Capital{"Salvador", "BA", -12.971, -38.501},       Capital{"Fortaleza", "CE", -3.732, -38.527},
    Capital{"Brasília", "DF", -15.794, -47.882},       Capital{"Vitória", "ES", -20.315, -40.312},
    Capital{"Goiânia", "GO", -16.686, -49.265},        Capital{"São Luís", "MA", -2.530, -44.303},
    Capital{"Cuiabá", "MT", -15.601, -56.097},         Capital{"Campo Grande", "MS", -20.469, -54.620},
    Capital{"Belo Horizonte", "MG", -19.917, -43.934}, Capital{"Belém", "PA", -1.456, -48.490},
    Capital{"João Pessoa", "PB", -7.115, -34.863},     Capital{"Curitiba", "PR", -25.428, -49.273},
    Capital{"Recife", "PE", -8.048, -34.877},          Capital{"Teresina", "PI", -5.089, -42.802},
    Capital{"Rio de Janeiro", "RJ", -22.907, -43.173}, Capital{"Natal", "RN", -5.795, -35.209},
    Capital{"Porto Alegre", "RS", -30.035, -51.218},   Capital{"Porto Velho", "RO", -8.762, -63.904},
    Capital{"Boa Vista", "RR", 2.820, -60.672},        Capital{"Florianópolis", "SC", -27.595, -48.548},
    Capital{"São Paulo", "SP", -23.550, -46.633},      Capital{"Aracaju", "SE", -10.947, -37.073},
    Capital{"Palmas", "TO", -10.184, -48.334},
};

}  // namespace

// The span points straight into the static table without copying, so it stays valid for the whole
// run and the caller has nothing to free.
std::span<const Capital> StateCapitals() { return Capitals; }
