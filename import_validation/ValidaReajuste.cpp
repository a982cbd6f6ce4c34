#include "import_validation/ValidaReajuste.h"

#include "app/PaginaValidacao.h"
#include "app/UtilKWS.h"
#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "grid/ExtGrid.h"
#include "import_validation/DataValidaReajuste.h"
#include "import_validation/RelValidaReajuste.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportLabel.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Memory.h"
#include "platform/ui/Application.h"
// Only the writer's chosen communication is read from here.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <map>
#include <memory>

namespace {

const QString kSemRegistro = QStringLiteral("999999999");
constexpr qint64 kIntervaloPintura = 16;  // ms

QString Campo(const TDataSet& d, const char* nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsString();
}

// A value as the database groups it: nulls first, then numbers by value,
// then texts by their characters.
struct Agrupado {
    int classe = 0;  // 0 null, 1 number, 2 text
    double numero = 0;
    QString texto;
    bool operator<(const Agrupado& o) const
    {
        if (classe != o.classe)
            return classe < o.classe;
        return classe == 1 ? numero < o.numero : texto < o.texto;
    }
    bool operator==(const Agrupado& o) const
    {
        return classe == o.classe && (classe == 1 ? numero == o.numero : classe == 0 || texto == o.texto);
    }
};

size_t qHash(const Agrupado& a, size_t semente = 0)
{
    switch (a.classe) {
    case 0: return semente;
    case 1: return qHashMulti(semente, 1, a.numero);
    default: return qHashMulti(semente, 2, a.texto);
    }
}

Agrupado Agrupa(const TField& f, bool numerico)
{
    Agrupado a;
    if (f.IsNull())
        return a;
    if (numerico) {
        // A whole number reads as itself; anything else through its text.
        if (const QVariant v = f.Value(); v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            a.classe = 1;
            a.numero = double(v.toLongLong());
            return a;
        }
    }
    a.texto = f.AsString();
    bool ok = false;
    if (numerico)
        a.numero = a.texto.trimmed().toDouble(&ok);
    a.classe = ok ? 1 : 2;
    return a;
}

// The contracts of each plan entered more than once with the same modality,
// counted as the rows are read, listed in the order of the data module's
// duplicate query (by contract, then modality), so that the warnings are those
// the query would give without reading the rows again.
class ContagemContratos {
public:
    void Conta(int plano, const TField& contrato, const TField& patrocinio)
    {
        ++contagem_[plano][{Agrupa(contrato, false), Agrupa(patrocinio, true)}];
    }
    QStringList Duplicados(int plano) const
    {
        std::vector<const Chave*> repetidas;
        const auto it = contagem_.constFind(plano);
        if (it != contagem_.cend())
            for (auto c = it->cbegin(); c != it->cend(); ++c)
                if (c.value() > 1)
                    repetidas.push_back(&c.key());
        std::sort(repetidas.begin(), repetidas.end(), [](const Chave* a, const Chave* b) { return *a < *b; });
        QStringList duplicados;
        for (const Chave* c : repetidas)
            duplicados << c->first.texto;
        return duplicados;
    }

private:
    using Chave = std::pair<Agrupado, Agrupado>;
    QHash<int, QHash<Chave, int>> contagem_;
};

// What the walk over the rows puts in the grid, in order. A plan's warnings
// stand where the plan appears, but its rows are all counted only when the
// walk ends: they are filled in then, so that no row is read twice.
struct ResultadoLinhas {
    struct Linha {
        UtilKWS::TLinhaErro linha;
        bool avisosDoPlano = false;  // the duplicate warnings of plano, with linha's context
        int plano = 0;
    };
    std::vector<Linha> linhas;
    ContagemContratos contratos;

    void Inclui(UtilKWS::TLinhaErro l) { linhas.push_back({std::move(l), false, 0}); }
    void IncluiAvisos(int plano, const QString& registro, const QString& nome)
    {
        linhas.push_back({{registro, nome, QString(), QString()}, true, plano});
    }

    // As IncluiMensagemGrade would have put them, one after another.
    void Escreve(TExtStringGrid& grade) const
    {
        static const QString aviso =
            QStringLiteral("AVISO: Contrato  informado mais de uma vez com a mesma modalidade. ");
        std::vector<const UtilKWS::TLinhaErro*> ordem;
        std::vector<UtilKWS::TLinhaErro> avisos;
        std::vector<std::pair<size_t, size_t>> faixas;  // of avisos, per row of linhas
        for (const Linha& l : linhas) {
            const size_t inicio = avisos.size();
            if (l.avisosDoPlano)
                for (const QString& contrato : contratos.Duplicados(l.plano))
                    avisos.push_back({l.linha.registro, l.linha.plano, contrato, aviso});
            faixas.emplace_back(inicio, avisos.size());
        }
        size_t total = 0;
        for (size_t i = 0; i < linhas.size(); ++i)
            total += linhas[i].avisosDoPlano ? faixas[i].second - faixas[i].first : 1;
        if (total == 0)
            return;
        int linha = grade.RowCount() - 1;
        if (!grade.Cells(4, linha).isEmpty())
            ++linha;
        grade.SetRowCount(linha + int(total));
        auto poe = [&grade, &linha](const UtilKWS::TLinhaErro& l) {
            grade.SetCells(1, linha, l.registro);
            grade.SetCells(2, linha, l.plano);
            grade.SetCells(3, linha, l.contrato);
            grade.SetCells(4, linha, l.mensagem);
            ++linha;
        };
        for (size_t i = 0; i < linhas.size(); ++i) {
            if (!linhas[i].avisosDoPlano) {
                poe(linhas[i].linha);
                continue;
            }
            for (size_t a = faixas[i].first; a < faixas[i].second; ++a)
                poe(avisos[a]);
        }
    }
};

// The rows of the communication the data module's reading holds.
void ValidaLinhasComunicado(TQuery& juncao, UtilKWS::TLoteValidacao& lote, ResultadoLinhas& resultado,
                            bool& encontrouReajuste, bool& comErros)
{
    auto mensagem = [&resultado](const QString& texto) {
        resultado.Inclui({QString(), QString(), QString(), texto});
    };
    TQuery* r = &juncao;
    if (r->IsEmpty())
        return;
    const TField& fNome = r->FieldByName(QStringLiteral("NM_PLANO"));
    const TField& fRegistro = r->FieldByName(QStringLiteral("NR_REG_PLANO"));
    const TField& fContrato = r->FieldByName(QStringLiteral("NR_CONTRATO"));
    const TField& fPlano = r->FieldByName(QStringLiteral("SEQ_PLANO"));
    const TField& fPatrocinio = r->FieldByName(QStringLiteral("IN_PATR"));
    const QString semErros = QStringLiteral("Comunicado sem erros de preenchimento");
    int planoAnterior = 0;
    QString contratoAnterior;
    // Keeps the window painted through a long communication (the user's
    // clicks wait until the checks end): as often as a screen refreshes, not
    // for every row, which cost more than the row's checks.
    QElapsedTimer pintura;
    for (; !r->Eof(); r->Next()) {
        encontrouReajuste = true;
        if (!pintura.isValid() || pintura.hasExpired(kIntervaloPintura)) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            pintura.start();
        }
        bool comErro = false;
        const QString nome = fNome.AsString();
        const QString registro = fRegistro.AsString();
        const QString contrato = fContrato.AsString();
        const int plano = fPlano.AsInteger();
        resultado.contratos.Conta(plano, fContrato, fPatrocinio);
        if (Trim(nome).isEmpty()) {
            mensagem(QStringLiteral("Erro: \"Nome do plano\" não informado"));
            comErro = true;
        }
        if (!UtilKWS::ValidaRegistroPlano(registro) && registro != kSemRegistro) {
            mensagem(QStringLiteral("Erro: Número de registro do plano inválido"));
            comErro = true;
        }
        if (Trim(contrato).isEmpty() && contrato != contratoAnterior) {
            mensagem(QStringLiteral("Erro: Nº Contrato ou Apólice não informado"));
            comErro = true;
        }
        contratoAnterior = contrato;
        std::vector<UtilKWS::TLinhaErro> erros;
        try {
            if (!UtilKWS::ValidaDadosReajuste(erros, *r, nome, contrato, &lote))
                comErro = true;
        } catch (...) {
            for (UtilKWS::TLinhaErro& e : erros)
                resultado.Inclui(std::move(e));
            throw;
        }
        for (UtilKWS::TLinhaErro& e : erros)
            resultado.Inclui(std::move(e));
        if (plano != planoAnterior) {
            resultado.IncluiAvisos(plano, registro, nome);
            planoAnterior = plano;
        }
        if (comErro) {
            comErros = true;
            continue;
        }
        resultado.Inclui({registro, nome, contrato, semErros});
    }
}

}  // namespace

TfraValidaReajuste::TfraValidaReajuste(QWidget* parent) : TfraModeloQuadroGeral(parent)
{
    setObjectName(QStringLiteral("fraValidaReajuste"));

    pnlAguarda = CriaPainelAguarde(this, true, lblAguarde, imgAguarde);
    Corpo()->addWidget(pnlAguarda);

    pnlComunicado = PainelSemBorda(this, "pnlComunicado");
    auto* comunicado = new QHBoxLayout(pnlComunicado);
    comunicado->setContentsMargins(4, 2, 4, 2);
    LblData = new QLabel(pnlComunicado);
    LblData->setObjectName(QStringLiteral("LblData"));
    LblComunicado = new QLabel(pnlComunicado);
    LblComunicado->setObjectName(QStringLiteral("LblComunicado"));
    for (QLabel* l : {LblData, LblComunicado}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    comunicado->addWidget(LblData);
    comunicado->addSpacing(40);
    comunicado->addWidget(LblComunicado);
    comunicado->addStretch(1);
    pnlComunicado->hide();
    Corpo()->addWidget(pnlComunicado);

    stgValida = new TExtStringGrid(this);
    stgValida->setObjectName(QStringLiteral("stgValida"));
    stgValida->SetColCount(5);
    stgValida->SetRowCount(2);
    stgValida->SetFixedRows(1);
    stgValida->SetFixedCols(1);
    stgValida->SetDefaultRowHeight(18);
    stgValida->SetFixedColWidth(13);
    const int larguras[] = {13, 195, 161, 278, 64};
    for (int c = 0; c < 5; ++c)
        stgValida->SetColWidths(c, larguras[c]);
    stgValida->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
    stgValida->SetScrollWidth(16);
    Corpo()->addWidget(stgValida, 1);

    Panel1 = CriaRodapeImpressao(this, Panel4, sbtImprime);
    sbtImprime->hide();
    Corpo()->addWidget(Panel1);
    connect(sbtImprime, &QToolButton::clicked, this, [this] { Guarded([this] { sbtImprimeClick(sbtImprime); }); });

    PerguntaComunicado = [](QWidget* pai, TDateTime& data, int& sequencia) {
        TfrmDataValidaReajuste janela(pai);
        const bool confirmado = janela.ShowForm(data);
        sequencia = janela.Sequencia();
        return confirmado;
    };
}

TfraValidaReajuste::~TfraValidaReajuste() = default;

bool TfraValidaReajuste::PreparaValidacao(QWidget* parent)
{
    if (!ValidacaoPeloMenu)
        return true;
    TDateTime data = data_;
    int sequencia = 0;
    if (!PerguntaComunicado || !PerguntaComunicado(parent, data, sequencia))
        return false;
    data_ = data;
    sequencia_ = sequencia;
    return true;
}

void TfraValidaReajuste::ValidaComunicado()
{
    if (ErrosGravacaoNaGrade) {
        data_ = DataGravacao;
        sequencia_ = SequenciaGravacao;
    }
    SetTitulo(QStringLiteral("Validação de Dados de Reajuste"));
    // The registration column is one pixel wider than the page was laid out
    // with: in the program's font its title would lose its last letter.
    const int larguras[] = {10, 106, 250, 70, 936};
    for (int c = 0; c < 5; ++c)
        stgValida->SetColWidths(c, larguras[c]);
    pnlAguarda->setFixedHeight(243);
    pnlAguarda->show();
    stgValida->hide();
    sbtImprime->hide();
    pnlComunicado->hide();
    repaint();
    const QString titulos[] = {QString(), QStringLiteral("Nº Registro do Plano"), QStringLiteral("Plano"),
                               QStringLiteral("Contrato"), QStringLiteral("Descrição")};
    for (int c = 0; c < 5; ++c)
        stgValida->SetCells(c, 0, titulos[c]);

    erros_ = false;
    try {
        if (ValidacaoPeloMenu) {
            // Rows of an earlier run must not come back when the grid grows again.
            stgValida->ClearRows(1, stgValida->RowCount() - 1);
            stgValida->SetRowCount(2);
            ValidaOperadora();
            ValidaReajustes();
        } else {
            erros_ = true;
        }
    } catch (...) {
        // What was found so far stays readable; the failure is reported above.
        MostraResultado();
        throw;
    }
    MostraResultado();
    // The run read every row of the communication; what it built is gone.
    ReturnFreedMemory();
}

void TfraValidaReajuste::Grava()
{
    // The page is shown again only by a new run, which empties the grid, or
    // with the errors the writer has just put in it: the rows of a page left
    // are seen by nobody, and a large communication's would stay in memory.
    if (!ErrosGravacaoNaGrade) {
        stgValida->SetRowCount(2);
        stgValida->ClearRows(1, 1);
    }
    ReturnFreedMemory();
}

void TfraValidaReajuste::ValidaOperadora()
{
    QString codigo, razao, cnpj;
    if (dmKWS && dmKWS->tblOper->Active() && !dmKWS->tblOper->IsEmpty()) {
        codigo = Campo(*dmKWS->tblOper, "NR_REGS_OPER");
        razao = Campo(*dmKWS->tblOper, "NM_RAZAO_SOCIAL");
        cnpj = Campo(*dmKWS->tblOper, "CD_CNPJ_OPER");
    }
    QString erro;
    if (!Utilitarios::ValidaRegistroOperadora(codigo))
        erro = QStringLiteral("Erro: Número de Registro da operadora na XOG inválido");
    else if (Trim(razao).isEmpty())
        erro = QStringLiteral("Erro: Razão social da operadora não informada");
    else if (!Utilitarios::ValidaCNPJ(cnpj))
        erro = QStringLiteral("Erro: Nº de CNPJ inválido");
    if (erro.isEmpty())
        return;
    // A message row only: the report lists the contracts that failed.
    UtilKWS::IncluiMensagemGrade(*stgValida, erro, false, QString(), QString(), nullptr);
}

void TfraValidaReajuste::ValidaReajustes()
{
    if (!dmKWS)
        return;
    const QString operadora = dmKWS->tblOper->Active() && !dmKWS->tblOper->IsEmpty()
                                  ? Campo(*dmKWS->tblOper, "NR_REGS_OPER")
                                  : QString();
    const std::unique_ptr<TQuery> q(dmKWS->NovaConsulta(QStringLiteral("qryTxComunicado"), nullptr));
    dmKWS->AbreComunicadoNaoTransmitido(*q, operadora, data_, sequencia_);

    auto mensagem = [this](const QString& texto) {
        UtilKWS::IncluiMensagemGrade(*stgValida, texto, false, QString(), QString(), nullptr);
    };
    bool encontrouReajuste = false;
    // One read transaction for the whole run: every look-up of every row
    // would otherwise start one of its own, reading and deciphering the
    // file's first page again to see whether the cached pages still hold.
    TTransaction leitura(*dmKWS->adoconKWS);
    ValidaLinhas(*q, encontrouReajuste);
    leitura.Commit();
    // Takes a row of its own when an operator error already fills row 1.
    if (!encontrouReajuste)
        mensagem(QStringLiteral("Comunicado não preenchido ou já transmitido"));
}

void TfraValidaReajuste::ValidaLinhas(TQuery& comunicados, bool& encontrouReajuste)
{
    TQuery* q = &comunicados;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString codigo = Campo(*q, "NR_REGS_OPER");
        const TDateTime data = q->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime();
        const TdmKWS::TLeituraReajustes leitura = dmKWS->LeReajustesComunicado(codigo, data, sequencia_);
        UtilKWS::TLoteValidacao lote(*dmKWS, codigo, data, sequencia_);
        // Each row is read once, forward: what it gives waits here until the
        // walk ends, and what was found stays when a row fails.
        ResultadoLinhas resultado;
        try {
            ValidaLinhasComunicado(leitura.Juncao(), lote, resultado, encontrouReajuste, erros_);
        } catch (...) {
            resultado.Escreve(*stgValida);
            throw;
        }
        resultado.Escreve(*stgValida);
    }
}

void TfraValidaReajuste::MostraResultado()
{
    LblData->setText(QStringLiteral("Data do Comunicado de: ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), data_));
    LblComunicado->setText(QStringLiteral("Comunicado Nº ") + IntToStr(sequencia_));
    pnlComunicado->show();
    pnlAguarda->setFixedHeight(0);
    pnlAguarda->hide();
    stgValida->show();
    sbtImprime->setVisible(erros_);
}

void TfraValidaReajuste::sbtImprimeClick(QObject*)
{
    TfrmRelValidaReajuste relatorio;
    relatorio.SetModo(TfrmRelValidaReajuste::ModoValidacao);
    relatorio.SetGrade(stgValida);
    relatorio.QRLabel2->SetCaption(QStringLiteral("Relatório de Validação"));
    relatorio.QRLabel4->SetCaption(QStringLiteral("Operadora:"));
    relatorio.QRLabel10->SetCaption(FormatDateTime(QStringLiteral("dd/mm/yyyy"), data_));
    relatorio.QRLabel11->SetCaption(IntToStr(sequencia_));
    relatorio.Preview();
}
