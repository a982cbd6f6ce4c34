/*
 * Keeps error rows as a byte stream in 64 KiB blocks plus a catalogue of messages learnt by
 * address. A catalogue row is one code byte, whose low seven bits are the catalogue position and
 * whose high bit marks a row that adds no line difference; otherwise a variable-length zigzagged
 * difference from the last named line follows. Rows given as whole texts go to livres_ and are
 * written as kLivre followed by their index. Cursor replays the stream in the same order, rebuilds
 * the running line number and ends with the closing row when some rows were only counted.
 */
#include "import_validation/ErrosImportacao.h"

namespace {

// Rows are written in blocks of this size: growing never copies them.
constexpr std::size_t kBloco = 64 * 1024;
// A row given as a whole text; the other codes are catalogue positions.
constexpr unsigned char kLivre = 0x7f;
// Set on a catalogue row that names no line or the line of the row before.
constexpr unsigned char kMesmaLinha = 0x80;

// Maps signed to unsigned so small differences of either sign stay small: 0→0, -1→1, 1→2, -2→3.
quint64 ZigZag(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

// Inverse of ZigZag: 3 gives 1 ^ -1 = -2.
qint64 DeZigZag(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}

QString ComLinha(int linha, const QString& texto)
{
    return QStringLiteral("Linha ") + QString::number(linha) + QStringLiteral(": ") + texto;
}

}  // namespace

void TErrosImportacao::Byte(unsigned char b)
{
    // A full block is kept and a new one appended, so bytes already written never move.
    if (blocos_.empty() || usadosUltimo_ == kBloco) {
        blocos_.push_back(std::make_unique<unsigned char[]>(kBloco));
        usadosUltimo_ = 0;
    }
    blocos_.back()[usadosUltimo_++] = b;
}

void TErrosImportacao::Numero(quint64 v)
{
    // Seven bits per byte, low bits first, with the high bit set on every byte but the last: 300
    // is written as 0xAC, 0x02.
    while (v >= 0x80) {
        Byte(static_cast<unsigned char>(v | 0x80));
        v >>= 7;
    }
    Byte(static_cast<unsigned char>(v));
}

void TErrosImportacao::Lista(const char* mensagem, int linha, bool comLinha)
{
    // The key is the literal's address plus the prefix flag, so the same literal with and without
    // a line gets two entries, and equal texts at different addresses get separate ones.
    const quintptr chave = (reinterpret_cast<quintptr>(mensagem) << 1) | quintptr(comLinha);
    auto it = indices_.constFind(chave);
    if (it == indices_.cend()) {
        // Positions must stay below kLivre and clear of the 0x80 flag; once 127 messages are
        // learnt, new ones are stored as whole texts with the prefix already applied.
        if (catalogo_.size() >= kLivre) {
            const QString texto = QString::fromUtf8(mensagem);
            Inclui(comLinha ? ComLinha(linha, texto) : texto);
            return;
        }
        catalogo_.push_back({QString::fromUtf8(mensagem), comLinha});
        it = indices_.insert(chave, static_cast<unsigned char>(catalogo_.size() - 1));
    }
    const unsigned char codigo = *it;
    if (!comLinha || linha == ultimaLinha_) {
        Byte(codigo | kMesmaLinha);
    } else {
        Byte(codigo);
        Numero(ZigZag(qint64(linha) - ultimaLinha_));
        ultimaLinha_ = linha;
    }
    ++count_;
}

void TErrosImportacao::Inclui(const QString& texto)
{
    if (count_ >= limite_) {
        ++naoListadas_;
        return;
    }
    Byte(kLivre);
    Numero(livres_.size());
    livres_.push_back(texto);
    ++count_;
}

void TErrosImportacao::Clear()
{
    catalogo_.clear();
    indices_.clear();
    // Swapping with empty vectors releases their capacity, which clear() would keep.
    std::vector<QString>().swap(livres_);
    std::vector<std::unique_ptr<unsigned char[]>>().swap(blocos_);
    usadosUltimo_ = 0;
    ultimaLinha_ = 0;
    count_ = 0;
    naoListadas_ = 0;
}

unsigned char TErrosImportacao::Cursor::Byte()
{
    // Moves to the next block exactly where the writer did, at kBloco bytes.
    if (pos_ == kBloco) {
        ++bloco_;
        pos_ = 0;
    }
    return erros_->blocos_[bloco_][pos_++];
}

quint64 TErrosImportacao::Cursor::Numero()
{
    quint64 v = 0;
    for (int desloca = 0;; desloca += 7) {
        const unsigned char b = Byte();
        v |= quint64(b & 0x7f) << desloca;
        if (!(b & 0x80))
            return v;
    }
}

bool TErrosImportacao::Cursor::Proximo(QString& texto)
{
    if (lidas_ >= erros_->Count())
        return false;
    ++lidas_;
    // Past the listed rows the only row left is the closing one.
    if (lidas_ > erros_->count_) {
        texto = QStringLiteral("Foram encontrados mais %1 erros, não listados.").arg(erros_->naoListadas_);
        return true;
    }
    const unsigned char b = Byte();
    if (b == kLivre) {
        texto = erros_->livres_[std::size_t(Numero())];
        return true;
    }
    const Mensagem& m = erros_->catalogo_[b & 0x7f];
    if (!(b & kMesmaLinha))
        linha_ += DeZigZag(Numero());
    texto = m.comLinha ? ComLinha(int(linha_), m.texto) : m.texto;
    return true;
}

void TErrosImportacao::ParaCada(const std::function<void(const QString&)>& f, qsizetype desde) const
{
    Cursor c(*this);
    QString texto;
    while (c.Proximo(texto))
        if (c.Lidas() > desde)
            f(texto);
}

QStringList TErrosImportacao::Textos() const
{
    QStringList r;
    r.reserve(count_);
    ParaCada([&r](const QString& t) { r << t; });
    return r;
}

std::size_t TErrosImportacao::BytesOcupados() const
{
    // Whole blocks are counted, including the unused tail of the last one, plus the capacity of
    // both vectors.
    std::size_t n = blocos_.size() * kBloco + blocos_.capacity() * sizeof(blocos_[0]) +
                    livres_.capacity() * sizeof(QString);
    for (const QString& t : livres_)
        n += std::size_t(t.capacity()) * sizeof(QChar);
    return n;
}
