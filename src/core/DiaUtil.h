#pragma once
// Business days: SFGTBT15_DIA_UTIL lists every business day; a date absent from
// it is not one. A closing asks for several due dates per link over a hundred
// thousand links, so the loaded calendar answers from memory in constant time.
#include "core/Negocio.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kdvl {

class TDiaUtil : public TNegocio {
public:
    // With carregarDias, reads every row of SFGTBT15_DIA_UTIL once: the calendar
    // is a snapshot of the table at this moment.
    explicit TDiaUtil(bool carregarDias = true);

    // Loaded: from memory; not loaded: one query for the date.
    bool EhDiaUtil(double data);
    // The latest business day on or before the date, looking back at most 7 days;
    // DataNula when none of those 8 days is one.
    double DiaUtilAnterior(double data);
    // The earliest business day on or after the date, at most 7 days ahead; DataNula when none.
    double DiaUtilPosterior(double data);
    // DiaUtilPosterior or DiaUtilAnterior; the date itself when that finds none.
    double AjustarDiaUtil(bool posterior, double data);
    // The 7th of the month after the date, moved back to a business day.
    double DataVencimento(double data);
    // The 7th of the month after the date, before any adjustment.
    static double SetimoDiaMesSeguinte(double data);

    bool Carregado() const { return TemDataSet(); }

protected:
    void DefinirConsulta() override;

private:
    bool Contem(qint64 dia) const;
    double Procurar(double data, int passo);

    qint64 primeiroDia_ = 0;
    std::vector<std::uint8_t> dias_;  // one flag per day from primeiroDia_
};

// The process-wide calendar `DiaUtil`.
//
// Lifetime: a calculation engine calls ReservarDiaUtil() when it is created and
// keeps the returned pointer until it is destroyed. The first reservation loads
// the calendar; engines created while it exists (engines nest) share that same
// snapshot; the calendar is released when the last reservation goes. An index
// import that replaced SFGTBT15_DIA_UTIL is therefore seen by the next engine
// created when no other exists. Single-threaded use, as every process-wide
// object of the program (the worker thread and the screens never run at once).
std::shared_ptr<TDiaUtil> ReservarDiaUtil();
// The calendar held by the running engines, or nullptr when no engine exists.
TDiaUtil* DiaUtil();

}  // namespace kdvl
