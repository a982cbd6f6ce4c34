/*
 * The constructor saves the current limit and SIGXFSZ handling, ignores the signal and lowers only
 * the soft limit; Libera restores both, once.
 */
#include "tests/support/DiscoCheio.h"

TDiscoCheio::TDiscoCheio(rlim_t bytes)
{
    // When the limit cannot be read, nothing is changed and Libera does nothing.
    if (getrlimit(RLIMIT_FSIZE, &antes_) != 0) {
        liberado_ = true;
        return;
    }
    sinalAntes_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limite = antes_;
    limite.rlim_cur = bytes;
    ativo_ = setrlimit(RLIMIT_FSIZE, &limite) == 0;
}

void TDiscoCheio::Libera()
{
    if (liberado_)
        return;
    liberado_ = true;
    if (ativo_)
        setrlimit(RLIMIT_FSIZE, &antes_);
    ativo_ = false;
    std::signal(SIGXFSZ, sinalAntes_);
}
