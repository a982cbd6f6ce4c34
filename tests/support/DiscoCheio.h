#pragma once
// While it lives, files of this process may grow to a given size only: the
// file-size limit stands in for a full disk. A write beyond it fails (EFBIG)
// instead of ending the process.
#include <csignal>
#include <sys/resource.h>

class TDiscoCheio {
public:
    explicit TDiscoCheio(rlim_t bytes);
    ~TDiscoCheio() { Libera(); }
    TDiscoCheio(const TDiscoCheio&) = delete;
    TDiscoCheio& operator=(const TDiscoCheio&) = delete;

    // True when the limit was set.
    bool Ativo() const { return ativo_; }
    // Puts the limit and the signal's handling back; later calls do nothing.
    void Libera();

private:
    struct rlimit antes_ {};
    void (*sinalAntes_)(int) = SIG_DFL;
    bool ativo_ = false;
    bool liberado_ = false;
};
