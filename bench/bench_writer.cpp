// The write button in manual mode over a communication of 5,000 contracts
// (one in five with its 15 franchise items, every justification four lines
// long): checks, lines, scrambling, gzip file and the transmitted mark,
// against the floor of the same work done bare: what the checks read (every
// column of every row of the communication, every item of every row, the
// states) read from the same database file with prepared statements, the lines
// built by byte appends, scrambled and written to a temporary file, which is
// read back and raw-deflated at the same level into the gzip file.
// Goal: the writer at most 1.5 times its floor.
#include "app/udmKWS.h"
#include "bench/BenchDados.h"
#include "grid/ExtGrid.h"
#include "platform/db/Connection.h"
#include "platform/db/Table.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Dialogs.h"
#include "submission/GravaReajuste.h"
#include "tests/support/app/TempDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zlib.h>
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLinhas = 5000;
const QString kOper = QStringLiteral("000019");

// Every box is answered with its first button.
class Responde : public DialogResponder {
public:
    int Answer(const DialogRequest& r) override { return r.buttons.empty() ? IDOK : r.buttons.front().result; }
    std::optional<QString> AnswerFile(const FileDialogRequest&) override { return std::nullopt; }
};

struct Valores {
    QByteArray contrato, justificativa;
    int bene;
    double pc;
    bool itens;
};

Valores Linha(int i)
{
    Valores v;
    v.contrato = "CT-" + QByteArray::number(100000 + i);
    v.justificativa = QByteArray("Reajuste pela variação dos custos assistenciais do contrato ") +
                      QByteArray::number(i) + ' ' + QByteArray(280, 'x');
    v.bene = 10 + i % 500;
    v.pc = 5 + (i % 97) / 10.0;
    v.itens = i % 5 == 0;
    return v;
}

// The plans and rows of the communication.
void PreencheComunicado(TConnection& c)
{
    c.Execute("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) "
              "VALUES (1, ?, 'Plano Empresarial', '123456781')",
              {kOper});
    for (int i = 0; i < kLinhas; ++i) {
        const Valores v = Linha(i);
        c.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
                  "NR_CONTRATO, IN_PATR, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, DT_INIC_ANLS, DT_FIM_ANLS, "
                  "PC_REAJ, NR_BENE, TX_JUST_TECN, SG_UF_CONTRATO_REAJ, CD_UF_CONTRATO_MAJO, "
                  "CD_MOTIVO_REAJUSTE, LG_REAJUSTE_LINEAR, LG_INT_FRANQ_COPART, PC_REAJ_COPART_FRANQ, "
                  "CD_PLANO_OPER) VALUES (?, '2004-01-31', 1, 1, ?, ?, 2, '2003-05-01', '2004-04-01', "
                  "'2002-05-01', '2003-04-01', ?, ?, ?, 'SP', 'E', 1, 'S', ?, ?, '999999999')",
                  {kOper, i + 1, QString::fromUtf8(v.contrato), v.pc, v.bene, QString::fromUtf8(v.justificativa),
                   v.itens ? "S" : "N", v.itens ? v.pc + 10 : 0.0});
        if (v.itens)
            InsereItensFranquia(c, kOper, 1, i + 1);
    }
}

void BM_GravaReajusteManual(benchmark::State& state)
{
    ComunicadoBench com(kOper, PreencheComunicado);
    QTemporaryDir destino;
    TExtStringGrid grade;
    grade.SetColCount(5);
    grade.SetRowCount(2);
    grade.SetFixedRows(1);
    Responde responde;
    DialogResponder* antes = SetDialogResponder(&responde);
    TGravaReajuste gravador(*com.dm);
    gravador.SetGradeErros(&grade);
    gravador.SetModo(TGravaReajuste::mdManual);
    gravador.SetDestino(destino.path());
    gravador.SetData(EncodeDate(2004, 1, 31));
    gravador.SetSequencia(QStringLiteral("1"));
    gravador.LeVersoesSistema();
    const QString resultado = destino.filePath(QStringLiteral("C000019_20040131_001.kvd"));
    for (auto _ : state) {
        state.PauseTiming();
        com.dm->adoconKWS->Execute(QStringLiteral("UPDATE TB_COMUNICADO SET IN_TRANSMITIDO = 0"));
        QFile::remove(resultado);
        state.ResumeTiming();
        if (gravador.Grava() != TGravaReajuste::TResultado::Gravado) {
            const std::string motivo = "the file was not written: " + grade.Cells(4, 1).toStdString();
            state.SkipWithError(motivo.c_str());
            break;
        }
    }
    SetDialogResponder(antes);
    state.SetItemsProcessed(state.iterations() * kLinhas);
}

QByteArray Ajusta(const QByteArray& s, int largura)
{
    return s.leftJustified(largura, ' ', false);
}

QByteArray Zeros(qint64 v, int largura)
{
    return QByteArray::number(v).rightJustified(largura, '0', false);
}

// The index of each named column of a statement.
int Coluna(sqlite3_stmt* s, const char* nome)
{
    for (int c = 0; c < sqlite3_column_count(s); ++c)
        if (qstricmp(sqlite3_column_name(s, c), nome) == 0)
            return c;
    return -1;
}

// One value of a row as a dataset holds it: text or number.
struct Valor {
    int tipo = SQLITE_NULL;
    double numero = 0;
    QByteArray texto;
};

// Every column of the current row.
void LeLinha(sqlite3_stmt* s, std::vector<Valor>& valores)
{
    const int n = sqlite3_column_count(s);
    valores.resize(size_t(n));
    for (int c = 0; c < n; ++c) {
        Valor& v = valores[size_t(c)];
        v.tipo = sqlite3_column_type(s, c);
        if (v.tipo == SQLITE_TEXT || v.tipo == SQLITE_BLOB)
            v.texto = QByteArray(reinterpret_cast<const char*>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c));
        else
            v.numero = sqlite3_column_double(s, c);
    }
}

struct Lida {
    std::vector<Valor> colunas;
    std::vector<std::vector<Valor>> itens;
};

// Appends to a file through a buffer of the writer's size.
class Saida {
public:
    explicit Saida(const QString& nome)
        : fd_(::open(QFile::encodeName(nome).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
    {
        buffer_.reserve(kBloco + 1024);
    }
    ~Saida() { Fecha(); }
    bool Ok() const { return fd_ >= 0; }
    void Escreve(const char* p, qsizetype n)
    {
        buffer_.append(p, n);
        if (buffer_.size() >= kBloco)
            Descarrega();
    }
    void Fecha()
    {
        if (fd_ < 0)
            return;
        Descarrega();
        ::close(fd_);
        fd_ = -1;
    }

private:
    static constexpr qsizetype kBloco = 64 * 1024;
    void Descarrega()
    {
        for (qsizetype feito = 0; feito < buffer_.size();) {
            const ssize_t n = ::write(fd_, buffer_.constData() + feito, size_t(buffer_.size() - feito));
            if (n <= 0)
                break;
            feito += n;
        }
        buffer_.clear();
    }
    int fd_;
    QByteArray buffer_;
};

void BM_PisoLinhasDeflate(benchmark::State& state)
{
    ComunicadoBench com(kOper, PreencheComunicado);
    QTemporaryDir destino;
    const QString temporario = destino.filePath(QStringLiteral("C000019_20040131_001.rst"));
    const QString resultado = destino.filePath(QStringLiteral("C000019_20040131_001.kvd"));
    sqlite3* h = AbreBruto(com.db.File());
    for (auto _ : state) {
        // What the checks and the lines read: every column of every row, and
        // every item of the communication in one pass.
        std::vector<Lida> linhas;
        linhas.reserve(kLinhas);
        sqlite3_stmt* ufs = nullptr;
        sqlite3_prepare_v2(h, "SELECT UF FROM TB_UF", -1, &ufs, nullptr);
        QSet<QByteArray> conhecidas;
        while (sqlite3_step(ufs) == SQLITE_ROW)
            conhecidas.insert(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(ufs, 0))));
        sqlite3_finalize(ufs);
        sqlite3_stmt* reajustes = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT P.NM_PLANO, P.NR_REG_PLANO, R.* FROM TB_PLANO_REAJUSTE P, TB_REAJUSTE R "
                           "WHERE P.SEQ_PLANO = R.SEQ_PLANO AND P.NR_REGS_OPER = R.NR_REGS_OPER "
                           "AND R.NR_REGS_OPER = ? AND R.DT_INIC_VIGN = ? AND R.SEQ_COMUNICADO = ? "
                           "ORDER BY R.SEQ_PLANO, R.SEQ_REAJUSTE",
                           -1, &reajustes, nullptr);
        sqlite3_stmt* itens = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT SEQ_PLANO, SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, "
                           "VL_FRANQUIA_ITEM_APOS, PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO "
                           "FROM TB_ITEM_DESP_REAJUSTE WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ? "
                           "AND SEQ_COMUNICADO = ? ORDER BY SEQ_PLANO, SEQ_REAJUSTE, CD_ITEM_DESP_ASST",
                           -1, &itens, nullptr);
        for (sqlite3_stmt* s : {reajustes, itens}) {
            sqlite3_bind_text(s, 1, "000019", -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 2, "2004-01-31", -1, SQLITE_STATIC);
            sqlite3_bind_int(s, 3, 1);
        }
        const int cContrato = Coluna(reajustes, "NR_CONTRATO"), cJust = Coluna(reajustes, "TX_JUST_TECN"),
                  cBene = Coluna(reajustes, "NR_BENE"), cPc = Coluna(reajustes, "PC_REAJ"),
                  cFranq = Coluna(reajustes, "LG_INT_FRANQ_COPART"), cPlano = Coluna(reajustes, "SEQ_PLANO"),
                  cReaj = Coluna(reajustes, "SEQ_REAJUSTE"), cUf = Coluna(reajustes, "SG_UF_CONTRATO_REAJ");
        QHash<std::pair<int, int>, size_t> porChave;
        while (sqlite3_step(reajustes) == SQLITE_ROW) {
            Lida l;
            LeLinha(reajustes, l.colunas);
            porChave.insert({sqlite3_column_int(reajustes, cPlano), sqlite3_column_int(reajustes, cReaj)},
                            linhas.size());
            linhas.push_back(std::move(l));
        }
        std::vector<Valor> item;
        while (sqlite3_step(itens) == SQLITE_ROW) {
            LeLinha(itens, item);
            const auto dono = porChave.constFind({sqlite3_column_int(itens, 0), sqlite3_column_int(itens, 1)});
            if (dono != porChave.cend())
                linhas[*dono].itens.push_back(item);
        }
        sqlite3_finalize(reajustes);
        sqlite3_finalize(itens);
        bool valido = linhas.size() == size_t(kLinhas);
        for (const Lida& l : linhas)
            valido = valido && conhecidas.contains(l.colunas[size_t(cUf)].texto);
        if (!valido) {
            state.SkipWithError("the rows were not all read");
            break;
        }

        // The lines, scrambled, to the temporary file.
        {
            Saida arquivo(temporario);
            auto escreve = [&arquivo](QByteArray l) {
                for (char& c : l)
                    c = char(quint8(c) - 14);
                l += "\r\n";
                arquivo.Escreve(l.constData(), l.size());
            };
            escreve("C1000019" + QByteArray("11222333000181") + Ajusta("Operadora de Saúde", 60) + "31012004001" +
                    Ajusta("3.1.5", 20) + Ajusta("3.1.5", 20));
            int c3 = 0, c4 = 0;
            for (const Lida& l : linhas) {
                const auto& c = l.colunas;
                const bool comItens = c[size_t(cFranq)].texto == "S";
                const double pc = c[size_t(cPc)].numero;
                escreve("C2123456781" + Ajusta("Plano Empresarial", 60) + Ajusta(c[size_t(cContrato)].texto, 20) +
                        "1052003042004052002042003" + Zeros(qint64(c[size_t(cBene)].numero), 10) + 'P' +
                        Zeros(qRound64(pc * 100), 6) + "SPE1S" + (comItens ? "S" : "N") + 'P' +
                        (comItens ? Zeros(qRound64((pc + 10) * 100), 6) : "000000") + Ajusta("999999999", 20));
                const QByteArray& just = c[size_t(cJust)].texto;
                for (int i = 0; i * 100 < just.size(); ++i) {
                    escreve("C3" + Zeros(i + 1, 3) + Ajusta(just.mid(i * 100, 100), 100));
                    ++c3;
                }
                if (!comItens)
                    continue;
                for (const std::vector<Valor>& it : l.itens) {
                    escreve("C4" + Zeros(qint64(it[2].numero), 3) + Zeros(qRound64(it[3].numero * 100), 15) +
                            Zeros(qRound64(it[4].numero * 100), 15) + "000000000000" + Ajusta(it[7].texto, 150));
                    ++c4;
                }
            }
            escreve("C9" + Zeros(kLinhas + c3 + c4 + 2, 8) + Zeros(kLinhas, 6) + Zeros(c3, 6) + Zeros(c4, 7));
        }

        // The temporary file read back and raw-deflated into the result.
        {
            QFile origem(temporario);
            origem.open(QIODevice::ReadOnly);
            Saida gz(resultado);
            static const char cabecalho[] = "\x1F\x8B\x08\x18\0\0\0\0\0\0"
                                            "C000019_20040131_001.rst\0"
                                            "000019";
            gz.Escreve(cabecalho, sizeof cabecalho);  // the comment's NUL included
            z_stream z{};
            deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            QByteArray bloco(16384, Qt::Uninitialized), saida(65536, Qt::Uninitialized);
            uLong crc = crc32(0, nullptr, 0);
            quint32 tamanho = 0;
            for (;;) {
                const qint64 lidos = origem.read(bloco.data(), bloco.size());
                const int fim = lidos <= 0 ? Z_FINISH : Z_NO_FLUSH;
                if (lidos > 0) {
                    crc = crc32(crc, reinterpret_cast<const Bytef*>(bloco.constData()), uInt(lidos));
                    tamanho += quint32(lidos);
                }
                z.next_in = reinterpret_cast<Bytef*>(bloco.data());
                z.avail_in = uInt(std::max<qint64>(lidos, 0));
                int rc;
                do {
                    z.next_out = reinterpret_cast<Bytef*>(saida.data());
                    z.avail_out = uInt(saida.size());
                    rc = deflate(&z, fim);
                    gz.Escreve(saida.constData(), saida.size() - qsizetype(z.avail_out));
                } while (z.avail_out == 0 || (fim == Z_FINISH && rc != Z_STREAM_END));
                if (fim == Z_FINISH)
                    break;
            }
            deflateEnd(&z);
            const quint32 trailer[2] = {quint32(crc), tamanho};
            gz.Escreve(reinterpret_cast<const char*>(trailer), sizeof trailer);
        }
        QFile::remove(temporario);
        benchmark::DoNotOptimize(linhas.data());
    }
    sqlite3_close(h);
    state.SetItemsProcessed(state.iterations() * kLinhas);
}

}  // namespace

BENCHMARK(BM_GravaReajusteManual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PisoLinhasDeflate)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The error grid is a widget: it needs an application, and no screen.
    return RodaBenchmarks(argc, argv);
}
