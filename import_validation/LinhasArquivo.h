#pragma once
// The lines of an import file, found where they lie in its text: a line ends
// at CR, LF or CR LF, and a last line may have no end. Both imports keep the
// text once and this index of it, instead of a copy of every line.
#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <vector>

namespace LinhasArquivo {

// Calls fim(p) with the position after each line end, in order: a line
// ends at LF, at CR LF, or at a CR not followed by LF. Each kind of end is
// found with a search of its own (memchr on bytes), not character by
// character.
template <class C, class F>
void ParaCadaFim(const C* d, qsizetype n, F fim)
{
    auto procura = [d, n](qsizetype de, C c) -> qsizetype {
        if constexpr (sizeof(C) == 1) {
            const void* p = std::memchr(d + de, static_cast<unsigned char>(c), std::size_t(n - de));
            return p ? static_cast<const C*>(p) - d : n;
        } else {
            return std::find(d + de, d + n, c) - d;
        }
    };
    qsizetype cr = procura(0, C('\r')), lf = procura(0, C('\n'));
    while (true) {
        const qsizetype f = std::min(cr, lf);
        if (f >= n)
            break;
        qsizetype proximo = f + 1;
        if (f == cr && proximo < n && d[proximo] == C('\n'))
            ++proximo;
        fim(proximo);
        if (cr < proximo)
            cr = proximo < n ? procura(proximo, C('\r')) : n;
        if (lf < proximo)
            lf = proximo < n ? procura(proximo, C('\n')) : n;
    }
}

// Where each line starts, and the end of the text last: line i is
// [inicios[i], inicios[i + 1]) with its line end. Allocated once, at its size.
template <class C>
std::vector<qsizetype> Inicios(const C* d, qsizetype n)
{
    std::size_t fins = 0;
    ParaCadaFim(d, n, [&fins](qsizetype) { ++fins; });
    std::vector<qsizetype> inicios;
    inicios.reserve(fins + 2);
    inicios.push_back(0);
    ParaCadaFim(d, n, [&inicios](qsizetype i) { inicios.push_back(i); });
    if (inicios.back() < n)
        inicios.push_back(n);
    return inicios;
}

// The number of characters of line i without its line end.
template <class C>
qsizetype Tamanho(const C* d, const std::vector<qsizetype>& inicios, std::size_t i)
{
    const qsizetype inicio = inicios[i];
    qsizetype fim = inicios[i + 1];
    if (fim > inicio && d[fim - 1] == C('\n'))
        --fim;
    if (fim > inicio && d[fim - 1] == C('\r'))
        --fim;
    return fim - inicio;
}

}  // namespace LinhasArquivo
