#pragma once
// The lines of an import file, found where they lie in its text: a line ends
// at CR, LF or CR LF, and a last line may have no end. Both imports keep the
// text once and this index of it, instead of a copy of every line.
#include <QtGlobal>
#include <vector>

namespace LinhasArquivo {

// Where each line starts, and the end of the text last: line i is
// [inicios[i], inicios[i + 1]) with its line end. Allocated once, at its size.
template <class C>
std::vector<qsizetype> Inicios(const C* d, qsizetype n)
{
    auto fim = [d, n](qsizetype i) {
        return d[i] == C('\n') || (d[i] == C('\r') && (i + 1 >= n || d[i + 1] != C('\n')));
    };
    std::size_t fins = 0;
    for (qsizetype i = 0; i < n; ++i)
        fins += fim(i) ? 1 : 0;
    std::vector<qsizetype> inicios;
    inicios.reserve(fins + 2);
    inicios.push_back(0);
    for (qsizetype i = 0; i < n; ++i)
        if (fim(i))
            inicios.push_back(i + 1);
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
