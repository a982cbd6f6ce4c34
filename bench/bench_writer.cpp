// The write button in manual mode over a communication of 5,000 contracts
// (one in five with its 15 franchise items, every justification four lines
// long): checks, lines, scrambling, gzip file and the transmitted mark,
// against the floor of the same work done bare on the same database file (see
// BM_PisoLinhasDeflate), whose file is compared with the writer's.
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

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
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

// The writer set up for a manual write of the communication into a folder,
// its boxes answered, as the window leaves it after the user's choices.
struct GravadorManual {
    TExtStringGrid grade;
    Responde responde;
    DialogResponder* antes = SetDialogResponder(&responde);
    TGravaReajuste gravador;

    GravadorManual(TdmKWS& dm, const QString& destino)
        : gravador(dm)
    {
        grade.SetColCount(5);
        grade.SetRowCount(2);
        grade.SetFixedRows(1);
        gravador.SetGradeErros(&grade);
        gravador.SetModo(TGravaReajuste::mdManual);
        gravador.SetDestino(destino);
        gravador.SetData(EncodeDate(2004, 1, 31));
        gravador.SetSequencia(QStringLiteral("1"));
        gravador.LeVersoesSistema();
    }
    ~GravadorManual() { SetDialogResponder(antes); }
};

void BM_GravaReajusteManual(benchmark::State& state)
{
    ComunicadoBench com(kOper, PreencheComunicado);
    QTemporaryDir destino;
    GravadorManual g(*com.dm, destino.path());
    TGravaReajuste& gravador = g.gravador;
    const QString resultado = destino.filePath(QStringLiteral("C000019_20040131_001.kvd"));
    for (auto _ : state) {
        state.PauseTiming();
        com.dm->adoconKWS->Execute(QStringLiteral("UPDATE TB_COMUNICADO SET IN_TRANSMITIDO = 0"));
        QFile::remove(resultado);
        state.ResumeTiming();
        if (gravador.Grava() != TGravaReajuste::TResultado::Gravado) {
            const std::string motivo = "the file was not written: " + g.grade.Cells(4, 1).toStdString();
            state.SkipWithError(motivo.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLinhas);
}

// ---- the floor ------------------------------------------------------------------

// A column's text as the file's code page holds it. The stored text is UTF-8;
// Latin-1 is one byte each in the code page. False for anything else (the
// writer's checks refuse it before a line is written).
bool ParaCodigo(sqlite3_stmt* s, int c, QByteArray& saida)
{
    const auto* p = sqlite3_column_text(s, c);
    const int n = sqlite3_column_bytes(s, c);
    saida.resize(n);
    char* o = saida.data();
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            *o++ = char(b);
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < n) {
            *o++ = char(((b & 0x03) << 6) | (p[++i] & 0x3F));
        } else {
            ok = false;
            *o++ = '?';
        }
    }
    saida.resize(o - saida.data());
    return ok;
}

bool Brancos(const QByteArray& s)
{
    return std::all_of(s.cbegin(), s.cend(), [](char c) { return quint8(c) <= ' '; });
}

// A line break inside a field would split its record: each becomes a blank.
void SemQuebras(QByteArray& s)
{
    if (!s.contains('\r') && !s.contains('\n'))
        return;
    s.replace("\r\n", " ");
    s.replace('\r', ' ');
    s.replace('\n', ' ');
}

// n copies of the character.
void Enche(QByteArray& l, qsizetype n, char c)
{
    const qsizetype k = l.size();
    l.resize(k + n);
    std::memset(l.data() + k, c, size_t(n));
}

// Blank-filled and zero-filled texts, never cut.
void Texto(QByteArray& l, QByteArray v, int largura)
{
    SemQuebras(v);
    l += v;
    if (v.size() < largura)
        Enche(l, largura - v.size(), ' ');
}

void ZerosTexto(QByteArray& l, QByteArray v, int largura)
{
    SemQuebras(v);
    if (v.size() < largura)
        Enche(l, largura - v.size(), '0');
    l += v;
}

// Digits of the integer ("-" first when negative), zero-filled to the width.
void Inteiro(QByteArray& l, long long v, int largura)
{
    char d[24];
    int n = 0;
    unsigned long long r = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        d[n++] = char('0' + r % 10);
        r /= 10;
    } while (r > 0);
    if (v < 0)
        d[n++] = '-';
    if (n < largura)
        Enche(l, largura - n, '0');
    while (n > 0)
        l += d[--n];
}

void Centesimos(QByteArray& l, double v, int largura)
{
    Inteiro(l, std::llround(v * 100.0), largura);
}

// "mmyyyy" of a stored date ('yyyy-mm-dd'); a null date is the day count 0.
void MesAno(QByteArray& l, sqlite3_stmt* s, int c)
{
    const auto* d = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    if (!d || sqlite3_column_bytes(s, c) < 10) {
        l += "121899";
        return;
    }
    l.append(d + 5, 2);
    l.append(d, 4);
}

// The plan registration's check digit.
bool RegistroPlano(const QByteArray& r)
{
    if (r.size() < 9)
        return false;
    static const int pesos[6] = {7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 6; ++i) {
        if (r[i] < '0' || r[i] > '9')
            return false;
        soma += (r[i] - '0') * pesos[i];
    }
    if (r[8] < '0' || r[8] > '9')
        return false;
    const int resto = soma % 11;
    return r[8] - '0' == (resto == 1 ? 0 : resto == 0 ? 1 : 11 - resto);
}

// Month count of a stored date, for the period checks.
int Meses(sqlite3_stmt* s, int c)
{
    const auto* d = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    if (!d || sqlite3_column_bytes(s, c) < 10)
        return 0;
    return (std::atoi(d) * 12) + std::atoi(d + 5);
}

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

QByteArray LeArquivo(const QString& nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The columns of the plan x adjustment rows the lines and the checks read.
enum ColunaReajuste {
    cNomePlano, cRegPlano, cContrato, cPatr, cInicAplic, cFimAplic, cInicAnls, cFimAnls, cBene, cPc, cUf, cMajo,
    cMotivo, cLinear, cFranquia, cPcCopart, cPlanoOper, cJust, cSeqPlano, cSeqReaj
};

// The operator's, the communication's and the system's values, read bare.
struct Cabecalho {
    QByteArray operadora, cnpj, nome, data, versaoSistema, versaoBanco;
};

Cabecalho LeCabecalho(sqlite3* h)
{
    Cabecalho c;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "SELECT NR_REGS_OPER, CD_CNPJ_OPER, NM_RAZAO_SOCIAL FROM TB_OPERADORA WHERE NR_REGS_OPER = ?",
                       -1, &s, nullptr);
    sqlite3_bind_text(s, 1, "000019", -1, SQLITE_STATIC);
    if (sqlite3_step(s) == SQLITE_ROW) {
        ParaCodigo(s, 0, c.operadora);
        ParaCodigo(s, 1, c.cnpj);
        ParaCodigo(s, 2, c.nome);
    }
    sqlite3_finalize(s);
    sqlite3_prepare_v2(h, "SELECT DE_VERSAO_SISTEMA, DE_VERSAO_BANCO FROM TA_SISTEMA", -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW) {
        ParaCodigo(s, 0, c.versaoSistema);
        ParaCodigo(s, 1, c.versaoBanco);
    }
    sqlite3_finalize(s);
    return c;
}

// Scrambles the line (not its CR LF) into the file.
void Escreve(Saida& arquivo, QByteArray& l)
{
    for (char& c : l)
        c = char(quint8(c) - 14);
    l += "\r\n";
    arquivo.Escreve(l.constData(), l.size());
}

// One run of the floor; the reason when it failed, else null. Apart so that
// an instruction count can be taken of it alone, as of the writer's Grava:
//   valgrind --tool=callgrind --toggle-collect='*Piso(*' bench_writer --benchmark_filter=Piso
//   valgrind --tool=callgrind --toggle-collect='TGravaReajuste::Grava()' bench_writer --benchmark_filter=Grava
[[gnu::noinline]] const char* Piso(sqlite3* h, const Cabecalho& cab, const QString& temporario,
                                   const QString& resultado)
{
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* comunicado = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT DT_INIC_VIGN FROM TB_COMUNICADO WHERE IN_TRANSMITIDO = 0 AND NR_REGS_OPER = ? "
                       "AND DT_INIC_VIGN = ? AND SEQ_COMUNICADO = ? AND VERSAO_KVD >= '3.0.0'",
                       -1, &comunicado, nullptr);
    sqlite3_stmt* ufs = nullptr;
    sqlite3_prepare_v2(h, "SELECT UF FROM TB_UF", -1, &ufs, nullptr);
    sqlite3_stmt* reajustes = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT P.NM_PLANO, P.NR_REG_PLANO, R.NR_CONTRATO, R.IN_PATR, R.DT_INIC_APLIC_REAJ, "
                       "R.DT_FIM_APLIC_REAJ, R.DT_INIC_ANLS, R.DT_FIM_ANLS, R.NR_BENE, R.PC_REAJ, "
                       "R.SG_UF_CONTRATO_REAJ, R.CD_UF_CONTRATO_MAJO, R.CD_MOTIVO_REAJUSTE, "
                       "R.LG_REAJUSTE_LINEAR, R.LG_INT_FRANQ_COPART, R.PC_REAJ_COPART_FRANQ, R.CD_PLANO_OPER, "
                       "R.TX_JUST_TECN, R.SEQ_PLANO, R.SEQ_REAJUSTE "
                       "FROM TB_PLANO_REAJUSTE P, TB_REAJUSTE R "
                       "WHERE P.SEQ_PLANO = R.SEQ_PLANO AND P.NR_REGS_OPER = R.NR_REGS_OPER "
                       "AND R.NR_REGS_OPER = ? AND R.DT_INIC_VIGN = ? AND R.SEQ_COMUNICADO = ? "
                       "ORDER BY P.SEQ_PLANO, R.SEQ_REAJUSTE",
                       -1, &reajustes, nullptr);
    // Every item of the communication in key order; each row's items of the
    // current layout are put in the item dataset's order by their place.
    sqlite3_stmt* itens = nullptr;
    sqlite3_prepare_v2(h, kItensDoComunicado, -1, &itens, nullptr);
    sqlite3_stmt* lugares = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT TI.CD_ITEM_DESP_ASST, TI.NR_ORDE_ITEM FROM TA_TIPO_ITEM_DESP_ASSISTENCIAL I, "
                       "RL_TIPO_OPER_ITEM_DESP_ASST TI WHERE I.CD_ITEM_DESP_ASST = TI.CD_ITEM_DESP_ASST "
                       "AND TI.CD_QUADRO = '3' ORDER BY TI.NR_ORDE_ITEM",
                       -1, &lugares, nullptr);
    // The catalogue's codes in its order, against which each row's items are
    // checked complete.
    std::array<int, 1000> lugar;
    lugar.fill(-1);
    std::vector<int> catalogo;
    while (sqlite3_step(lugares) == SQLITE_ROW) {
        const int codigo = sqlite3_column_int(lugares, 0);
        catalogo.push_back(codigo);
        if (codigo >= 0 && codigo < int(lugar.size()))
            lugar[size_t(codigo)] = sqlite3_column_int(lugares, 1);
    }
    sqlite3_finalize(lugares);
    // The contracts given twice in a plan with the same kind, looked for at
    // each plan's first row in the plan remembered until then, as the writer
    // does (they are warned of, not refused).
    sqlite3_stmt* duplicados = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT NR_CONTRATO, IN_PATR, COUNT(*) FROM TB_REAJUSTE WHERE NR_REGS_OPER = ? "
                       "AND DT_INIC_VIGN = ? AND SEQ_COMUNICADO = ? AND SEQ_PLANO = ? "
                       "GROUP BY NR_CONTRATO, IN_PATR HAVING COUNT(*) > 1",
                       -1, &duplicados, nullptr);
    struct Item {
        int lugar, codigo;
        double va, vd, pa, pd;
        QByteArray observacao;
    };
    std::vector<Item> daLinha;
    for (sqlite3_stmt* s : {comunicado, reajustes, itens, duplicados}) {
        sqlite3_bind_text(s, 1, "000019", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, "2004-01-31", -1, SQLITE_STATIC);
        sqlite3_bind_int(s, 3, 1);
    }
    QByteArray data;
    if (sqlite3_step(comunicado) == SQLITE_ROW)
        ParaCodigo(comunicado, 0, data);
    QSet<QByteArray> conhecidas;
    while (sqlite3_step(ufs) == SQLITE_ROW)
        conhecidas.insert(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(ufs, 0))));

    bool valido = data.size() == 10 && cab.operadora.size() == 6 && !Brancos(cab.nome) && cab.cnpj.size() == 14;
    int c2 = 0, c3 = 0, c4 = 0;
    int planoAnterior = 0;
    int duplicadosAchados = 0;
    {
        Saida arquivo(temporario);
        QByteArray l, v, just;
        l.reserve(256);
        l = "C1";
        ZerosTexto(l, cab.operadora, 6);
        ZerosTexto(l, cab.cnpj, 14);
        Texto(l, cab.nome, 60);
        l.append(data.constData() + 8, 2).append(data.constData() + 5, 2).append(data.constData(), 4);
        l += "001";
        Texto(l, cab.versaoSistema, 20);
        Texto(l, cab.versaoBanco, 20);
        Escreve(arquivo, l);

        int temItem = sqlite3_step(itens);
        while (sqlite3_step(reajustes) == SQLITE_ROW) {
            sqlite3_stmt* r = reajustes;
            const int plano = sqlite3_column_int(r, cSeqPlano), reajuste = sqlite3_column_int(r, cSeqReaj);
            const double pc = sqlite3_column_double(r, cPc), copart = sqlite3_column_double(r, cPcCopart);
            const int motivo = sqlite3_column_int(r, cMotivo);
            const bool comItens = sqlite3_column_bytes(r, cFranquia) == 1 &&
                                  sqlite3_column_text(r, cFranquia)[0] == 'S';
            if (plano != planoAnterior) {
                sqlite3_bind_int(duplicados, 4, planoAnterior);
                while (sqlite3_step(duplicados) == SQLITE_ROW) {
                    ParaCodigo(duplicados, 0, v);
                    ++duplicadosAchados;
                }
                sqlite3_reset(duplicados);
                planoAnterior = plano;
            }

            l = "C2";
            valido &= ParaCodigo(r, cRegPlano, v);
            valido &= RegistroPlano(v) || v == "999999999";
            ZerosTexto(l, v, 9);
            valido &= ParaCodigo(r, cNomePlano, v) && !Brancos(v);
            Texto(l, v, 60);
            valido &= ParaCodigo(r, cContrato, v) && !Brancos(v) &&
                      std::any_of(v.cbegin(), v.cend(), [](char c) { return c >= '0' && c <= '9'; });
            Texto(l, v, 20);
            const int patr = sqlite3_column_int(r, cPatr);
            valido &= patr == 2 || patr == 3;
            l += patr == 2 ? '1' : '2';
            MesAno(l, r, cInicAplic);
            MesAno(l, r, cFimAplic);
            MesAno(l, r, cInicAnls);
            MesAno(l, r, cFimAnls);
            const int inicAplic = Meses(r, cInicAplic), fimAplic = Meses(r, cFimAplic),
                      inicAnls = Meses(r, cInicAnls), fimAnls = Meses(r, cFimAnls);
            valido &= inicAplic >= 2001 * 12 + 5 && fimAnls < inicAplic && fimAplic >= inicAplic &&
                      fimAnls >= inicAnls && fimAplic <= inicAplic + 11 && inicAnls > 0;
            Inteiro(l, sqlite3_column_int64(r, cBene), 10);
            l += pc >= 0 ? 'P' : 'N';
            Centesimos(l, std::fabs(pc), 6);
            valido &= pc >= -100 && pc <= 1000 && !((motivo == 1 || motivo == 2) && pc == 0) &&
                      !(motivo == 3 && pc != 0);
            valido &= ParaCodigo(r, cUf, v) && conhecidas.contains(v);
            ZerosTexto(l, v, 2);
            valido &= ParaCodigo(r, cMajo, v) && (v == "M" || v == "E");
            ZerosTexto(l, v, 1);
            valido &= motivo >= 1 && motivo <= 4;
            l += QByteArray::number(motivo);
            valido &= ParaCodigo(r, cLinear, v) && (v == "S" || v == "N") && !(motivo == 3 && v == "N");
            ZerosTexto(l, v, 1);
            valido &= ParaCodigo(r, cFranquia, v) && (v == "S" || v == "N");
            ZerosTexto(l, v, 1);
            valido &= comItens ? copart >= pc && copart >= -100 && copart <= 2000 : copart == 0;
            l += copart >= 0 ? 'P' : 'N';
            if (comItens)
                Centesimos(l, std::fabs(copart), 6);
            else
                l += "000000";
            {
                // A plan without registration has its own code, and only it.
                QByteArray registro;
                ParaCodigo(r, cRegPlano, registro);
                valido &= ParaCodigo(r, cPlanoOper, v);
                valido &= (registro.trimmed() == "999999999") != (v.trimmed() == "999999999");
            }
            Texto(l, v, 20);
            Escreve(arquivo, l);
            ++c2;

            // The justification without its line breaks, trimmed, in
            // slices of 100, the rest trimmed at its start after each.
            valido &= ParaCodigo(r, cJust, just) && !Brancos(just);
            if (just.contains('\r') || just.contains('\n')) {
                just.replace("\r\n", "");
                just.replace("\r", "");
                just.replace("\n", "");
            }
            qsizetype inicio = 0, fim = just.size();
            while (inicio < fim && quint8(just[inicio]) <= ' ')
                ++inicio;
            while (fim > inicio && quint8(just[fim - 1]) <= ' ')
                --fim;
            const qsizetype cheias = (fim - inicio) / 100;
            int numero = 0;
            auto linhaC3 = [&](qsizetype n) {
                l = "C3";
                Inteiro(l, ++numero, 3);
                l.append(just.constData() + inicio, n);
                Enche(l, 100 - n, ' ');
                Escreve(arquivo, l);
                ++c3;
                inicio += n;
            };
            for (qsizetype i = 0; i < cheias; ++i) {
                linhaC3(std::min<qsizetype>(100, fim - inicio));
                while (inicio < fim && quint8(just[inicio]) <= ' ')
                    ++inicio;
            }
            if (inicio < fim)
                linhaC3(fim - inicio);

            // This row's items (the statement is in the rows' order).
            double total = 0;
            daLinha.clear();
            for (; temItem == SQLITE_ROW; temItem = sqlite3_step(itens)) {
                const int p = sqlite3_column_int(itens, 0), q = sqlite3_column_int(itens, 1);
                if (p != plano || q != reajuste) {
                    if (p < plano || (p == plano && q < reajuste))
                        continue;
                    break;
                }
                const int codigo = sqlite3_column_int(itens, 2);
                total += sqlite3_column_double(itens, 3) + sqlite3_column_double(itens, 4);
                if (!comItens || codigo < 0 || codigo >= int(lugar.size()) || lugar[size_t(codigo)] < 0)
                    continue;
                Item it{lugar[size_t(codigo)], codigo, sqlite3_column_double(itens, 3),
                        sqlite3_column_double(itens, 4), sqlite3_column_double(itens, 5),
                        sqlite3_column_double(itens, 6), QByteArray()};
                valido &= ParaCodigo(itens, 7, it.observacao);
                daLinha.push_back(std::move(it));
            }
            std::stable_sort(daLinha.begin(), daLinha.end(),
                             [](const Item& a, const Item& b) { return a.lugar < b.lugar; });
            // The items' checks: the catalogue complete and in order, and the
            // values and observations of each item consistent.
            if (comItens && total > 0) {
                bool itensOk = daLinha.size() <= catalogo.size();
                for (size_t k = 0; k < daLinha.size(); ++k) {
                    const Item& it = daLinha[k];
                    const bool temObservacao = !Brancos(it.observacao);
                    itensOk &= k < catalogo.size() && it.codigo == catalogo[k];
                    itensOk &= it.va >= 0 && it.vd >= 0 && it.pa >= 0 && it.pd >= 0 && it.pa <= 99.99 &&
                               it.pd <= 99.99;
                    itensOk &= !(it.vd > 0 && it.va > 0 && it.vd == it.va) &&
                               !(it.pd > 0 && it.pa > 0 && it.pd == it.pa);
                    itensOk &= !((it.va != 0 && it.pa != 0) || (it.vd != 0 && it.pd != 0));
                    itensOk &= !(it.vd > 0 && it.va == 0) && !(it.va > 0 && it.vd == 0) &&
                               !(it.pd > 0 && it.pa == 0) && !(it.pa > 0 && it.pd == 0);
                    itensOk &= !(it.codigo == 5 && (it.pa > 0 || it.pd > 0));
                    itensOk &= !(((it.va != 0 && it.vd != 0) || (it.pa != 0 && it.pd != 0)) && !temObservacao);
                    itensOk &= !(it.va == 0 && it.vd == 0 && it.pa == 0 && it.pd == 0 && temObservacao);
                }
                valido &= itensOk;
            }
            for (const Item& it : daLinha) {
                if (it.codigo == 199 || it.codigo == 299)
                    continue;
                l = "C4";
                Inteiro(l, it.codigo, 3);
                Centesimos(l, it.va, 15);
                Centesimos(l, it.vd, 15);
                Centesimos(l, it.pa, 6);
                Centesimos(l, it.pd, 6);
                Texto(l, Brancos(it.observacao) ? QByteArray() : it.observacao, 150);
                Escreve(arquivo, l);
                ++c4;
            }
            valido &= !comItens || total > 0;
        }
        l = "C9";
        Inteiro(l, c2 + c3 + c4 + 2, 8);
        Inteiro(l, c2, 6);
        Inteiro(l, c3, 6);
        Inteiro(l, c4, 7);
        Escreve(arquivo, l);
    }
    sqlite3_finalize(comunicado);
    sqlite3_finalize(ufs);
    sqlite3_finalize(reajustes);
    sqlite3_finalize(itens);
    sqlite3_finalize(duplicados);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    if (!valido || c2 != kLinhas || duplicadosAchados != 0)
        return "the communication did not pass the checks";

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

    // Marked transmitted.
    sqlite3_stmt* marca = nullptr;
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(h,
                       "UPDATE TB_COMUNICADO SET IN_TRANSMITIDO = 1 WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ? "
                       "AND SEQ_COMUNICADO = ?",
                       -1, &marca, nullptr);
    sqlite3_bind_text(marca, 1, "000019", -1, SQLITE_STATIC);
    sqlite3_bind_text(marca, 2, "2004-01-31", -1, SQLITE_STATIC);
    sqlite3_bind_int(marca, 3, 1);
    const bool marcado = sqlite3_step(marca) == SQLITE_DONE && sqlite3_changes(h) == 1;
    sqlite3_finalize(marca);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    if (!marcado)
        return "the communication was not marked transmitted";
    return nullptr;
}

// The writer's work done bare on the same database file: the untransmitted
// communication looked up, every row of the plan x adjustment join and every
// item of the communication in the layout's order read once with prepared
// statements, the checks on each row (the operator's once; the items' against
// the catalogue; the duplicate-contract look-up at each plan), every field of
// every line built from the values read, the lines scrambled and written to a
// temporary file, which is read back and raw-deflated at the same level into
// the gzip file, and the communication marked transmitted in a transaction.
// Its file must be the writer's, byte for byte.
void BM_PisoLinhasDeflate(benchmark::State& state)
{
    ComunicadoBench com(kOper, PreencheComunicado);
    QTemporaryDir destino, doGravador;
    const QString temporario = destino.filePath(QStringLiteral("C000019_20040131_001.rst"));
    const QString resultado = destino.filePath(QStringLiteral("C000019_20040131_001.kvd"));

    // The writer's own file of the same communication, to compare with.
    QByteArray esperado;
    {
        const bool gravou = GravadorManual(*com.dm, doGravador.path()).gravador.Grava() ==
                            TGravaReajuste::TResultado::Gravado;
        com.dm->adoconKWS->Execute(QStringLiteral("UPDATE TB_COMUNICADO SET IN_TRANSMITIDO = 0"));
        if (gravou)
            esperado = LeArquivo(doGravador.filePath(QStringLiteral("C000019_20040131_001.kvd")));
        if (esperado.isEmpty()) {
            state.SkipWithError("the writer wrote no file to compare with");
            return;
        }
    }

    sqlite3* h = AbreBruto(com.db.File());
    // Read once beforehand, as the window does at its activation.
    const Cabecalho cab = LeCabecalho(h);
    bool comparado = false;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(h, "UPDATE TB_COMUNICADO SET IN_TRANSMITIDO = 0", nullptr, nullptr, nullptr);
        QFile::remove(resultado);
        state.ResumeTiming();

        if (const char* erro = Piso(h, cab, temporario, resultado)) {
            state.SkipWithError(erro);
            break;
        }
        if (!comparado) {
            state.PauseTiming();
            comparado = true;
            const QByteArray feito = LeArquivo(resultado);
            state.ResumeTiming();
            if (feito != esperado) {
                state.SkipWithError("the floor's file differs from the writer's");
                break;
            }
        }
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
